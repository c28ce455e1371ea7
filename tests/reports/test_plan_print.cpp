/*
 * Runs the plan sheets against a small plan and checks their data sets and layouts. open() builds
 * a year's file with two budgets and three live items, storing amounts by month or, up to 2020, by
 * quarter; it must run before run(). run() resolves a command for the year and passes it through
 * printRequest and ReportRunner with a fixed choice, and set(), sum() and text() read the result's
 * numbered data sets. The tests cover every sheet of 2019 to 2027, the column sums, the tranche
 * split per year, the school filter of older unit sheets and a saved layout dump.
 */
#include "Builders.h"
#include "MoneyTestSupport.h"
#include "PlanBuilders.h"
#include "ReportTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/TDM.h"
#include "reports/PrintCommands.h"
#include "reports/ReportRunner.h"
#include "reports/engine/ReportDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The commands counted as plan sheets; the install test skips every other print command. The set
// is built once, on the first call.
const QSet<QString>& planCommands()
{
    static const QSet<QString> names{"actPrintAPBS",          "actPrintRAPBS",
                                     "actPrintKKBulan",       "actPrintDUMABulan",
                                     "actPrintRKA",           "actPrintRKA2",
                                     "actPrintRKA21",         "actPrintRKATahap",
                                     "actPrintDPA",           "actPrintDPA2",
                                     "actPrintDPA21",         "actPrintDPATahap",
                                     "actPrintTriwulan",      "actPrintKertasKerjaTahap",
                                     "actPrintTriwulanFinal", "actPrintDUMATahap"};
    return names;
}

// Two budgets of a school: a regular one (pagu 700,000) with goods in January, March and July and equipment in
// April and December, and a regional one with services in March and September; a deleted item must stay out. Up to
// 2020 the plan is by quarter: the same amounts in the periods 1 .. 4 of their months' quarters.
class PlanPrintTest : public TolipTest
{
protected:
    // Opens connection 1 on a new file for the year under scratch, then adds references, budgets
    // and items; tests that loop over years call it for each year.
    void open(int year)
    {
        dm.openCon1(makeSchoolYearFile(scratch(QStringLiteral("y%1").arg(year)), year));
        insertPlanReferences(db);
        const QString y = QString::number(year);
        // Only the regular budget has a pagu, 700,000, which the unit sheet prints; its items plan
        // 675,000.
        BudgetRow()
            .id("REG")
            .source(1)
            .total(rp(700000))
            .approve()
            .active()
            .submittedOn(y + "-01-10")
            .approvedOn(y + "-01-20")
            .insert(db);
        BudgetRow()
            .id("DAERAH")
            .source(3)
            .approve()
            .active()
            .submittedOn(y + "-01-11")
            .approvedOn(y + "-01-21")
            .insert(db);
        // Up to 2020 a month id becomes its quarter: (81 − 81) / 3 + 1 = 1, 83 → 1, 84 → 2, 87 →
        // 3, 89 → 3, 92 → 4; later years keep the month id.
        const auto p = [year](int month) { return year <= 2020 ? (month - 81) / 3 + 1 : month; };
        if (year <= 2020) {
            // Up to 2020 I1's first two months share quarter 1, so they are stored as one 150,000
            // amount; later years keep 100,000 and 50,000 apart.
            insertPlanItem(db, "I1", "REG", "A1", "5.1.02.99.01", {{p(81), rp(150000)}, {p(87), rp(25000)}}, "001");
        } else {
            insertPlanItem(db, "I1", "REG", "A1", "5.1.02.99.01", {{81, rp(100000)}, {83, rp(50000)}, {87, rp(25000)}},
                           "001");
        }
        // I2 (500,000) and I3 (100,000) go through p() in every year; I3 belongs to the regional
        // budget.
        insertPlanItem(db, "I2", "REG", "A3", "5.2.02.99.01", {{p(84), rp(300000)}, {p(92), rp(200000)}}, "002");
        insertPlanItem(db, "I3", "DAERAH", "AT", "5.1.02.99.03", {{p(83), rp(70000)}, {p(89), rp(30000)}});
        // The deleted item; the detail sheet must still list three items.
        ItemRow().id("IX").budget("REG").activity("A1").account("5.1.02.99.01").total(rp(999)).deleted().insert(db);
    }

