/*
 * Runs the print commands' reports through ReportRunner against one 2023 year file and checks the
 * datasets each report yields and, for one statement, its laid-out text. SetUp fills the file
 * through the builders and the item and row helpers. print and printByName build requests the way
 * the print dialog and the grant statement do. set, cell, sum and texts then read frxDsReport1 to
 * 3 of the result. Most expected totals are derived from this one fixture, so changing a row in
 * SetUp moves numbers in several tests and in the saved dump.
 */
#include "Builders.h"
#include "MoneyTestSupport.h"
#include "ReportTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "reports/PrintCommands.h"
#include "reports/ReportRunner.h"
#include "reports/engine/ReportDocument.h"

#include <QFile>
#include <QFileInfo>

namespace {

// One budget of 2023 with three plan lines (consumables in January, capital goods in February, services in
// July), a grant transfer, bank interest and its tax, the three payments (the first with a shop's note), the
// opening balance of July, and rows that must stay out: a deleted payment and another budget's payment.
class CashReportsTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(scratch(QStringLiteral("y")), 2023));
        // REG is the only budget marked active; LAIN is approved but not active, which the 2022
        // realisation check below relies on.
        BudgetRow()
            .id("REG")
            .source(1)
            .approve()
            .active()
            .submittedOn("2023-01-02")
            .approvedOn("2023-01-05")
            .insert(db);
        BudgetRow().id("LAIN").source(3).approve().submittedOn("2023-01-02").insert(db);
        // The plan of REG is I1 1000000 + I2 2000000 + I3 500000 = 3500000, the anggaran several
        // tests expect; I4 belongs to LAIN and must never add to it.
        item("I1", "REG", "Gbn2m3fYerFj3YDxT_Rntg", "5.1.02.01.01.0001", 1000000, "L1", 81);
        item("I2", "REG", "ZO_yaShR3uaRunAmvRNc9g", "5.2.02.05.01.0004", 2000000, "L2", 82);
        item("I3", "REG", "ZF0Q41XH2BHQNhk5PUiH1g", "5.1.02.02.01.0003", 500000, "L3", 87);
        item("I4", "LAIN", "Gbn2m3fYerFj3YDxT_Rntg", "5.1.02.01.01.0001", 70000, "L4", 81);
        // Worked first half: receipts are the transfer 3000000 plus interest 5000 = 3005000,
        // spending is 400000 + 900000 + the interest tax 1000 = 1301000, leaving 1704000, the
        // amount K-8 carries into July.
        row("K-2", "REG", 2, 3000000, "2023-01-10", "Terima dana BOSP tahap 1");
        row("K-4", "REG", 4, 400000, "2023-01-15", "Beli semen", "5.1.02.01.01.0001", "L1", "BPU01", "N1");
        row("K-6", "REG", 6, 5000, "2023-01-31", "Bunga Bank");
        row("K-7", "REG", 7, 1000, "2023-01-31", "Pajak Bunga Bank");
        row("K-15", "REG", 15, 900000, "2023-02-10", "Beli proyektor", "5.2.02.05.01.0004", "L2", "BNU01");
        row("K-8", "REG", 8, 1704000, "2023-07-01", "Saldo Kas Bank Bulan Juni 2023");
        row("K-15b", "REG", 15, 250000, "2023-07-05", "Honor narasumber", "5.1.02.02.01.0003", "L3", "BNU02");
        // K-L is LAIN's and K-X is soft-deleted; both must stay out of every REG report, which the
        // goods and statement totals check.
        row("K-L", "LAIN", 4, 70000, "2023-01-20", "Beli semen daerah", "5.1.02.01.01.0001", "L4", "BPU09");
        LedgerRow()
            .id("K-X")
            .code(4)
            .budget("REG")
            .date("2023-01-16")
            .amount(rp(999))
            .uraian("salah")
            .deleted()
            .insert(db);
        // The note shares no_bukti BPU01 with K-4, and K-4 points to it as N1; the BHP report must
        // show its shop and note number.
        Statement nota(db, QStringLiteral("insert into kas_umum_nota (id_kas_nota, no_bukti, tanggal_nota, no_nota, "
                                          "nama_toko, total, kode_rekening, soft_delete) values ('N1', 'BPU01', "
                                          "'2023-01-15', 'NT-7', 'Toko Maju', 400000, '5.1.02.01.01.0001', 0)"));
        nota.execute();
    }

    // Adds one plan item and one month row, both at the full total, with uraian "Barang " plus the
    // id.
    void item(const char* id, const char* budget, const char* activity, const char* account, qint64 total,
              const char* line, int month)
    {
        ItemRow()
            .id(QString::fromLatin1(id))
            .budget(QString::fromLatin1(budget))
            .activity(QString::fromLatin1(activity))
            .account(QString::fromLatin1(account))
            .uraian(QStringLiteral("Barang ") + QString::fromLatin1(id))
            .unit(QStringLiteral("Paket"))
            .unitPrice(rp(total))
            .total(rp(total))
            .insert(db);
        ItemMonthRow()
            .id(QString::fromLatin1(line))
            .item(QString::fromLatin1(id))
            .period(month)
            .unit(QStringLiteral("Paket"))
            .unitPrice(rp(total))
            .total(rp(total))
            .insert(db);
    }

    // Optional links are set only when given, so the transfer, interest, tax and balance rows
    // carry no account, item month, receipt or note.
    void row(const char* id, const char* budget, int code, qint64 value, const char* date, const char* uraian,
             const char* account = nullptr, const char* line = nullptr, const char* bukti = nullptr,
             const char* note = nullptr)
    {
        LedgerRow r;
        r.id(QString::fromLatin1(id)).code(code).budget(QString::fromLatin1(budget)).date(QString::fromLatin1(date));
        r.amount(rp(value)).uraian(QString::fromLatin1(uraian));
        if (account)
            r.account(QString::fromLatin1(account));
        if (line)
            r.itemMonth(QString::fromLatin1(line));
        if (bukti)
            r.receipt(QString::fromLatin1(bukti));
        if (note)
            r.note(QString::fromLatin1(note));
        r.insert(db);
    }

    // A print command of 2023 as its dialog runs it.
    ReportRunResult print(const char* command, int period, int year = 2023)
    {
        // The command is looked up for the given year, since the report a command names differs
        // between years.
        const std::optional<PrintCommand> c = printCommand(QString::fromLatin1(command), year);
        EXPECT_TRUE(c.has_value()) << command;
        PrintChoice choice;
        // The budget is fixed to REG, so LAIN's rows never count here; the period goes in as text.
        choice.idAnggaran = QStringLiteral("REG");
        choice.idPeriode = QString::number(period);
        return ReportRunner(db, installDir()).run(printRequest(*c, choice, year));
    }

    // A report by its file name with the budget only, as the grant statement is run.
    ReportRunResult printByName(const QString& baseName)
    {
        ReportRequest r;
        r.baseName = baseName;
        r.year = 2023;
        // Each query of the request gets only :id_anggaran = REG, with skipMissing set on it.
        for (ReportQuery& q : r.queries) {
            q.params = {ReportParam::named(QStringLiteral(":id_anggaran"), QStringLiteral("REG"))};
            q.skipMissing = true;
        }
        return ReportRunner(db, installDir()).run(r);
    }

    // As the tests read them, dataset 1 holds header fields such as periode, 2 the detail rows and
    // 3 a single row of totals.
    static const ReportDataSet& set(const ReportRunResult& r, int n)
    {
        return *r.report->data.dataSet(QStringLiteral("frxDsReport%1").arg(n));
    }
    static ReportValue cell(const ReportDataSet& s, size_t row, const char* column)
    {
        // The column is found by name through columnIndex; at() throws on a row past the end.
        return s.rows.at(row).at(static_cast<size_t>(s.columnIndex(QString::fromLatin1(column))));
    }
    // Each cell goes through moneyValue, so Money, double and int64 cells all add up; any other
    // kind adds the raw -1 that moneyValue returns, which shows as a wrong total.
    static Money sum(const ReportDataSet& s, const char* column)
    {
        Money total;
        for (size_t i = 0; i < s.rows.size(); ++i)
            total += moneyValue(cell(s, i, column));
        return total;
    }
    static QStringList texts(const ReportDataSet& s, const char* column)
    {
        QStringList list;
        for (size_t i = 0; i < s.rows.size(); ++i)
            list << reportValueText(cell(s, i, column));
        return list;
    }

    TDM dm;
    Database& db = dm.Con1;
};

