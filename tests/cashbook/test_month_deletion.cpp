/*
 * Tests deleting cash-book months, at two levels. The pure helpers decide which fund tranche a
 * month's deletion drops or subtracts from, whether the month before it is reopened, which months
 * the user may pick, and what the request document holds. MonthDeletion runs against a seeded year
 * file. An approved request marks rows with soft_delete, a direct deletion removes them, and
 * reopening removes what follows a month. The fixture reads back soft_delete values, closing
 * columns and tranche bank amounts, and a missing row is distinguished from a marked one.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthDeletion.h"
#include "core/Ids.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

using T = TrancheCorrection;

TEST(TrancheCorrection, FollowsTheTranchesOfTheYearAndFundSource)
{
    // regular fund from 2020 (January, April, September) and every other case (quarters), month by month
    const T regular[12] = {{T::Drop, 1},     {T::Subtract, 1}, {T::Subtract, 1}, {T::Drop, 2},
                           {T::Subtract, 2}, {T::Subtract, 2}, {T::Subtract, 2}, {T::Subtract, 2},
                           {T::Drop, 3},     {T::Subtract, 3}, {T::Subtract, 3}, {T::Subtract, 3}};
    const T quarterly[12] = {{T::Drop, 1},     {T::Subtract, 1}, {T::Subtract, 1}, {T::Drop, 2},
                             {T::Subtract, 2}, {T::Subtract, 2}, {T::Drop, 3},     {T::Subtract, 3},
                             {T::Subtract, 3}, {T::Drop, 4},     {T::Subtract, 4}, {T::Subtract, 4}};
    const struct
    {
        int year;
        int source;
        const T* expected;
    } cases[] = {
        {2020, 1, regular}, {2024, 1, regular}, {2019, 1, quarterly}, {2021, 3, quarterly}, {2021, 11, quarterly},
    };
    for (const auto& c : cases)
        for (int p = 81; p <= 92; ++p) {
            const T got = trancheCorrection(p, c.year, c.source);
            // p - 81 turns periods 81..92 into indexes 0..11 of the expected table.
            EXPECT_EQ(got, c.expected[p - 81]) << c.year << " source " << c.source << " month " << p << ": "
                                               << (got.kind == T::Drop ? "drop " : "subtract ") << got.tranche;
        }
    // Periods outside 81..92 are refused with an exception.
    EXPECT_THROW(trancheCorrection(80, 2021, 1), std::exception);
    EXPECT_THROW(trancheCorrection(93, 2021, 1), std::exception);
}

TEST(ReopensPreviousMonth, ExceptJanuaryAndTheRegularFundsOwnCases)
{
    const struct
    {
        int month;
        int year;
        int source;
        bool reopens;
    } cases[] = {
        // clang-format off
        {81, 2020, 3, false}, // January has no month before it
        {81, 2021, 1, false},
        {82, 2020, 3, true},
        {85, 2019, 1, false}, // regular fund up to 2019
        {85, 2019, 3, true},
        {85, 2020, 1, true},
        {89, 2020, 1, false}, // September starts a tranche of the regular fund from 2020
        {89, 2021, 1, false},
        {89, 2021, 3, true},  // other sources reopen August
        {89, 2019, 11, true},
        {92, 2021, 1, true},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(reopensPreviousMonth(c.month, c.year, c.source), c.reopens)
            << c.month << " " << c.year << " source " << c.source;
}

// Toggling a month on selects a run from that month through the last activated month. Toggling one
// off keeps only the months after it, and disabled months are ignored.
TEST(DeletionMonthChoice, TheChoiceIsARunUpToTheLastActivatedMonth)
{
    DeletionMonthChoice choice(88); // activated up to August
    EXPECT_TRUE(choice.isEnabled(81));
    EXPECT_TRUE(choice.isEnabled(88));
    EXPECT_FALSE(choice.isEnabled(89));

    choice.toggle(85, true);
    EXPECT_EQ(choice.chosen(), QList<int>({85, 86, 87, 88}));
    choice.toggle(86, false);
    EXPECT_EQ(choice.chosen(), QList<int>({87, 88}));
    choice.toggle(89, true); // disabled
    EXPECT_EQ(choice.chosen(), QList<int>({87, 88}));
    choice.toggle(88, false);
    EXPECT_TRUE(choice.chosen().isEmpty());
    choice.toggle(81, true);
    // Ticking January selects all eight months, 81 through 88.
    EXPECT_EQ(choice.chosen().size(), 8);

    // With no activated month, nothing can be chosen.
    DeletionMonthChoice none(0);
    none.toggle(81, true);
    EXPECT_TRUE(none.chosen().isEmpty());
}

TEST(DeletionRequest, OkChecksAndTheDocument)
{
    // The months are checked before the reason, and a reason of only whitespace counts as empty.
    EXPECT_EQ(deletionRequestError({}, QStringLiteral("salah input")), QStringLiteral("Bulan belum dipilih"));
    EXPECT_EQ(deletionRequestError({88}, QStringLiteral("  \n")), QStringLiteral("Alasan belum diisi"));
    EXPECT_EQ(deletionRequestError({88}, QStringLiteral("salah input")), QString());

    const QString id = UniqueId();
    const QString text = deletionRequestDocument(id, 11, {88, 86, 87}, QStringLiteral("salah \"input\""));
    const QJsonObject doc = QJsonDocument::fromJson(text.toUtf8()).object();
    // The document holds exactly four keys. approval_id is the id as upper-case GUID text in
    // braces, the months are sorted ascending whatever their input order, and the reason's quotes
    // survive JSON escaping.
    EXPECT_EQ(doc.size(), 4);
    EXPECT_EQ(doc.value("approval_id").toString(), IdToGuidText(id));
    EXPECT_TRUE(doc.value("approval_id").toString().startsWith('{'));
    EXPECT_EQ(doc.value("approval_id").toString(), doc.value("approval_id").toString().toUpper());
    EXPECT_EQ(doc.value("id_sumber_dana").toInt(-1), 11);
    EXPECT_EQ(doc.value("bulan_hapus").toArray(), QJsonArray({86, 87, 88}));
    EXPECT_EQ(doc.value("alasan_hapus").toString(), QStringLiteral("salah \"input\""));
}

// One budget's booked months in a year file: months from January, the fund tranches 1 to 3, and a few ledger
// rows around the months a test deletes.
class MonthDeletionTest : public TolipTest
{
protected:
    // months counts periods from 81, so the default of 8 books January through August. Each month
    // opens and closes its bank at 100, closes its cash at 5, and leaves its SiLPA columns unset.
    // Tranche rows 1..3 each open with 1,000 in the bank.
    void open(int year, int source = 1, int months = 8)
    {
        m_year = year;
        // a folder per year file, so that a test may open several
        dm.openCon1(makeSchoolYearFile(scratch(QString::number(++m_files)), year));
        BudgetRow().source(source).active().insert(dm.Con1);
        for (int p = 81; p < 81 + months; ++p)
            LedgerMonthRow()
                .period(p)
                .opening(Money::fromRupiah(100), Money())
                .closing(Money::fromRupiah(100), Money::fromRupiah(5))
                .insert(dm.Con1);
        for (int t = 1; t <= 3; ++t)
            LedgerMonthRow().period(t).opening(Money::fromRupiah(1000), Money()).insert(dm.Con1);
    }

    QString day(int month, int d) const { return QDate(m_year, month, d).toString(Qt::ISODate); }

    // When a note id is given, a live note row with that id is inserted first, so the ledger row
    // refers to a note that exists.
    void ledger(const char* id, int code, int month, int d, qint64 amount, const char* note = nullptr)
    {
        LedgerRow row = LedgerRow().id(id).code(code).date(day(month, d)).amount(Money::fromRupiah(amount));
        if (note) {
            row.note(note);
            Statement st(dm.Con1,
                         QStringLiteral("insert into kas_umum_nota (id_kas_nota, soft_delete) values (?1, 0)"));
            st.bind(1, note).execute();
        }
        row.insert(dm.Con1);
    }

    // soft_delete of a ledger row; nullopt when the row is gone
    std::optional<int> ledgerState(const char* id)
    {
        Statement st(dm.Con1, QStringLiteral("select soft_delete from kas_umum where id_kas_umum=?1"));
        st.bind(1, id);
        return st.step() ? std::optional<int>(st.integer(0)) : std::nullopt;
    }

    // Uses the same convention as ledgerState: 0 or 1 for soft_delete, and nullopt when the note
    // row is gone.
    std::optional<int> noteState(const char* id)
    {
        Statement st(dm.Con1, QStringLiteral("select soft_delete from kas_umum_nota where id_kas_nota=?1"));
        st.bind(1, id);
        return st.step() ? std::optional<int>(st.integer(0)) : std::nullopt;
    }

    // Reads the fixture budget's month or tranche row by period. nullopt means the row was
    // removed, not merely marked.
    std::optional<int> monthState(int period)
    {
        Statement st(dm.Con1, QStringLiteral("select soft_delete from aktivasi_bku where id_anggaran=?1 and "
                                             "id_periode=?2"));
        st.bind(1, FixtureBudgetId).bind(2, period);
        return st.step() ? std::optional<int>(st.integer(0)) : std::nullopt;
    }

    // how many of the four closing columns of the month are set
    int closingColumns(int period)
    {
        // Each "is not null" counts as 0 or 1 in SQLite, so the sum is 0..4. The fixture's months
        // set two columns, bank and cash, and -1 means the month row is missing.
        Statement st(dm.Con1, QStringLiteral("select (saldo_akhir_bank is not null) + (saldo_akhir_tunai is not null) "
                                             "+ (saldo_akhir_bank_sisa is not null) + (saldo_akhir_tunai_sisa is not "
                                             "null) from aktivasi_bku where id_anggaran=?1 and id_periode=?2"));
        st.bind(1, FixtureBudgetId).bind(2, period);
        return st.step() ? st.integer(0) : -1;
    }

    qint64 trancheBank(int tranche)
    {
        Statement st(dm.Con1, QStringLiteral("select saldo_awal_bank from aktivasi_bku where id_anggaran=?1 and "
                                             "id_periode=?2"));
        st.bind(1, FixtureBudgetId).bind(2, tranche);
        // -1 distinguishes a removed tranche from an amount of 0.
        return st.step() ? st.money(0).wholeRupiah() : -1;
    }

    // A new MonthDeletion is built for every call, so no state is carried between calls.
    MonthDeletion deletion() { return MonthDeletion(dm.Con1, m_year, QStringLiteral("PenggunaAAAAAAAAAAAAAA")); }

    TDM dm;
    int m_year = 0;
    int m_files = 0;
};

TEST_F(MonthDeletionTest, ApprovedRequestMarksFromItsFirstMonthAndReopensTheMonthBefore)
{
    open(2021);
    ledger("juneReceipt", 2, 6, 5, 100);
    ledger("juneSpend", 4, 6, 20, 10, "juneNote");
    ledger("juneInterest", 6, 6, 30, 3);
    ledger("juneInterestTax", 7, 6, 30, 1);
    ledger("mayInterest", 6, 5, 31, 3);
    ledger("julyReceipt", 2, 7, 1, 200);
    ledger("julySpend", 4, 7, 9, 20, "julyNote");
    ledger("augustReceipt", 2, 8, 2, 300);
    LedgerRow()
        .id("oldDeletedReceipt")
        .code(2)
        .date(day(8, 3))
        .amount(Money::fromRupiah(7000))
        .deleted()
        .insert(dm.Con1);

    // The second pass finds the same results. The tranche stays at 500 rather than losing the
    // receipts again.
    for (int pass = 0; pass < 2; ++pass) { // a second run (a status check after a crash) changes nothing
        SCOPED_TRACE(pass);
        // The request covers July and August (87..88) for source 1 in 2021, which follows the
        // regular table.
        EXPECT_TRUE(deletion().applyApprovedRequest(FixtureBudgetId, 1, 87, 88).isEmpty());
        // June is reopened, so its interest and interest-tax rows are marked along with July and
        // August. May's interest belongs to May's closing and stays.
        for (const char* id : {"julyReceipt", "julySpend", "augustReceipt", "juneInterest", "juneInterestTax"})
            EXPECT_EQ(ledgerState(id), 1) << id;
        for (const char* id : {"juneReceipt", "juneSpend", "mayInterest"})
            EXPECT_EQ(ledgerState(id), 0) << id;
        EXPECT_EQ(noteState("julyNote"), 1);
        EXPECT_EQ(noteState("juneNote"), 0);
        EXPECT_EQ(monthState(87), 1);
        EXPECT_EQ(monthState(88), 1);
        EXPECT_EQ(monthState(86), 0);
        // June's closing columns are cleared because June is reopened. May's two columns stay.
        EXPECT_EQ(closingColumns(86), 0);
        EXPECT_EQ(closingColumns(85), 2);
        // July and August receipts once, from the tranche of April; September's is untouched
        EXPECT_EQ(trancheBank(1), 1000);
        // July subtracts from tranche 2, so 1,000 - 200 - 300 = 500. August's receipt of 7,000
        // that was already deleted is not counted.
        EXPECT_EQ(trancheBank(2), 500);
        EXPECT_EQ(trancheBank(3), 1000);
        EXPECT_EQ(monthState(3), 0);
    }
    // A reversed range and a start of 0 are both refused.
    EXPECT_THROW(deletion().applyApprovedRequest(FixtureBudgetId, 1, 88, 87), std::exception);
    EXPECT_THROW(deletion().applyApprovedRequest(FixtureBudgetId, 1, 0, 88), std::exception);
}

TEST_F(MonthDeletionTest, ApprovedRequestOfAnotherSourceDropsTheQuarterItStarts)
{
    open(2021, 3);
    ledger("julyReceipt", 2, 7, 1, 200);
    // For source 3, July starts a quarter, so tranche 3 is marked and tranche 2 keeps its 1,000.
    EXPECT_TRUE(deletion().applyApprovedRequest(FixtureBudgetId, 3, 87, 87).isEmpty());
    EXPECT_EQ(monthState(3), 1);
    EXPECT_EQ(trancheBank(2), 1000);
    EXPECT_EQ(monthState(2), 0);
}

TEST_F(MonthDeletionTest, DirectDeletionRemovesTheRowsAndDropsTheTranche)
{
    open(2020, 3);
    ledger("juneInterest", 6, 6, 30, 3);
    ledger("juneSpend", 4, 6, 20, 10, "juneNote");
    ledger("julyReceipt", 2, 7, 1, 200);
    ledger("julySpend", 4, 7, 9, 20, "julyNote");

    // A direct deletion removes rows outright rather than marking them. Only June's interest is
    // marked, because June's closing is undone when June reopens.
    EXPECT_TRUE(deletion().deleteFromMonth(FixtureBudgetId, 3, 87).isEmpty());
    EXPECT_EQ(ledgerState("julyReceipt"), std::nullopt);
    EXPECT_EQ(ledgerState("julySpend"), std::nullopt);
    // July's note goes with July's spending, and June's note stays.
    EXPECT_EQ(noteState("julyNote"), std::nullopt);
    EXPECT_EQ(noteState("juneNote"), 0);
    EXPECT_EQ(ledgerState("juneSpend"), 0);
    EXPECT_EQ(ledgerState("juneInterest"), 1);
    EXPECT_EQ(monthState(87), std::nullopt);
    EXPECT_EQ(monthState(88), std::nullopt);
    EXPECT_EQ(closingColumns(86), 0);
    EXPECT_EQ(monthState(3), std::nullopt); // July starts the third quarter
    EXPECT_EQ(trancheBank(2), 1000);
}

TEST_F(MonthDeletionTest, DirectDeletionSubtractsAndKeepsTheExceptedMonthClosed)
{
    const struct
    {
        const char* name;
        int year;
        int source;
        int month;
        // Each case names the tranche the month subtracts from and whether the month before it
        // reopens.
        int tranche; // where the receipts are taken off
        bool reopens;
    } cases[] = {
        {"regular fund up to 2019", 2019, 1, 86, 2, false},
        {"another source in 2019", 2019, 3, 86, 2, true},
        {"February reopens January", 2020, 3, 82, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new file in its own folder, so earlier cases leave nothing behind.
        open(c.year, c.source);
        // Converts the period to a calendar month, for example 86 - 80 = 6 for June.
        const int month = c.month - 80;
        ledger("receipt", 2, month, 15, 40);
        ledger("previousInterest", 6, month - 1, 28, 3);
        EXPECT_TRUE(deletion().deleteFromMonth(FixtureBudgetId, c.source, c.month).isEmpty());
        // The one receipt of 40 is subtracted, so 1,000 - 40 = 960.
        EXPECT_EQ(trancheBank(c.tranche), 960);
        EXPECT_EQ(monthState(c.month), std::nullopt);
        // Only a reopened previous month loses its two closing columns and has its interest
        // marked.
        EXPECT_EQ(closingColumns(c.month - 1), c.reopens ? 0 : 2);
        EXPECT_EQ(ledgerState("previousInterest"), c.reopens ? 1 : 0);
    }
}

TEST_F(MonthDeletionTest, DeletingJanuaryLeavesNoMonth)
{
    open(2020, 3);
    ledger("januaryReceipt", 2, 1, 2, 500);
    EXPECT_TRUE(deletion().deleteFromMonth(FixtureBudgetId, 3, 81).isEmpty());
    EXPECT_EQ(ledgerState("januaryReceipt"), std::nullopt);
    // After January is deleted, no month is activated, and all three tranche rows are removed as
    // well.
    EXPECT_EQ(deletion().lastActivatedMonth(FixtureBudgetId), 0);
    EXPECT_FALSE(deletion().januaryActivated(FixtureBudgetId));
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(monthState(t), std::nullopt) << t;
}

TEST_F(MonthDeletionTest, ReopeningAMonthRemovesWhatCameAfterIt)
{
    open(2022);
    // A second budget, "SIL", has its own January, which must survive reopening the fixture
    // budget's May.
    LedgerMonthRow().period(81).budget("SIL").closing(Money::fromRupiah(1), Money()).silpa().insert(dm.Con1);
    ledger("mayInterest", 6, 5, 31, 3);
    ledger("juneSpend", 4, 6, 1, 10, "juneNote");
    ledger("augustSpend", 4, 8, 31, 10);

    // Reopening May removes June through August together with their rows and notes.
    EXPECT_TRUE(deletion().reopenMonth(FixtureBudgetId, 85).isEmpty());
    EXPECT_EQ(ledgerState("mayInterest"), 0); // the closing's undo takes May's interest itself
    EXPECT_EQ(ledgerState("juneSpend"), std::nullopt);
    EXPECT_EQ(ledgerState("augustSpend"), std::nullopt);
    EXPECT_EQ(noteState("juneNote"), std::nullopt);
    EXPECT_EQ(closingColumns(85), 0);
    EXPECT_EQ(closingColumns(84), 2);
    EXPECT_EQ(monthState(86), std::nullopt);
    EXPECT_EQ(monthState(1), 0); // tranches are not months
    EXPECT_EQ(deletion().lastActivatedMonth(FixtureBudgetId), 85);
    EXPECT_EQ(deletion().lastActivatedMonth("SIL"), 81);

    // Reopening December leaves nothing to remove and still succeeds.
    EXPECT_TRUE(deletion().reopenMonth("SIL", 92).isEmpty()); // December has no month after it
    // Period 93 is outside the year and throws.
    EXPECT_THROW(deletion().reopenMonth(FixtureBudgetId, 93), std::exception);
}

TEST_F(MonthDeletionTest, AFailingStatementDoesNotStopTheOthers)
{
    open(2022);
    ledger("juneSpend", 4, 6, 1, 10, "juneNote");
    // The temporary trigger aborts every note deletion, so one statement of the reopening fails.
    dm.Con1.exec("create temp trigger keep_notes before delete on kas_umum_nota begin "
                 "select raise(abort, 'nota terkunci'); end");

    // The failure comes back as a message in the list, and the statements after it still run: the
    // spend row and June's month are removed, and May is reopened.
    const QStringList failures = deletion().reopenMonth(FixtureBudgetId, 85);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("nota terkunci")) << failures[0].toStdString();
    EXPECT_EQ(noteState("juneNote"), 0);
    EXPECT_EQ(ledgerState("juneSpend"), std::nullopt);
    EXPECT_EQ(monthState(86), std::nullopt);
    EXPECT_EQ(closingColumns(85), 0);
}

TEST_F(MonthDeletionTest, WaitingRequestsFreezeTheirFundSourceUntilCleared)
{
    open(2022);
    BudgetRow().id("SIL").source(35).active().insert(dm.Con1);
    MonthDeletion d = deletion();
    EXPECT_TRUE(d.pendingRequests().isEmpty());

    // Each request is stored under its fund source, with its request id, budget and first and last
    // month.
    d.storeRequest(1, "RequestAAAAAAAAAAAAAAA", FixtureBudgetId, 87, 88);
    d.storeRequest(35, "RequestBBBBBBBBBBBBBBB", "SIL", 81, 81);
    const QList<PendingDeletion> pending = d.pendingRequests();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].idRefSumberDana, 1);
    EXPECT_EQ(pending[0].requestId, QStringLiteral("RequestAAAAAAAAAAAAAAA"));
    EXPECT_EQ(pending[0].idAnggaran, QString::fromLatin1(FixtureBudgetId));
    EXPECT_EQ(pending[0].minPeriode, 87);
    EXPECT_EQ(pending[0].maxPeriode, 88);
    EXPECT_EQ(pending[1].idRefSumberDana, 35);
    // lock_bku is set while any request is waiting, and each waiting source freezes the month
    // buttons of its own budget.
    EXPECT_EQ(dm.getConfig("lock_bku"), QStringLiteral("1"));
    EXPECT_TRUE(readMonthButtons(dm.Con1, 2022, FixtureBudgetId).frozen);

    // Clearing source 1 unfreezes only its budget. lock_bku stays set until the last request is
    // cleared and then reads empty.
    d.clearRequest(1);
    EXPECT_FALSE(readMonthButtons(dm.Con1, 2022, FixtureBudgetId).frozen);
    EXPECT_TRUE(readMonthButtons(dm.Con1, 2022, "SIL").frozen);
    EXPECT_EQ(d.pendingRequests().size(), 1);
    EXPECT_EQ(dm.getConfig("lock_bku"), QStringLiteral("1"));
    d.clearRequest(35);
    EXPECT_TRUE(d.pendingRequests().isEmpty());
    EXPECT_EQ(dm.getConfig("lock_bku"), QString());

    // an emptied value is no request, and "_" in the key is no wildcard
    dm.setConfig("lock_bku_id_anggaran_3", "");
    dm.setConfig("lock_bku_id_anggaranX3", "X");
    EXPECT_TRUE(d.pendingRequests().isEmpty());
}

} // namespace
