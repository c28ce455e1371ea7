/*
 * Tests for choosing which months of a budget year are shown, enabled and deletable. The pure
 * rules come first: `initialBudgetLastPeriod` turns the year and two configuration strings into
 * the last period of the initial budget, and `decideMonthButtons` turns a `MonthRuleInput` into
 * `MonthButtons`. The fixture tests then write budgets, ledger month rows and configuration keys
 * into a 2023 year file. They check that `readMonthButtons` and `approvedBudgets` read them back
 * through the same rules. Periods run from 81 for January to 92 for December.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/MonthActivation.h"
#include "db/TDM.h"

#include <QStringList>

namespace {

TEST(InitialBudgetLastPeriod, FollowsTheYearAndTheConfiguration)
{
    // The year element is written once as a number and once as a string, and the periodeId
    // likewise, so both spellings are exercised.
    const QString json = QStringLiteral(R"([{"tahun":2022,"periodeId":86},{"tahun":"2023","periodeId":"90"}])");
    // Each case gives a budget year, the periode_perubahan text, the month_perubahan text and the
    // expected last period. In these cases the years 2022 and earlier ignore the configuration:
    // 2019 yields 86, and 2020 and 2022 yield 88. For 2023, empty, unparsable or out-of-range
    // values fall back to 88.
    const struct
    {
        int year;
        QString periode;
        QString month;
        int expected;
    } cases[] = {
        // clang-format off
        {2019, "90", "", 86},
        {2020, "90", "", 88},
        {2022, "90", "3", 88},
        {2023, "", "", 88},
        {2023, "90", "", 90},
        {2023, "90", "3", 90},      // periode_perubahan wins when set
        {2023, json, "", 90},       // the element of the budget year
        {2024, json, "89", 88},     // set, but names no element of the year
        {2023, "", "3", 88},
        {2023, "", "89", 89},
        {2023, "{not json", "", 88},
        {2023, "x", "", 88},
        {2023, "7", "", 88},        // not a month: every month would vanish
        {2023, "", "6", 88},
        // clang-format on
    };
    // The message repeats all three inputs, so a failing row of the table can be found.
    for (const auto& c : cases)
        EXPECT_EQ(initialBudgetLastPeriod(c.year, c.periode, c.month), c.expected)
            << c.year << " periode_perubahan=" << c.periode.toStdString()
            << " month_perubahan=" << c.month.toStdString();
}

// "81c 82o": January closed, February open.
QList<ActivatedMonth> monthsOf(const char* text)
{
    // The first two characters of each word give the period (toInt yields 0 if they are not
    // digits). A word ending in 'c' is closed and any other ending is open. An empty text gives an
    // empty list.
    QList<ActivatedMonth> list;
    for (const QString& w : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        list.append({w.left(2).toInt(), w.endsWith(QLatin1Char('c'))});
    return list;
}

// Builds closed words for every period from `from` to `to` inclusive, e.g. (81, 83) gives "81c 82c
// 83c". When `from` is greater than `to` it gives an empty string.
QString closedRun(int from, int to)
{
    QStringList words;
    for (int p = from; p <= to; ++p)
        words << QStringLiteral("%1c").arg(p);
    return words.join(QLatin1Char(' '));
}

// The cases share a pattern. The limit is L minus 80 for an initial budget and 12 for an amended
// one. An enabled period of 0 means that no month is enabled. The deletion tag is 100 plus
// `deletionUnder` when the command is HapusBku, and 0 otherwise.
TEST(MonthButtonRule, DecidesTheEnabledMonthAndTheDeletionCommand)
{
    // These are kept as std::string because each case stores its rows that way and hands them to
    // monthsOf through c_str.
    const std::string janToAug = closedRun(81, 88).toStdString();
    const std::string janToJun = closedRun(81, 86).toStdString();
    const std::string janToDec = closedRun(81, 92).toStdString();
    using D = DeletionCommand;
    const struct
    {
        const char* name;
        int year;
        int source;
        int revisi;
        // The lastInitialPeriod given to the rule, which caps the shown months of an initial
        // budget.
        int last; // L
        bool m3;
        std::string rows;
        int firstShown, lastShown, limit;
        // The period whose button is enabled. In "last closed below the limit", 81c 82c with limit
        // 8 enables 83, which has no row yet, so `active` is false.
        int enabled;
        bool active;
        D deletion;
        int under, tag;
    } cases[] = {
        {"no row", 2023, 1, 0, 88, false, "", 81, 88, 8, 81, false, D::None, 0, 0},
        {"last open, rows unordered", 2023, 1, 0, 88, false, "82o 81c", 81, 88, 8, 82, true, D::PengajuanHapusBku, 82,
         0},
        {"last closed below the limit", 2023, 1, 0, 88, false, "81c 82c", 81, 88, 8, 83, false, D::PengajuanHapusBku,
         83, 0},
        {"initial limit reached", 2021, 1, 0, 88, false, janToAug, 81, 88, 8, 0, false, D::PengajuanHapusBku, 88, 0},
        {"amended after August", 2021, 1, 100, 88, false, janToAug, 81, 92, 12, 89, false, D::PengajuanHapusBku, 89, 0},
        {"amended year done", 2023, 1, 100, 88, false, janToDec, 81, 92, 12, 0, false, D::PengajuanHapusBku, 92, 0},
        {"initial L=90", 2023, 1, 0, 90, false, janToAug, 81, 90, 10, 89, false, D::PengajuanHapusBku, 89, 0},
        {"initial ignores later rows", 2023, 1, 0, 86, false, janToAug, 81, 86, 6, 0, false, D::PengajuanHapusBku, 86,
         0},
        {"2020 open: Hapus BKU", 2020, 1, 0, 88, false, "81c 82o", 81, 88, 8, 82, true, D::HapusBku, 82, 182},
        {"2020 next: Hapus BKU", 2020, 1, 0, 88, false, "81c", 81, 88, 8, 82, false, D::HapusBku, 82, 182},
        {"2021 open: Pengajuan", 2021, 1, 0, 88, false, "81c 82o", 81, 88, 8, 82, true, D::PengajuanHapusBku, 82, 0},
        // budget years up to 2019
        {"older amended", 2019, 1, 100, 86, false, "85c 86c", 87, 92, 6, 87, false, D::None, 0, 0},
        {"older amended M3", 2019, 1, 100, 86, true, "89c", 90, 92, 3, 90, false, D::None, 0, 0},
        {"older amended M3 next", 2019, 1, 100, 86, true, "90c", 90, 92, 3, 91, false, D::HapusBku, 91, 191},
        {"older source 1 limit", 2019, 1, 0, 86, false, janToJun, 81, 86, 6, 0, false, D::HapusBku, 86, 186},
        {"older source 1 M3", 2019, 1, 0, 86, true, janToJun, 81, 89, 9, 87, false, D::HapusBku, 87, 187},
        {"older source 11", 2019, 11, 0, 86, false, "81c", 81, 92, 6, 82, false, D::HapusBku, 82, 182},
        {"older source 12 limit", 2019, 12, 0, 86, false, janToJun, 81, 92, 6, 0, false, D::HapusBku, 86, 186},
        {"older source 34", 2019, 34, 0, 86, false, "", 81, 86, 6, 81, false, D::None, 0, 0},
        {"older source 34 M3", 2019, 34, 0, 86, true, "81o", 81, 89, 9, 81, true, D::HapusBku, 81, 181},
        {"older source 35 M3", 2019, 35, 0, 86, true, janToJun, 81, 92, 9, 87, false, D::HapusBku, 87, 187},
        {"older source without rule", 2019, 3, 0, 86, false, "", 81, 86, 0, 0, false, D::None, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the case in each failure, since all cases run in one test.
        SCOPED_TRACE(c.name);
        MonthRuleInput in;
        in.budgetYear = c.year;
        in.idRefSumberDana = c.source;
        in.isRevisi = c.revisi;
        in.lastInitialPeriod = c.last;
        in.monthPerubahan3 = c.m3;
        in.months = monthsOf(c.rows.c_str());
        const MonthButtons b = decideMonthButtons(in);
        // Every period of the year is checked, both inside and outside the shown range.
        for (int p = 81; p <= 92; ++p)
            EXPECT_EQ(b.isShown(p), p >= c.firstShown && p <= c.lastShown) << "month " << p;
        EXPECT_EQ(b.limit, c.limit);
        EXPECT_EQ(b.enabledPeriod, c.enabled);
        EXPECT_EQ(b.enabledActive, c.active);
        EXPECT_EQ(b.deletion, c.deletion);
        EXPECT_EQ(b.deletionUnder, c.under);
        EXPECT_EQ(b.deletionTag, c.tag);
    }
}

// Only the fund source changes. Transfer is enabled for sources 1, 3 and 29 but not for 30 or 35.
// SPTMH is enabled only for source 1. A month without a row reads as NotActive.
TEST(MonthButtonRule, FundCommandsAndMonthStates)
{
    const struct
    {
        int source;
        bool transfer;
        bool sptmh;
    } cases[] = {{1, true, true}, {3, true, false}, {29, true, false}, {30, false, false}, {35, false, false}};
    for (const auto& c : cases) {
        MonthRuleInput in;
        in.budgetYear = 2023;
        in.idRefSumberDana = c.source;
        in.months = monthsOf("81c 82c 83o");
        const MonthButtons b = decideMonthButtons(in);
        EXPECT_EQ(b.transferEnabled, c.transfer) << c.source;
        EXPECT_EQ(b.sptmhEnabled, c.sptmh) << c.source;
        EXPECT_EQ(b.state(82), MonthState::Closed);
        EXPECT_EQ(b.state(83), MonthState::Open);
        EXPECT_EQ(b.state(84), MonthState::NotActive);
    }
}

// A 2023 year file with a regular and a SiLPA budget; the months of each are written per test.
class MonthReaderTest : public TolipTest
{
protected:
    // The path opened is the year file that makeSchoolYearFile writes into home(). The two budgets
    // differ in fund source, 1 and 35.
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        dm.openCon1(home() + "DUMAClient2023.db");
        BudgetRow().id("REG").source(1).active().insert(dm.Con1);
        BudgetRow().id("SIL").source(35).active().insert(dm.Con1);
    }

    // Every month gets an opening of 100 rupiah, and a closing only when `closed` is set. The
    // SiLPA columns and the deleted mark are chosen per call.
    void month(const char* budget, int period, bool closed, bool silpaColumns = false, int deleted = 0)
    {
        // The row is kept in a variable because the closing is added to it conditionally before
        // the insert.
        LedgerMonthRow row = LedgerMonthRow().budget(budget).period(period).silpa(silpaColumns).deleted(deleted);
        row.opening(Money::fromRupiah(100), Money());
        if (closed)
            row.closing(Money::fromRupiah(100), Money());
        row.insert(dm.Con1);
    }

    // Always reads the 2023 year, which matches the file made in SetUp.
    MonthWindowState read(const char* budget) { return readMonthButtons(dm.Con1, 2023, budget); }

    TDM dm;
};

TEST_F(MonthReaderTest, ReadsTheClosingColumnOfTheFundSource)
{
    // Gives REG the months 81 closed, 82 open and 83 deleted. The deleted row reads as no month at
    // all, so 82 stays the enabled, open month.
    month("REG", 81, true);
    month("REG", 82, false);
    month("REG", 83, false, false, 1); // deleted
    // A SiLPA budget's month counts as closed by its _sisa column alone.
    month("SIL", 81, true, true);
    // This row has a closing written without the SiLPA columns, so the SiLPA budget still sees it
    // as open.
    month("SIL", 82, true, false);

    const MonthWindowState reg = read("REG");
    EXPECT_FALSE(reg.frozen);
    EXPECT_EQ(reg.idRefSumberDana, 1);
    EXPECT_EQ(reg.buttons.enabledPeriod, 82);
    EXPECT_TRUE(reg.buttons.enabledActive);
    EXPECT_EQ(reg.buttons.state(83), MonthState::NotActive);

    const MonthWindowState sil = read("SIL");
    EXPECT_EQ(sil.buttons.state(81), MonthState::Closed);
    EXPECT_EQ(sil.buttons.state(82), MonthState::Open);
    EXPECT_EQ(sil.buttons.enabledPeriod, 82);
    EXPECT_TRUE(sil.buttons.enabledActive);
    EXPECT_FALSE(sil.buttons.transferEnabled);
}

TEST_F(MonthReaderTest, TakesTheInitialBudgetsMonthsFromTheConfiguration)
{
    // Closes January through June, so the enabled period depends only on where the configuration
    // puts the limit. With L=86 nothing is left to enable; otherwise 87 is enabled.
    for (int p = 81; p <= 86; ++p)
        month("REG", p, true);
    const struct
    {
        const char* periode;
        const char* monthPerubahan;
        int last;
        int enabled;
    } cases[] = {
        // clang-format off
        {"", "", 88, 87},
        {R"([{"tahun":"2023","periodeId":"86"}])", "", 86, 0},
        {"90", "", 90, 87},
        {R"("90")", "", 90, 87}, // as older versions wrote it
        {"", "3", 88, 87},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.periode);
        // Both keys are written in every iteration, so no value carries over from the previous
        // case.
        ASSERT_TRUE(dm.setConfig(QStringLiteral("periode_perubahan"), QString::fromUtf8(c.periode)));
        ASSERT_TRUE(dm.setConfig(QStringLiteral("month_perubahan"), QString::fromUtf8(c.monthPerubahan)));
        const MonthWindowState w = read("REG");
        EXPECT_EQ(w.lastInitialPeriod, c.last);
        EXPECT_EQ(w.buttons.limit, c.last - 80);
        EXPECT_EQ(w.buttons.enabledPeriod, c.enabled);
        EXPECT_TRUE(w.buttons.isShown(c.last));
        EXPECT_FALSE(w.buttons.isShown(c.last + 1));
    }
}

// lock_bku_1 set to "1" freezes the source-1 budget, REG. The freeze turns off every command and
// enables no month. The source-35 budget is untouched and, having no rows, enables January.
TEST_F(MonthReaderTest, PendingDeletionFreezesOnlyItsFundSource)
{
    month("REG", 81, false);
    ASSERT_TRUE(dm.setConfig(QStringLiteral("lock_bku_1"), QStringLiteral("1")));
    const MonthWindowState reg = read("REG");
    EXPECT_TRUE(reg.frozen);
    EXPECT_EQ(reg.frozenText, QStringLiteral("Sumber dana ini dalam proses pengajuan hapus BKU"));
    EXPECT_EQ(reg.buttons.enabledPeriod, 0);
    EXPECT_EQ(reg.buttons.deletion, DeletionCommand::None);
    EXPECT_FALSE(reg.buttons.transferEnabled);
    EXPECT_FALSE(reg.buttons.sptmhEnabled);
    EXPECT_FALSE(read("SIL").frozen);
    EXPECT_EQ(read("SIL").buttons.enabledPeriod, 81);
}

TEST_F(MonthReaderTest, UnknownBudgetThrows)
{
    // Any std::exception subtype passes.
    EXPECT_THROW(read("NONE"), std::exception);
}

TEST_F(MonthReaderTest, BudgetListTakesTheNewestApprovedRowPerFundSource)
{
    // An approved budget: active, submitted, and approved on the given date, with the given fund
    // source and revision.
    const auto approved = [](const char* id, int source, int revisi, const char* on) {
        return BudgetRow().id(id).source(source).revision(revisi).active().submittedOn("2023-01-02").approvedOn(on);
    };
    approved("R0", 1, 0, "2023-01-10").insert(dm.Con1);
    approved("R100", 1, 100, "2023-09-01").insert(dm.Con1);
    // It has no approval date, so it counts as waiting and is left out although its revision is
    // higher.
    BudgetRow().id("R200").source(1).revision(200).active().submittedOn("2023-10-01").insert(dm.Con1); // waiting
    approved("R300", 1, 300, "2023-11-01").rejection("kurang").insert(dm.Con1);
    approved("R400", 1, 400, "2023-11-02").active(0).insert(dm.Con1);
    approved("R500", 1, 500, "2023-11-03").deleted().insert(dm.Con1);
    approved("S-old", 35, 0, "2023-02-01").insert(dm.Con1);
    approved("S-new", 35, 0, "2023-03-01").insert(dm.Con1);
    // The fixture's REG and SIL rows were never submitted or approved, so they do not appear
    // either.
    approved("B3", 3, 0, "2023-02-01").rejection("").insert(dm.Con1); // empty reason is not a rejection

    QStringList ids;
    // Source 1 keeps R100: R200 is waiting, R300 rejected, R400 inactive and R500 deleted. Source
    // 35 keeps the later-approved of two equal revisions. The expected list runs in fund-source
    // order 1, 3, 35.
    for (const MonthBudget& b : approvedBudgets(dm.Con1, 2023)) {
        ids << b.idAnggaran;
        // Every listed budget must carry a name.
        EXPECT_FALSE(b.nama.isEmpty()) << b.idAnggaran.toStdString();
    }
    EXPECT_EQ(ids, QStringList({"R100", "B3", "S-new"}));
}

} // namespace