// Every report name the commands ask for in every year is installed with its three queries, parses, runs against
// the school and lays out.
TEST_F(CashReportsTest, EveryInstalledNameOfEveryYearRunsAndLaysOut)
{
    // Six commands over the years 2019 to 2026 make 48 runs; each must resolve, run without error
    // and lay out at least one page.
    const struct
    {
        const char* command;
        int period;
    } commands[] = {
        {"actPrintBHP", 81},  {"actPrintBHM", 82},      {"actPrintRincianObject", 81},
        {"actPrintSPTJM", 1}, {"actPrintRealisasi", 2}, {"actPrintBKUK7a", 11},
    };
    QStringList seen;
    for (int year = 2019; year <= 2026; ++year) {
        for (const auto& c : commands) {
            const std::optional<PrintCommand> command = printCommand(QString::fromLatin1(c.command), year);
            ASSERT_TRUE(command.has_value()) << c.command << " " << year;
            SCOPED_TRACE(command->baseName.toStdString());
            seen << command->baseName;
            const ReportRunResult r = print(c.command, c.period, year);
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_GE(r.report->layout().pageCount(), 1);
        }
    }
    // The grant statement has no command, so its names are run directly; each must fit on exactly
    // one page.
    for (const QString& suffix :
         {QString(), QStringLiteral("-2020"), QStringLiteral("-2023"), QStringLiteral("-2026")}) {
        const ReportRunResult r = printByName(QStringLiteral("sptmh") + suffix);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(r.report->layout().pageCount(), 1);
    }
    // The names the years switch over at.
    for (const char* name : {"bhp", "bhp-2021", "bhm-2026", "rincian-object", "sptjm", "sptjm-2022", "sptjm-2023",
                             "realisasi", "realisasi-2021", "realisasi-2024", "rpd-k7-a", "rpd-k7-2020"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(name))) << name;
}