    ReportRunResult run(const char* command, int year, const QString& school = SchoolFixture().sekolahId)
    {
        // The command set depends on the year; a missing command is reported by its name.
        const std::optional<PrintCommand> c = printCommand(QString::fromLatin1(command), year);
        EXPECT_TRUE(c.has_value()) << command;
        return run(*c, year, school);
    }

    ReportRunResult run(const PrintCommand& c, int year, const QString& school = SchoolFixture().sekolahId)
    {
        // budgets lists both budgets while idAnggaran names REG alone; period 83 and the Final
        // status are fixed, and only the school varies between calls.
        PrintChoice choice;
        choice.budgets = {QStringLiteral("REG"), QStringLiteral("DAERAH")};
        choice.idAnggaran = QStringLiteral("REG");
        choice.idPeriode = QStringLiteral("83");
        choice.sekolahId = school;
        choice.periodStatus = QStringLiteral("Final");
        return ReportRunner(db, installDir()).run(printRequest(c, choice, year));
    }

    static const ReportDataSet& set(const ReportRunResult& r, int n)
    {
        return *r.report->data.dataSet(QStringLiteral("frxDsReport%1").arg(n));
    }
    // Adds one money column over all rows; a missing column is reported by EXPECT_GE before the
    // rows are read.
    static Money sum(const ReportDataSet& s, const char* column)
    {
        Money total;
        const int c = s.columnIndex(QString::fromLatin1(column));
        EXPECT_GE(c, 0) << column;
        for (const auto& row : s.rows)
            total += moneyValue(row.at(static_cast<size_t>(c)));
        return total;
    }
    static QString text(const ReportDataSet& s, size_t row, const char* column)
    {
        return reportValueText(s.rows.at(row).at(static_cast<size_t>(s.columnIndex(QString::fromLatin1(column)))));
    }

    TDM dm;
    Database& db = dm.Con1;
};

// Every plan sheet of every year: installed under the table's name (a year without its own files uses the
// newest earlier year's), readable, run and laid out on the fixture.
TEST_F(PlanPrintTest, EverySheetOfEveryYearIsInstalledAndPrints)
{
    const QString dir = installDir();
    int checked = 0;
    // Each year opens its own file, so a year's sheets only see that year's plan.
    for (int year = 2019; year <= 2027; ++year) {
        open(year);
        for (const PrintCommand& c : printCommands(year)) {
            if (!planCommands().contains(c.name))
                continue;
            SCOPED_TRACE((c.name + QLatin1Char(' ') + c.baseName).toStdString());
            ++checked;
            // The file checks below use the resolved name, not the command's own base name.
            const QString baseName = ReportRunner(db, dir).resolveBaseName(c.baseName);
            EXPECT_TRUE(QFileInfo::exists(dir + "report/" + baseName + ".fr3"));
            // Each sheet needs three query files, q1 to q3, next to its .fr3 report.
            for (int q = 1; q <= 3; ++q)
                EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("query/%1-q%2.sql").arg(baseName).arg(q)));
            const ReportRunResult r = run(c, year);
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            // Rka sheets hold their rows in set 3 and the header in set 1; every other sheet has
            // them the other way round.
            const bool rka = c.params == PrintParamRule::Rka;
            const ReportDataSet& rows = set(r, rka ? 3 : 1);
            const ReportDataSet& header = set(r, rka ? 1 : 3);
            EXPECT_FALSE(rows.rows.empty());
            // Whatever a sheet spreads over time adds up to its amounts (a month sheet has one month's only).
            if (c.params != PrintParamRule::BudgetMonth) {
                const Money total = sum(rows, "jumlah");
                EXPECT_GT(total, Money());
                // Quarters, tranches and spend columns are three separate splits, and each must
                // add back to jumlah.
                EXPECT_EQ(sum(rows, "triwulan1") + sum(rows, "triwulan2") + sum(rows, "triwulan3") +
                              sum(rows, "triwulan4"),
                          total);
                EXPECT_EQ(sum(rows, "tahap1") + sum(rows, "tahap2") + sum(rows, "tahap3"), total);
                EXPECT_EQ(sum(rows, "belanja1") + sum(rows, "belanja2") + sum(rows, "belanja3"), total);
            }
            // Exactly one header row, carrying the fixture school's name.
            ASSERT_EQ(header.rows.size(), 1u);
            EXPECT_EQ(text(header, 0, "nama_sekolah"), QStringLiteral("SD Negeri 1 Contoh"));
            ReportDocument doc;
            // Layout must finish without throwing and give at least one page.
            EXPECT_NO_THROW(doc = r.report->layout());
            EXPECT_GE(doc.pageCount(), 1);
        }
    }
    // 2019: 2 details, 3 + 3 unit sheets, 4 quarter/tranche sheets; 2020 adds the two tranche unit sheets;
    // later years the two month sheets.
    EXPECT_EQ(checked, 12 + 14 + 7 * 16);
}

