// The lists behind the report print dialogs, on year files.
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "reports/PrintDialogLists.h"

#include <QStringList>

#include <functional>

namespace {

// "81F 82D": the periods listed and the first letter of their status ("-" for none).
QString describe(const QList<PrintPeriod>& periods)
{
    // The words keep the list's order and are joined by single spaces, so an empty list gives an
    // empty string and each comparison also checks how the periods are sorted.
    QStringList words;
    for (const PrintPeriod& p : periods)
        words
            << QStringLiteral("%1%2").arg(p.idPeriode).arg(p.status.isEmpty() ? QStringLiteral("-") : p.status.left(1));
    return words.join(QLatin1Char(' '));
}

// Pairs each budget's id with its display name as "id=nama" and joins them with ", " in list
// order, so one comparison checks ids, names and order at once, e.g. "REG=BOS Reguler,
// LAIN=Lainnya".
QString names(const QList<PrintBudget>& budgets)
{
    QStringList out;
    for (const PrintBudget& b : budgets)
        out << b.idAnggaran + QLatin1Char('=') + b.nama;
    return out.join(QStringLiteral(", "));
}

// Fixture for the print dialog lists: each test opens a year file through open(), inserts budget
// and ledger month rows into dm.Con1 with the builders, then asks a PrintDialogLists built on that
// connection for its lists.
class PrintDialogListsTest : public TolipTest
{
protected:
    // Builds a school year file for the given year in a scratch location named after the year and
    // makes it the Con1 connection; that year later comes back from year() and sets the days of
    // every period.
    void open(int year) { dm.openCon1(makeSchoolYearFile(scratch(QString::number(year)), year)); }

    // Returns an active budget row with fund source `source` and revision `revision`, submitted on
    // 2023-01-02 and approved on `on`; callers may chain more builder calls such as deleted(),
    // rejection() or active(0) and must insert it themselves.
    static BudgetRow approved(const char* id, int source, int revision = 0, const char* on = "2023-01-10")
    {
        return BudgetRow().id(id).source(source).revision(revision).active().submittedOn("2023-01-02").approvedOn(on);
    }

    // "81c 82o": closed and open months of the budget, in its own closing column
    void months(const char* budget, const char* text, bool silpa = false)
    {
        // Each word's first two characters are the period code, 80 plus the month, so "87o" is
        // July; the activation date takes period - 80 as a two-digit month, giving 2022-07-01 for
        // 87.
        for (const QString& w : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int period = w.left(2).toInt();
            LedgerMonthRow row = LedgerMonthRow().budget(budget).period(period).silpa(silpa).activated(
                QStringLiteral("2022-%1-01").arg(period - 80, 2, 10, QLatin1Char('0')));
            // The last letter picks the state: "c" stores a closing of 10 rupiah, "x" stores one
            // and also marks the row deleted, and any other letter, as "o", leaves the month
            // without a closing, which the lists treat as open.
            if (w.endsWith(QLatin1Char('c')))
                row.closing(Money::fromRupiah(10), Money());
            if (w.endsWith(QLatin1Char('x')))
                row.closing(Money::fromRupiah(10), Money()).deleted();
            row.insert(dm.Con1);
        }
    }

    // Updates bentuk_pendidikan_id on every row of mst_sekolah, as the statement has no where
    // clause; the level test sets 4 to switch budget names from BOS to BOP.
    void setSchoolLevel(int bentukPendidikanId)
    {
        Statement st(dm.Con1, QStringLiteral("update mst_sekolah set bentuk_pendidikan_id = ?1"));
        st.bind(1, bentukPendidikanId);
        st.execute();
    }