TEST_F(CashReportsTest, GoodsListOnlyTheirAccountsInThePeriod)
{
    const struct
    {
        const char* command;
        int period;
        QStringList uraian;
        qint64 total;
    } cases[] = {
        {"actPrintBHP", 81, {"Beli semen"}, 400000},     // the deleted row and the other budget stay out
        {"actPrintBHP", 82, {}, 0},                      // February bought capital goods only
        {"actPrintBHM", 82, {"Beli proyektor"}, 900000}, //
        {"actPrintBHM", 87, {}, 0},                      // July's services are neither
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.period));
        const ReportRunResult r = print(c.command, c.period);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(texts(set(r, 2), "uraian"), c.uraian);
        // Row 0 of dataset 3 holds the period's total of the listed rows, 400000 for January's
        // consumables.
        EXPECT_EQ(moneyValue(cell(set(r, 3), 0, "jumlah")), rp(c.total));
    }
    const ReportRunResult bhp = print("actPrintBHP", 81);
    // The shop and note number reach the report by joining the note N1 through K-4.
    EXPECT_EQ(reportValueText(cell(set(bhp, 2), 0, "nama_toko")), QStringLiteral("Toko Maju"));
    EXPECT_EQ(reportValueText(cell(set(bhp, 2), 0, "no_nota")), QStringLiteral("NT-7"));
    // Period 81 heads the report as Januari and ends on 2023-01-31.
    EXPECT_EQ(reportValueText(cell(set(bhp, 1), 0, "periode")), QStringLiteral("Januari"));
    EXPECT_EQ(reportValueText(cell(set(bhp, 1), 0, "tanggal_selesai")), QStringLiteral("2023-01-31"));
}

