/*
 * Checks the printed cash books of one month against a ledger built for two budgets. SetUp opens a
 * fresh 2023 year file on dm.Con1 and adds the two budgets, their month activations and the ledger
 * rows through month() and row(). print() runs CashBookPrint for both budgets and period 83 under
 * the install dir, and set() and cell() read data sets and values out of the result. books() reads
 * the same month through LedgerBookReader, so each book's closing balance is checked against a
 * second, separate computation. The first test calls fillReportTable directly to inspect the
 * rpt_bku table itself.
 */
#include "Builders.h"
#include "MoneyTestSupport.h"
#include "ReportTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/LedgerBooks.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "reports/CashBookPrint.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPainter.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// March 2023 of two budgets (a regular one and a regional one) with openings, transfers, payments with their
// taxes and bank interest; rows that must stay out of the print: a deleted one and one of April.
class CashBookPrintTest : public TolipTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, before scratch() or the database are used below.
        TolipTest::SetUp();
        // Every insert and print in this fixture goes to this connection, since db is a reference
        // to dm.Con1.
        dm.openCon1(makeSchoolYearFile(scratch(QStringLiteral("y")), 2023));
        // Both budgets are approved and active with the same submission and approval days; only
        // the id and the source number differ.
        BudgetRow()
            .id("REG")
            .source(1)
            .approve()
            .active()
            .submittedOn("2023-01-02")
            .approvedOn("2023-01-05")
            .insert(db);
        BudgetRow()
            .id("DAERAH")
            .source(3)
            .approve()
            .active()
            .submittedOn("2023-01-02")
            .approvedOn("2023-01-05")
            .insert(db);
        // Each budget gets an activation row for period 83, the same period id that print() and
        // fillReportTable are given.
        month("REG");
        month("DAERAH");
        const QString bank = QStringLiteral("Saldo Kas Bank Bulan Februari 2023");
        const QString cash = QStringLiteral("Saldo Kas Tunai Bulan Februari 2023");
        // The regular openings are created at 07:00 and the regional ones at 06:00; the fill test
        // expects the combined opening rows to keep the earlier time, 06:00.
        row("R-O8", "REG", 8, 1000000, "2023-03-01", "2023-03-01 07:00:00", bank);
        row("R-O9", "REG", 9, 200000, "2023-03-01", "2023-03-01 07:00:00", cash);
        // Code 28 carries the bank text too, and the fill test expects its amount inside the
        // single code-8 row: 1,000,000 + 300,000 + 50,000 = 1,350,000.
        row("R-O28", "REG", 28, 50000, "2023-03-01", "2023-03-01 07:00:00", bank);
        row("D-O8", "DAERAH", 8, 300000, "2023-03-01", "2023-03-01 06:00:00", bank);
        // A zero opening is still inserted; the combined code-9 row stays at the regular 200,000.
        row("D-O9", "DAERAH", 9, 0, "2023-03-01", "2023-03-01 06:00:00", cash);
        // Twelve movements follow, from R-2 to D-15a; the fill test counts exactly these next to
        // the four combined rows.
        row("R-2", "REG", 2, 5000000, "2023-03-02", "2023-03-02 09:00:00", "Terima dana BOSP tahap 1");
        row("R-3", "REG", 3, 1000000, "2023-03-03", "2023-03-03 09:00:00", "Tarik tunai");
        row("D-2", "DAERAH", 2, 2000000, "2023-03-04", "2023-03-04 09:00:00", "Terima dana BOS Daerah");
        // Tax rows carry their payment's plan line and booking time, not its voucher number (as the spending
        // entry writes them); one of each payment's taxes is withheld and not yet paid over.
        row("R-4", "REG", 4, 400000, "2023-03-05", "2023-03-05 10:00:00", "Beli kertas", "BNU01", nullptr, "L1");
        row("R-4a", "REG", 10, 40000, "2023-03-05", "2023-03-05 10:00:00", "Terima PPh 23 kertas", nullptr, "R-4",
            "L1");
        // This payment's PPh 23 is both received (R-4a) and paid over here, while its PPN in R-4c
        // is only received.
        row("R-4b", "REG", 11, 40000, "2023-03-05", "2023-03-05 10:00:00", "Setor PPh 23 kertas", nullptr, "R-4", "L1");
        row("R-4c", "REG", 10, 4000, "2023-03-05", "2023-03-05 10:00:00", "Terima PPN kertas", nullptr, "R-4", "L1");
        row("R-15", "REG", 15, 700000, "2023-03-06", "2023-03-06 10:00:00", "Bayar listrik", "BPU01", nullptr, "L2");
        row("R-15a", "REG", 10, 70000, "2023-03-06", "2023-03-06 10:00:00", "Terima PPN listrik", nullptr, "R-15",
            "L2");
        row("R-15b", "REG", 11, 70000, "2023-03-06", "2023-03-06 10:00:00", "Setor PPN listrik", nullptr, "R-15", "L2");
        // The regional payment's tax in D-15a is received with no code-11 row paying it over.
        row("D-15", "DAERAH", 15, 500000, "2023-03-10", "2023-03-10 10:00:00", "Bayar buku", "BPU02", nullptr, "L3");
        row("D-15a", "DAERAH", 10, 50000, "2023-03-10", "2023-03-10 10:00:00", "Terima PPh 22 buku", nullptr, "D-15",
            "L3");
        // The interest rows of both budgets are expected as one row: 10,000 + 3,000 = 13,000 with
        // the later creation time, 20:00; the tax on interest exists in the regular budget only.
        row("R-6", "REG", 6, 10000, "2023-03-31", "2023-03-31 20:00:00", "Bunga Bank");
        row("R-7", "REG", 7, 2000, "2023-03-31", "2023-03-31 20:00:00", "Pajak Bunga Bank");
        row("D-6", "DAERAH", 6, 3000, "2023-03-31", "2023-03-31 19:00:00", "Bunga Bank");
        // A deleted March row; neither it nor the April row below may reach rpt_bku or any book.
        LedgerRow()
            .id("R-X")
            .code(2)
            .budget("REG")
            .date("2023-03-07")
            .amount(rp(999))
            .uraian("salah")
            .deleted()
            .insert(db);
        // Dated after 2023-03-31, the finish date that month() gives the period.
        LedgerRow().id("R-APR").code(2).budget("REG").date("2023-04-01").amount(rp(777)).uraian("April").insert(db);
    }

    // Leaves the closing bank and cash balances unset; the draft test fills them in later to
    // remove the watermark.
    void month(const char* budget)
    {
        Statement st(db, QStringLiteral("insert into aktivasi_bku (id_anggaran, id_periode, tanggal_aktivasi, "
                                        "tanggal_finish, soft_delete, create_date, last_update, updater_id) values "
                                        "(?1, 83, '2023-03-01', '2023-03-31', 0, '2023-03-01', '2023-03-01', 'u')"));
        st.bind(1, budget).execute();
    }

    // Voucher, parent and plan line are set only when given, so opening, transfer and interest
    // rows carry none of them.
    void row(const char* id, const char* budget, int code, qint64 amount, const char* date, const char* created,
             const QString& uraian, const char* bukti = nullptr, const char* parent = nullptr,
             const char* line = nullptr)
    {
        LedgerRow r;
        r.id(QString::fromLatin1(id)).code(code).budget(QString::fromLatin1(budget)).date(QString::fromLatin1(date));
        r.created(QString::fromLatin1(created)).amount(rp(amount)).uraian(uraian);
        if (bukti)
            r.receipt(QString::fromLatin1(bukti));
        if (parent)
            r.parent(QString::fromLatin1(parent));
        if (line)
            r.itemMonth(QString::fromLatin1(line));
        r.insert(db);
    }

    // The program's own books of the month, both budgets together.
    LedgerBooks books()
    {
        LedgerBooks sum;
        for (const char* b : {"REG", "DAERAH"}) {
            // Each budget is read on its own for March 2023 and then added to the sum.
            const LedgerBooks one = LedgerBookReader(db).read(QString::fromLatin1(b), 2023, 3, false);
            sum.saldoTotal += one.saldoTotal;
            sum.saldoTunai += one.saldoTunai;
            sum.saldoBank += one.saldoBank;
            sum.saldoPajak += one.saldoPajak;
        }
        return sum;
    }

    // Each call builds a new CashBookPrint and prints both budgets for period 83; kind is the
    // book's display name as listed in the book tests.
    ReportRunResult print(const char* kind)
    {
        return CashBookPrint(db, 2023, installDir()).run(budgets, 83, QString::fromUtf8(kind));
    }

    // Data sets are named frxDsReport1, 2, 3 and so on; these tests read the book rows from set 2
    // and the closing header from set 3.
    static const ReportDataSet& set(const ReportRunResult& r, int n)
    {
        return *r.report->data.dataSet(QStringLiteral("frxDsReport%1").arg(n));
    }
    // Finds the column index by name, then reads the row with at(), which throws on a row past the
    // end.
    static ReportValue cell(const ReportDataSet& s, size_t row, const char* column)
    {
        return s.rows.at(row).at(static_cast<size_t>(s.columnIndex(QString::fromLatin1(column))));
    }

    TDM dm;
    // Declared after dm, so it is bound to dm.Con1 only after dm is constructed.
    Database& db = dm.Con1;
    QStringList budgets{QStringLiteral("REG"), QStringLiteral("DAERAH")};
};