TEST_F(PlanPrintTest, DetailsAddUpToThePlanPerFundSourceAndMonth)
{
    open(2023);
    const ReportRunResult r = run("actPrintRAPBS", 2023);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The base name is the resolved one for 2023.
    EXPECT_EQ(r.report->baseName, QStringLiteral("rapbs-all-2023"));
    const ReportDataSet& items = set(r, 1);
    EXPECT_EQ(items.rows.size(), 3u); // the deleted item stays out
    // 775,000 = 175,000 (I1) + 500,000 (I2) + 100,000 (I3); b3 = I1's 50,000 + I3's 70,000 in
    // month 83; b12 and triwulan2 are I2's 200,000 in month 92 and 300,000 in month 84; rop_1 and
    // rbm_1 split source 1 into I1 and I2, and rop_3 is I3.
    const struct
    {
        const char* column;
        qint64 total;
    } cases[] = {
        {"jumlah", 775000},      {"b3", 120000},        {"b12", 200000}, {"rop_1", 175000},
        {"rbm_1", 500000},       {"rop_3", 100000},     {"rbm_3", 0},    {"pusat_blok1", 175000},
        {"pusat_blok2", 500000}, {"kab_blok1", 100000}, {"komite", 0},   {"triwulan2", 300000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sum(items, c.column), rp(c.total)) << c.column;
    const ReportDataSet& recap = set(r, 2);
    // One recap row per fund source; the regular one totals 675,000.
    ASSERT_EQ(recap.rows.size(), 2u);
    EXPECT_EQ(text(recap, 0, "sumber_dana"), QStringLiteral("BOS Reguler"));
    EXPECT_EQ(moneyValue(recap.rows[0][static_cast<size_t>(recap.columnIndex("jumlah"))]), rp(675000));
    EXPECT_EQ(text(set(r, 3), 0, "sumber_dana"), QStringLiteral("BOS Reguler, BOS Daerah"));

    // One budget's month: the items planned in March with March's amount.
    const ReportRunResult month = run("actPrintKKBulan", 2023);
    ASSERT_TRUE(month.ok()) << month.message.toStdString();
    ASSERT_EQ(set(month, 1).rows.size(), 1u);
    EXPECT_EQ(text(set(month, 1), 0, "uraian"), QStringLiteral("I1"));
    EXPECT_EQ(sum(set(month, 1), "jumlah"), rp(50000));
    EXPECT_EQ(sum(set(month, 2), "jumlah"), rp(50000));
    EXPECT_EQ(text(set(month, 3), 0, "periode"), QStringLiteral("Maret"));
}

TEST_F(PlanPrintTest, TranchesFollowTheYearAndUnitSheetsSplitByBlock)
{
    // Each year's expected tranche split of the regular 675,000: 2022 gives 150,000 / 325,000 /
    // 200,000, the other years 450,000 / 225,000 / 0.
    const struct
    {
        int year;
        qint64 tahap1, tahap2, tahap3;
    } years[] = {{2026, 450000, 225000, 0},
                 {2027, 450000, 225000, 0},
                 {2022, 150000, 325000, 200000},
                 {2023, 450000, 225000, 0}}; // the last stays open for the unit sheets below
    for (const auto& y : years) {
        SCOPED_TRACE(y.year);
        open(y.year);
        const ReportRunResult r = run("actPrintKertasKerjaTahap", y.year);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(sum(set(r, 1), "tahap1"), rp(y.tahap1));
        EXPECT_EQ(sum(set(r, 1), "tahap2"), rp(y.tahap2));
        EXPECT_EQ(sum(set(r, 1), "tahap3"), rp(y.tahap3));
        // jumlah is 675,000 in every year, so the regional 100,000 is not part of this sheet.
        EXPECT_EQ(sum(set(r, 1), "jumlah"), rp(675000));
    }

    const ReportRunResult unit = run("actPrintDPA", 2023);
    ASSERT_TRUE(unit.ok()) << unit.message.toStdString();
    const ReportDataSet& activities = set(unit, 3);
    ASSERT_EQ(activities.rows.size(), 2u);
    EXPECT_EQ(text(activities, 0, "kode"), QStringLiteral("97.01.01."));
    EXPECT_EQ(text(activities, 0, "kode_grup"), QStringLiteral("97."));
    // I1's 175,000 lands in belanja1 and I2's 500,000 in belanja2.
    EXPECT_EQ(sum(activities, "belanja1"), rp(175000));
    EXPECT_EQ(sum(activities, "belanja2"), rp(500000));
    EXPECT_EQ(sum(activities, "belanja3"), rp(0));
    // pagu is the budget's 700,000, not the 675,000 that is planned.
    EXPECT_EQ(moneyValue(set(unit, 2).rows.at(0).at(static_cast<size_t>(set(unit, 2).columnIndex("pagu")))),
              rp(700000));
    EXPECT_EQ(text(set(unit, 1), 0, "tanggal"), QStringLiteral("2023-01-20")); // signed on the approval day
    // The RKA sheet is dated on the submission day instead.
    EXPECT_EQ(text(set(run("actPrintRKA", 2023), 1), 0, "tanggal"), QStringLiteral("2023-01-10"));

    const ReportRunResult accounts = run("actPrintRKA2", 2023);
    ASSERT_TRUE(accounts.ok()) << accounts.message.toStdString();
    QStringList groups;
    for (size_t i = 0; i < set(accounts, 3).rows.size(); ++i)
        groups << text(set(accounts, 3), i, "kode_grup") + QLatin1Char(' ') + text(set(accounts, 3), i, "kode");
    // The group code is the first three segments of the account code.
    EXPECT_EQ(groups, QStringList({"5.1.02 5.1.02.99.01", "5.2.02 5.2.02.99.01"}));
}

TEST_F(PlanPrintTest, OlderUnitSheetsReadOnlyTheChosenSchoolsBudget)
{
    open(2019);
    const ReportRunResult own = run("actPrintRKA21", 2019);
    ASSERT_TRUE(own.ok()) << own.message.toStdString();
    EXPECT_EQ(own.report->baseName, QStringLiteral("rka-unitkerja-2-2-1"));
    // 2019 sheets read the quarter amounts: triwulan1 is I1's merged 150,000.
    EXPECT_EQ(sum(set(own, 3), "jumlah"), rp(675000));
    EXPECT_EQ(sum(set(own, 3), "triwulan1"), rp(150000));
    // Another school id gives no rows, though the run itself succeeds.
    const ReportRunResult other = run("actPrintRKA21", 2019, QStringLiteral("SekolahLainAAAAAAAAAAA"));
    ASSERT_TRUE(other.ok()) << other.message.toStdString();
    EXPECT_TRUE(set(other, 3).rows.empty());
}

// The laid-out pages of the 2023 tranche sheet against the saved dump; TOLIP_UPDATE_GOLDEN=1 writes it anew.
TEST_F(PlanPrintTest, TrancheSheetLaysOutAsSaved)
{
    open(2023);
    const ReportRunResult r = run("actPrintDUMATahap", 2023);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString actual = pagesAsText(r.report->layout());
    const QString path = QStringLiteral(TOLIP_REPORTS_TEST_DIR "/golden/plan-tahap-golden.txt");
    // With the variable set the dump is rewritten and the test skipped, so it is never compared
    // with what it just wrote.
    if (qEnvironmentVariable("TOLIP_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        GTEST_SKIP() << "golden file written: " << path.toStdString();
    }
    QFile in(path);
    // A missing dump fails with a hint on how to create it.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString() << " is missing; run with TOLIP_UPDATE_GOLDEN=1";
    EXPECT_EQ(QString::fromUtf8(in.readAll()), actual);
}

} // namespace