    // Holds the Con1 connection that open() replaces and that every builder and PrintDialogLists
    // uses.
    TDM dm;
};

TEST_F(PrintDialogListsTest, DumaRowsFollowTheFundLabelApprovalAndRevisionOrder)
{
    struct Case
    {
        int year;
        bool withUnapproved;
        QStringList captions;
        QStringList budgets; // per row, "id id" in order
    };
    // Each year gives four fixed captions, 2023 with the BOSP labels; inside a row budgets go by
    // revision, highest first, GONE is left out as deleted, DAE shows only when unapproved budgets
    // are asked for, AFI (source 11) is in no row, and sources 33, 34 and 35 share the SiLPA row
    // as SIK101 SIR1 SIA0.
    const QList<Case> cases{
        {2022,
         false,
         {"BOS Reguler", "BOS Daerah", "Lainnya", "SiLPA BOS Reguler"},
         {"REG2 REG1 REG0", "", "", "SIK101 SIR1 SIA0"}},
        {2022,
         true,
         {"BOS Reguler", "BOS Daerah", "Lainnya", "SiLPA BOS Reguler"},
         {"REG2 REG1 REG0", "DAE", "", "SIK101 SIR1 SIA0"}},
        {2023,
         false,
         {"BOSP Reguler", "BOSP Daerah", "Lainnya", "SiLPA BOSP Reguler"},
         {"REG2 REG1 REG0", "", "", "SIK101 SIR1 SIA0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.year).arg(c.withUnapproved).toStdString());
        open(c.year);
        // Revisions are inserted as 0, 2, 1 so the expected "REG2 REG1 REG0" can only come from
        // sorting, not from insertion order.
        approved("REG0", 1, 0).insert(dm.Con1);
        approved("REG2", 1, 2).insert(dm.Con1);
        approved("REG1", 1, 1).insert(dm.Con1);
        approved("GONE", 1, 3).deleted().insert(dm.Con1);
        BudgetRow().id("DAE").source(3).submittedOn("2023-01-02").insert(dm.Con1); // not approved
        approved("AFI", 11).insert(dm.Con1);                                       // no row of its own
        approved("SIR1", 33, 1).insert(dm.Con1);
        approved("SIA0", 34, 0).insert(dm.Con1);
        approved("SIK101", 35, 101).insert(dm.Con1);

        // dumaRows returns one row per caption with its budgets; the loop flattens them to a
        // caption list and one space-joined id string per row.
        const QList<DumaSourceRow> rows = PrintDialogLists(dm.Con1).dumaRows(c.withUnapproved);
        QStringList captions, budgets;
        for (const DumaSourceRow& r : rows) {
            captions << r.caption;
            QStringList ids;
            for (const PrintBudget& b : r.budgets)
                ids << b.idAnggaran;
            budgets << ids.join(QLatin1Char(' '));
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(budgets, c.budgets);
    }
}

TEST_F(PrintDialogListsTest, SchoolsBelowPrimaryLevelReadBopInTheDumaLists)
{
    open(2022);
    approved("REG", 1).insert(dm.Con1);
    approved("SIR", 33, 100).insert(dm.Con1);
    approved("LAIN", 5).insert(dm.Con1);
    // The lists object is built before the school level changes and still sees the new level in
    // its later calls, so the level is read at each call.
    const PrintDialogLists lists(dm.Con1);
    // Budgets follow fund source order 1, 5, 33 rather than insertion order REG, SIR, LAIN; SIR's
    // revision 100 adds "Perubahan" to its name.
    EXPECT_EQ(names(lists.dumaMonthBudgets(true)),
              QStringLiteral("REG=BOS Reguler, LAIN=Lainnya, SIR=SiLPA BOS Reguler Perubahan"));

    // Level 4 renames the budgets in dumaMonthBudgets and inside dumaRows from BOS to BOP, on the
    // same lists object.
    setSchoolLevel(4);
    EXPECT_EQ(names(lists.dumaMonthBudgets(true)),
              QStringLiteral("REG=BOP Reguler, LAIN=Lainnya, SIR=SiLPA BOP Reguler Perubahan"));
    EXPECT_EQ(lists.dumaRows(false).first().budgets.first().nama, QStringLiteral("BOP Reguler"));
    // The captions keep the year's fund label.
    EXPECT_EQ(lists.dumaRows(false).first().caption, QStringLiteral("BOS Reguler"));
    // The period dialogs name the budget as the fund source does.
    EXPECT_EQ(lists.currentBudgets().first().nama, QStringLiteral("BOS Reguler"));
}

TEST_F(PrintDialogListsTest, DisplayNamesPerRevisionAndYear)
{
    struct Case
    {
        int year;
        int revision;
        const char* name;
    };
    // The suffix depends on the year: in 2018 only revision 1 adds "Perubahan"; from 2019 a
    // revision n below 100 adds "Revisi Ke n", 100 adds "Perubahan", and 100 + n adds both, so 102
    // in 2021 reads "Perubahan Revisi Ke 2".
    const QList<Case> cases{
        {2018, 0, "BOS Reguler"},
        {2018, 1, "BOS Reguler Perubahan"},
        {2018, 2, "BOS Reguler"},
        {2018, 100, "BOS Reguler"},
        {2019, 0, "BOS Reguler"},
        {2019, 1, "BOS Reguler Revisi Ke 1"},
        {2019, 100, "BOS Reguler Perubahan"},
        {2021, 102, "BOS Reguler Perubahan Revisi Ke 2"},
        {2023, 3, "BOS Reguler Revisi Ke 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.year).arg(c.revision).toStdString());
        open(c.year);
        approved("REG", 1, c.revision).insert(dm.Con1);
        const PrintDialogLists lists(dm.Con1);
        ASSERT_EQ(lists.year(), c.year);
        // Both lists must give the same name for a single approved budget, whatever its revision.
        EXPECT_EQ(names(lists.dumaMonthBudgets(true)), QStringLiteral("REG=") + QString::fromUtf8(c.name));
        EXPECT_EQ(names(lists.currentBudgets()), QStringLiteral("REG=") + QString::fromUtf8(c.name));
    }
}

TEST_F(PrintDialogListsTest, DumaMonthBudgetsNeedASubmissionUnlessDraft)
{
    open(2022);
    approved("REG1", 1, 1).insert(dm.Con1);
    BudgetRow().id("REG2").source(1).revision(2).insert(dm.Con1); // neither submitted nor approved
    BudgetRow().id("DAE").source(3).submittedOn("2023-01-02").insert(dm.Con1);
    BudgetRow().id("OLD").source(3).revision(1).deleted().insert(dm.Con1);
    const PrintDialogLists lists(dm.Con1);
    auto ids = [](const QList<PrintBudget>& budgets) {
        QStringList out;
        for (const PrintBudget& b : budgets)
            out << b.idAnggaran;
        return out.join(QLatin1Char(' '));
    };
    // With drafts REG2 is listed although it was never submitted; without, only submitted budgets
    // remain, DAE among them though unapproved, and the deleted OLD never shows. Source 1 comes
    // before 3, higher revision first.
    EXPECT_EQ(ids(lists.dumaMonthBudgets(true)), QStringLiteral("REG2 REG1 DAE"));
    EXPECT_EQ(ids(lists.dumaMonthBudgets(false)), QStringLiteral("REG1 DAE"));
    // monthOptions is static: twelve entries starting at "Januari", the last carrying 92, the
    // period code of December (80 + 12).
    EXPECT_EQ(PrintDialogLists::monthOptions().size(), 12);
    EXPECT_EQ(PrintDialogLists::monthOptions().first().text, QStringLiteral("Januari"));
    EXPECT_EQ(PrintDialogLists::monthOptions().last().value, 92);
}

TEST_F(PrintDialogListsTest, CurrentBudgetIsTheHighestApprovedRevisionLatestApproved)
{
    open(2022);
    approved("REG0", 1, 0, "2022-01-10").insert(dm.Con1);
    approved("REG1OLD", 1, 1, "2022-03-01").insert(dm.Con1);
    approved("REG1NEW", 1, 1, "2022-04-01 09:00:00").insert(dm.Con1);
    approved("REG2REJ", 1, 2).rejection("Salah").insert(dm.Con1);
    approved("REG3OFF", 1, 3).active(0).insert(dm.Con1);
    approved("REG4DEL", 1, 4).deleted().insert(dm.Con1);
    BudgetRow().id("REG5").source(1).revision(5).active().submittedOn("2022-05-01").insert(dm.Con1);
    // a tie on the approval moment keeps both rows
    approved("DAEA", 3, 100, "2022-02-01").insert(dm.Con1);
    approved("DAEB", 3, 100, "2022-02-01").insert(dm.Con1);
    approved("DAE0", 3, 0, "2022-06-01").insert(dm.Con1);

    // For source 1, REG5 is unapproved, REG4 deleted, REG3 inactive and REG2 rejected, so revision
    // 1 is the highest left and REG1NEW, approved later, beats REG1OLD; for source 3, revision 100
    // wins over DAE0 though DAE0 was approved later, and the equal approval dates keep both DAEA
    // and DAEB.
    EXPECT_EQ(names(PrintDialogLists(dm.Con1).currentBudgets()),
              QStringLiteral("REG1NEW=BOS Reguler Revisi Ke 1, DAEA=BOS Daerah Perubahan, DAEB=BOS Daerah Perubahan"));
}

TEST_F(PrintDialogListsTest, CashBookMonthsAreDraftUntilClosedInTheirOwnColumn)
{
    open(2022);
    approved("REG", 1).insert(dm.Con1);
    approved("SIL", 33).insert(dm.Con1);
    // REG has January and February closed, March open and April closed but deleted, so April never
    // lists; SIL closes January in the SiLPA column and leaves February open.
    months("REG", "81c 82c 83o 84x");
    months("SIL", "81c 82o", true);
    // a regular budget's month closed only in the SiLPA column is still open
    LedgerMonthRow().budget("REG").period(85).silpa().closing(Money::fromRupiah(5), Money()).insert(dm.Con1);
    const PrintDialogLists lists(dm.Con1);

    struct Case
    {
        int code;
        const char* budget;
        bool draft;
        const char* periods;
    };
    // Draft lists add the open months with status D and non-draft lists keep only closed ones;
    // SIL's January, closed in the SiLPA column, lists as closed under codes 12 and 13, and an
    // empty budget gives nothing.
    const QList<Case> cases{
        {11, "REG", true, "81F 82F 83D 85D"},
        {11, "REG", false, "81F 82F"},
        {12, "SIL", true, "81F 82D"},
        {13, "SIL", false, "81F"},
        {13, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.code).arg(c.budget).arg(c.draft).toStdString());
        EXPECT_EQ(describe(lists.bkuPeriods(c.code, QString::fromLatin1(c.budget), c.draft)),
                  QString::fromLatin1(c.periods));
    }
    // The first draft period of REG carries the Indonesian month name and the first day in the
    // file's year.
    const PrintPeriod january = lists.bkuPeriods(11, QStringLiteral("REG"), true).first();
    EXPECT_EQ(january.periode, QStringLiteral("Januari"));
    EXPECT_EQ(january.firstDay, QStringLiteral("2022-01-01"));
}

TEST_F(PrintDialogListsTest, SptjmHalfYearsNeedSixMonthsAndTheLastClosed)
{
    struct Case
    {
        const char* name;
        const char* months;
        bool draft;
        const char* periods;
    };
    // A half-year is listed once any of its months is activated; the first half counts as closed
    // only when all six months 81 to 86 exist and are closed, so a missing March or an open June
    // leaves it D, and without drafts a D half is dropped.
    const QList<Case> cases{
        {"nothing activated", "", true, ""},
        {"one month", "81o", true, "1D"},
        {"one month, no drafts", "81c", false, ""},
        {"six months, the last open", "81c 82c 83c 84c 85c 86o", true, "1D"},
        {"first half closed, July open", "81c 82c 83c 84c 85c 86c 87o", true, "1F 2D"},
        {"first half closed, no drafts", "81c 82c 83c 84c 85c 86c 87o", false, "1F"},
        {"a month missing", "81c 82c 84c 85c 86c", true, "1D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(2022);
        approved("REG", 1).insert(dm.Con1);
        months("REG", c.months);
        const QList<PrintPeriod> periods = PrintDialogLists(dm.Con1).bkuPeriods(14, QStringLiteral("REG"), c.draft);
        EXPECT_EQ(describe(periods), QString::fromLatin1(c.periods));
        for (const PrintPeriod& p : periods) {
            // Each half is named "Semester n" and spans fixed days, January to June or July to
            // December of 2022.
            EXPECT_EQ(p.periode, QStringLiteral("Semester %1").arg(p.idPeriode));
            EXPECT_EQ(p.firstDay, p.idPeriode == 1 ? QStringLiteral("2022-01-01") : QStringLiteral("2022-07-01"));
            EXPECT_EQ(p.lastDay, p.idPeriode == 1 ? QStringLiteral("2022-06-30") : QStringLiteral("2022-12-31"));
        }
    }
}

TEST_F(PrintDialogListsTest, RealisationHalfYearsFollowTheHighestMonthOfTheCurrentBudgets)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        const char* periods;
    };
    // Halves follow the highest activated month of the current budgets: up to June gives Semester
    // 1 only, July or later both. KIN0 loses to KIN1 as the older revision, DAE's source does not
    // count though DAE is current, and the empty status prints as "-".
    const QList<Case> cases{
        {"no month", [] {}, ""},
        {"January", [this] { months("REG", "81o"); }, "1-"},
        {"June", [this] { months("REG", "81c 82c 83c 84c 85c 86o"); }, "1-"},
        {"July in the SiLPA budget", [this] { months("SIL", "81c 87o", true); }, "1- 2-"},
        {"December of an older revision", [this] { months("KIN0", "92o"); }, ""},
        {"December of another fund source", [this] { months("DAE", "92o"); }, ""},
        {"October of the performance budget", [this] { months("KIN1", "90o"); }, "1- 2-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(2022);
        approved("REG", 1).insert(dm.Con1);
        approved("SIL", 33).insert(dm.Con1);
        approved("KIN0", 12, 0).insert(dm.Con1);
        approved("KIN1", 12, 1).insert(dm.Con1);
        approved("DAE", 3).insert(dm.Con1);
        c.setUp();
        // the budget is not used
        const QList<PrintPeriod> periods = PrintDialogLists(dm.Con1).bkuPeriods(15, QString(), false);
        EXPECT_EQ(describe(periods), QString::fromLatin1(c.periods));
        if (!periods.isEmpty()) {
            EXPECT_EQ(periods.first().periode, QStringLiteral("Semester 1"));
        }
    }
}

TEST_F(PrintDialogListsTest, RealisasiPeriodsByKind)
{
    struct Case
    {
        int year;
        int kind;
        bool draft;
        const char* periods;
        const char* firstPeriodDays; // "first..last" of the first period listed
    };
    // January to July closed, August and September open.
    const QList<Case> cases{
        {2022, PeriodKind::Quarter, true, "1F 2F 3D", "2022-01-01..2022-03-31"},
        {2022, PeriodKind::Quarter, false, "1F 2F", "2022-01-01..2022-03-31"},
        {2022, PeriodKind::HalfYear, true, "1F 2D", "2022-01-01..2022-06-30"},
        {2022, PeriodKind::Tranche, true, "11F 12D 13D", "2022-01-01..2022-03-31"},
        {2022, PeriodKind::Tranche, false, "11F", "2022-01-01..2022-03-31"},
        {2023, PeriodKind::Tranche, true, "11F 12D", "2023-01-01..2023-06-30"},
        {2026, PeriodKind::Tranche, true, "11F 12D", "2026-01-01..2026-06-30"}, // the years after keep two
        {2022, PeriodKind::Month, true, "81F 82F 83F 84F 85F 86F 87F 88D 89D", "2022-01-01..2022-01-31"},
        {2022, PeriodKind::Month, false, "81F 82F 83F 84F 85F 86F 87F", "2022-01-01..2022-01-31"},
        {2022, 7, true, "1F 2D", "2022-01-01..2022-06-30"}, // an unknown kind counts as half-years
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2 draft %3").arg(c.year).arg(c.kind).arg(c.draft).toStdString());
        // Days come from the file's year, not from the 2022 activation dates months() writes, so
        // the 2023 and 2026 cases start on their own January 1; 2022 lists three tranches, the
        // first ending in March, while 2023 and later list two, the first ending in June.
        open(c.year);
        approved("REG", 1).insert(dm.Con1);
        // With July closed but August and September open, the third quarter and the second half
        // are D while earlier ones are F; months list one by one, 88 and 89 as D.
        months("REG", "81c 82c 83c 84c 85c 86c 87c 88o 89o");
        const QList<PrintPeriod> periods =
            PrintDialogLists(dm.Con1).realisasiPeriods(QStringLiteral("REG"), c.draft, c.kind);
        EXPECT_EQ(describe(periods), QString::fromLatin1(c.periods));
        ASSERT_FALSE(periods.isEmpty());
        EXPECT_EQ(periods.first().firstDay + QStringLiteral("..") + periods.first().lastDay,
                  QString::fromLatin1(c.firstPeriodDays));
    }
}

TEST_F(PrintDialogListsTest, EachMonthGetsItsOwnDays)
{
    open(2024);
    approved("REG", 1).insert(dm.Con1);
    months("REG", "82o 90c");
    // Kind 4 is the month kind, as periodKinds shows below; only the activated months 82 and 90
    // are listed, and February ends on the 29th because 2024 is a leap year.
    const QList<PrintPeriod> periods = PrintDialogLists(dm.Con1).realisasiPeriods(QStringLiteral("REG"), true, 4);
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0].periode + QLatin1Char(' ') + periods[0].firstDay + QLatin1Char(' ') + periods[0].lastDay,
              QStringLiteral("Februari 2024-02-01 2024-02-29"));
    EXPECT_EQ(periods[1].periode + QLatin1Char(' ') + periods[1].firstDay + QLatin1Char(' ') + periods[1].lastDay,
              QStringLiteral("Oktober 2024-10-01 2024-10-31"));
    QStringList kinds;
    // periodKinds lists Semester first though its value is 2, so the dialog's order does not
    // follow the values.
    for (const PrintOption& k : PrintDialogLists::periodKinds())
        kinds << QStringLiteral("%1=%2").arg(k.text).arg(k.value);
    EXPECT_EQ(kinds, (QStringList{"Semester=2", "Tahap=3", "Triwulan=1", "Bulan=4"}));
}

} // namespace