TEST_F(CashBookPrintTest, OpeningsAndInterestAreOneRowPerCodeAndTextOverTheBudgets)
{
    // Fills rpt_bku without running a layout, so the table's rows can be read back directly.
    CashBookPrint(db, 2023, installDir()).fillReportTable(budgets, 83);
    // The last column is 1 when the row has no account code, as all four combined rows are
    // expected to have.
    Statement st(db, QStringLiteral("select id_ref_bku, uraian, saldo, id_anggaran, tanggal_transaksi, create_date, "
                                    "kode_rekening is null from rpt_bku where id_ref_bku in (6,7,8,9) "
                                    "order by id_ref_bku"));
    QStringList got;
    while (st.step())
        got << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(st.integer(0))
                   .arg(st.text(1), st.money(2).toPlainText(), st.text(3), st.text(4), st.text(5))
                   .arg(st.integer(6));
    EXPECT_EQ(got, QStringList({
                       "6|Bunga Bank|13000|REG|2023-03-31|2023-03-31 20:00:00|1", // latest creation
                       "7|Pajak Bunga Bank|2000|REG|2023-03-31|2023-03-31 20:00:00|1",
                       "8|Saldo Kas Bank Bulan Februari 2023|1350000|REG|2023-03-01|2023-03-01 06:00:00|1",
                       "9|Saldo Kas Tunai Bulan Februari 2023|200000|REG|2023-03-01|2023-03-01 06:00:00|1",
                   }));
    // sum() over the comparison counts the rows that still carry the deleted row's or the April
    // row's text.
    Statement all(db, QStringLiteral("select count(*), sum(uraian in ('salah', 'April')) from rpt_bku"));
    ASSERT_TRUE(all.step());
    EXPECT_EQ(all.integer(0), 4 + 12); // four combined rows, twelve movements
    EXPECT_EQ(all.integer(1), 0);

    // A second print starts from an empty table.
    CashBookPrint(db, 2023, installDir()).fillReportTable({QStringLiteral("DAERAH")}, 83);
    // No regular rows remain after printing only the regional budget, so the table is emptied
    // before each fill.
    Statement again(db, QStringLiteral("select count(*) from rpt_bku where id_anggaran = 'REG'"));
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.integer(0), 0);
}