// Half-years, 2023's tranches and months: the period's opening balance, receipts, spending and balance left.
TEST_F(CashReportsTest, StatementAndUseOfFundsFollowThePeriod)
{
    const struct
    {
        const char* command;
        int period;
        const char* name;
        qint64 opening, receipts, spending, closing;
    } cases[] = {
        {"actPrintSPTJM", 1, "Semester 1", 0, 3005000, 1301000, 1704000},
        {"actPrintSPTJM", 2, "Semester 2", 1704000, 0, 250000, 1454000},
        {"actPrintSPTJM", 12, "Tahap 2", 1704000, 0, 250000, 1454000},
        {"actPrintSPTJM", 82, "Februari", 0, 0, 900000, -900000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportRunResult r = print(c.command, c.period);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(reportValueText(cell(set(r, 1), 0, "periode")), QString::fromLatin1(c.name));
        const ReportDataSet& flow = set(r, 3);
        EXPECT_EQ(moneyValue(cell(flow, 0, "saldo_awal")), rp(c.opening));
        EXPECT_EQ(moneyValue(cell(flow, 0, "penerimaan")), rp(c.receipts));
        EXPECT_EQ(moneyValue(cell(flow, 0, "pengeluaran")), rp(c.spending));
        EXPECT_EQ(moneyValue(cell(flow, 0, "saldo_akhir")), rp(c.closing));
        // The kinds of spending add up to the outflow.
        EXPECT_EQ(sum(set(r, 2), "jumlah"), rp(c.spending));
    }

    // K7 of 2023's first tranche (January to June): its summary columns are typed amounts.
    const ReportRunResult k7 = print("actPrintBKUK7a", 11);
    ASSERT_TRUE(k7.ok()) << k7.message.toStdString();
    const ReportDataSet& summary = set(k7, 3);
    EXPECT_EQ(std::get<Money>(cell(summary, 0, "saldo_bos")), rp(0));
    EXPECT_EQ(std::get<Money>(cell(summary, 0, "penerimaan")), rp(3005000));
    EXPECT_EQ(std::get<Money>(cell(summary, 0, "penggunaan")), rp(1300000));
    EXPECT_EQ(sum(set(k7, 2), "penggunaan"), rp(1300000));
    EXPECT_EQ(sum(set(k7, 2), "anggaran"), rp(3500000)); // the plan's total
    EXPECT_EQ(texts(set(k7, 2), "kode"), QStringList({"02", "03"}));
}

TEST_F(CashReportsTest, RealisationSplitsThePlanIntoEarlierThisPeriodAndLeft)
{
    // Period 2 splits the 3500000 plan into 1300000 spent before, 250000 in the period and 3500000
    // - 1300000 - 250000 = 1950000 left; the accounts come in the order of I1, I2, I3.
    const ReportRunResult r = print("actPrintRealisasi", 2);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const ReportDataSet& rows = set(r, 2);
    EXPECT_EQ(sum(rows, "anggaran"), rp(3500000));
    EXPECT_EQ(moneyValue(cell(set(r, 3), 0, "anggaran")), rp(3500000));
    EXPECT_EQ(sum(rows, "realisasi_lalu"), rp(1300000));
    EXPECT_EQ(sum(rows, "realisasi"), rp(250000));
    EXPECT_EQ(moneyValue(cell(set(r, 3), 0, "realisasi")), rp(250000));
    EXPECT_EQ(sum(rows, "sisa"), rp(3500000 - 1300000 - 250000));
    EXPECT_EQ(texts(rows, "kode_rekening"),
              QStringList({"5.1.02.01.01.0001", "5.2.02.05.01.0004", "5.1.02.02.01.0003"}));

    // Before 2023 the dialog chooses no budget: every active budget counts, the inactive one does not.
    PrintChoice none;
    none.idPeriode = QStringLiteral("1");
    const ReportRunResult all =
        ReportRunner(db, installDir())
            .run(printRequest(*printCommand(QStringLiteral("actPrintRealisasi"), 2022), none, 2022));
    ASSERT_TRUE(all.ok()) << all.message.toStdString();
    EXPECT_EQ(moneyValue(cell(set(all, 3), 0, "anggaran")), rp(3500000));
    EXPECT_EQ(sum(set(all, 2), "realisasi"), rp(1300000));

    // Account objects of January: the payment under its account with the account's plan.
    const ReportRunResult objects = print("actPrintRincianObject", 81);
    ASSERT_TRUE(objects.ok()) << objects.message.toStdString();
    EXPECT_EQ(texts(set(objects, 2), "uraian"), QStringList({"Beli semen"}));
    EXPECT_EQ(moneyValue(cell(set(objects, 2), 0, "anggaran")), rp(1000000));
    EXPECT_EQ(moneyValue(cell(set(objects, 3), 0, "jumlah")), rp(400000));
}

TEST_F(CashReportsTest, GrantStatementListsTheTransfersReceived)
{
    // Only K-2 is listed, with its date as 10-01-2023; diterima 3000000 leaves out the interest,
    // and pagu is the plan total 3500000.
    const ReportRunResult r = printByName(QStringLiteral("sptmh-2023"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(texts(set(r, 2), "uraian"), QStringList({"Terima dana BOSP tahap 1"}));
    EXPECT_EQ(reportValueText(cell(set(r, 2), 0, "tanggal")), QStringLiteral("10-01-2023"));
    EXPECT_EQ(moneyValue(cell(set(r, 3), 0, "diterima")), rp(3000000));
    EXPECT_EQ(moneyValue(cell(set(r, 3), 0, "pagu")), rp(3500000));
}

// The laid-out statement against the saved dump; TOLIP_UPDATE_GOLDEN=1 writes the dump anew.
TEST_F(CashReportsTest, StatementLaysOutAsSaved)
{
    const ReportRunResult r = print("actPrintSPTJM", 1);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString actual = pagesAsText(r.report->layout());
    const QString path = QStringLiteral(TOLIP_REPORTS_TEST_DIR "/golden/sptjm-golden.txt");
    // Writing the dump skips the test, so a fresh dump is never compared with itself.
    if (qEnvironmentVariable("TOLIP_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        GTEST_SKIP() << "golden file written: " << path.toStdString();
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString() << " is missing; run with TOLIP_UPDATE_GOLDEN=1";
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    // value(i) gives an empty string past the end, so a dump with lines added or missing fails at
    // the first line that differs, counted from one.
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i)
        ASSERT_EQ(got.value(i), expected.value(i)) << "line " << i + 1;
    // Beyond the line match, the title and the closing balance 1704000, written with dot
    // separators, must appear.
    EXPECT_TRUE(actual.contains(QStringLiteral("SURAT PERNYATAAN TANGGUNG JAWAB MUTLAK")));
    EXPECT_TRUE(actual.contains(QStringLiteral("1.704.000")));
}

} // namespace