TEST_F(CashBookPrintTest, BooksListTheRowsInLedgerOrderAndEndOnTheLedgersBalances)
{
    // The ledger reader's own balances are the expected values for all four books.
    const LedgerBooks expected = books();
    // Checked by hand once: both routines must agree with these.
    EXPECT_EQ(expected.saldoTotal, rp(6015000));
    EXPECT_EQ(expected.saldoTunai, rp(804000));
    // The tax balance is the 164,000 of code-10 rows (40,000 + 4,000 + 70,000 + 50,000) less the
    // 110,000 of code-11 rows (40,000 + 70,000).
    EXPECT_EQ(expected.saldoPajak, rp(54000));
    // Each book kind with the balance its last row must reach and the header column that repeats
    // that balance.
    const struct
    {
        const char* kind;
        Money balance;
        const char* closingColumn;
    } kinds[] = {
        {"Buku Kas Umum", expected.saldoTotal, "saldo_umum"},
        {"Buku Kas Pembantu Tunai", expected.saldoTunai, "sisa_tunai"},
        {"Buku Kas Pembantu Bank", expected.saldoBank, "sisa_bank"},
        {"Buku Pembantu Pajak", expected.saldoPajak, "saldo_pajak"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const ReportRunResult r = print(k.kind);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const ReportDataSet& rows = set(r, 2);
        ASSERT_FALSE(rows.rows.empty());
        // std::get throws if the cell is not a Money, so a balance stored in another type fails
        // here too.
        EXPECT_EQ(std::get<Money>(cell(rows, rows.rows.size() - 1, "balance")), k.balance);
        EXPECT_EQ(moneyValue(cell(set(r, 3), 0, k.closingColumn)), k.balance);
    }
    // The general book's header also carries the cash balance, next to its own total.
    EXPECT_EQ(moneyValue(cell(set(print("Buku Kas Umum"), 3), 0, "sisa_tunai")), expected.saldoTunai);

    const ReportRunResult umum = print("Buku Kas Umum");
    QStringList order;
    for (size_t i = 0; i < set(umum, 2).rows.size(); ++i)
        order << reportValueText(cell(set(umum, 2), i, "uraian"));
    // Within a payment the received taxes come before the one paid over, so R-4c prints before
    // R-4b although both share a booking time and R-4b was inserted first.
    EXPECT_EQ(order, QStringList({"Saldo Kas Bank Bulan Februari 2023", "Saldo Kas Tunai Bulan Februari 2023",
                                  "Terima dana BOSP tahap 1", "Tarik tunai", "Terima dana BOS Daerah", "Beli kertas",
                                  "Terima PPh 23 kertas", "Terima PPN kertas", "Setor PPh 23 kertas", "Bayar listrik",
                                  "Terima PPN listrik", "Setor PPN listrik", "Bayar buku", "Terima PPh 22 buku",
                                  "Bunga Bank", "Pajak Bunga Bank"}));
    // Dates print as day-month-year with dashes.
    EXPECT_EQ(reportValueText(cell(set(umum, 2), 0, "tanggal")), QStringLiteral("01-03-2023"));
    EXPECT_EQ(umum.report->title, QStringLiteral("Cetak Buku Kas Umum"));
    // The base name carries the budget year given to CashBookPrint.
    EXPECT_EQ(umum.report->baseName, QStringLiteral("bku-2023"));
}

TEST_F(CashBookPrintTest, DraftUntilEveryChosenBudgetHasClosedTheMonth)
{
    // Neither activation has closing balances yet.
    EXPECT_EQ(print("Buku Kas Umum").report->watermark, QStringLiteral("Draft"));
    db.exec(
        QStringLiteral("update aktivasi_bku set saldo_akhir_bank = 1, saldo_akhir_tunai = 1 where id_anggaran='REG'"));
    // Only the regular budget is closed, so the print is still a draft while the regional one
    // stays open.
    EXPECT_EQ(print("Buku Kas Umum").report->watermark, QStringLiteral("Draft"));
    db.exec(QStringLiteral("update aktivasi_bku set saldo_akhir_bank = 1, saldo_akhir_tunai = 1"));
    // With both activations closed the watermark is empty.
    EXPECT_EQ(print("Buku Kas Umum").report->watermark, QString());
}

TEST_F(CashBookPrintTest, NamesTitlesAndErrors)
{
    // The 2019 general book has no year in its base name while the later cases add it; the tax
    // book's title also carries K6.
    const struct
    {
        const char* kind;
        int year;
        const char* baseName;
        const char* title;
    } cases[] = {
        {"Buku Kas Umum", 2019, "bku", "Cetak Buku Kas Umum"},
        {"Buku Kas Pembantu Tunai", 2020, "bku-tunai-2020", "Cetak Buku Kas Pembantu Tunai"},
        {"Buku Kas Pembantu Bank", 2023, "bku-bank-2023", "Cetak Buku Kas Pembantu Bank"},
        {"Buku Pembantu Pajak", 2023, "bku-pajak-2023", "Cetak Buku Pembantu Pajak (K6)"},
    };
    for (const auto& c : cases) {
        // Kinds are looked up by display name; a null result fails that case.
        const CashBookKind* kind = findCashBookKind(QString::fromUtf8(c.kind));
        ASSERT_TRUE(kind) << c.kind;
        EXPECT_EQ(CashBookPrint::baseName(*kind, c.year), QString::fromLatin1(c.baseName));
        EXPECT_EQ(kind->title, QString::fromUtf8(c.title));
    }

    // The empty scratch directory holds no report or query file, so the run stops with the
    // missing-file message.
    const ReportRunResult missing = CashBookPrint(db, 2023, scratch(QStringLiteral("kosong"))).run(budgets, 83, "bku");
    EXPECT_EQ(missing.message, QStringLiteral("File laporan atau query tidak ditemukan, silahkan hubungi "
                                              "Administrator ... !!!"));
    // An unknown kind fails with a message that ends in the administrator hint.
    const ReportRunResult unknown = print("Buku Besar");
    EXPECT_FALSE(unknown.ok());
    EXPECT_TRUE(unknown.message.endsWith(QStringLiteral("\n\nSilahkan hubungi Administrator ... !!!")));
}

TEST_F(CashBookPrintTest, PdfShowsTheSchoolTheMonthAndTheClosingBalance)
{
    const ReportRunResult r = print("Buku Kas Umum");
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Laid out once and used both for the PDF and, when pdftotext is absent, as the text source.
    const ReportDocument doc = r.report->layout();
    const QString pdf = scratch(QStringLiteral("out")) + QStringLiteral("bku.pdf");
    exportPdf(doc, pdf);

    QString text;
    // pdftotext is optional: without it the text is joined from the laid-out items, so the checks
    // still run.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Waits up to 30 seconds for the tool to finish.
        ASSERT_TRUE(p.waitForFinished(30000));
        text = QString::fromUtf8(p.readAllStandardOutput());
    } else {
        for (const ReportPage& page : doc.pages)
            for (const ReportItem& item : page.items)
                text += item.lines.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    EXPECT_TRUE(text.contains(QStringLiteral("BUKU KAS UMUM"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SD Negeri 1 Contoh")));
    EXPECT_TRUE(text.contains(QStringLiteral("20301234")));
    EXPECT_TRUE(text.contains(QStringLiteral("BULAN Maret TAHUN ANGGARAN 2023")));
    EXPECT_TRUE(text.contains(QStringLiteral("31 Maret 2023")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kepala Sekolah")));
    // The closing balance as the ledger routines have it.
    const QString closing = books().saldoTotal.toDisplay();
    EXPECT_TRUE(text.contains(QStringLiteral("Saldo Buku Kas Umum")));
    // The closing total must occur at least twice in the text, not just once.
    EXPECT_GE(text.count(closing), 2) << closing.toStdString() << "\n" << text.toStdString();
}

} // namespace
