/*
 * Checks tolip-cli's report commands against a 2023 year file whose regular budget has March open.
 * Printed reports are compared with the ledger's balance, and each PDF is read back through
 * pdftotext when the tool is installed. Other tests run a report from template and query files
 * written into home(), refuse a query that writes, and read the report list. runCli and CliBudget
 * come from the shared test support; the tests expect status 1 for a failed report and 2 for a
 * usage error.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A 2023 year file whose regular budget has March open: an opening, a receipt, a withdrawal with its
// counter-entry, and a cash payment.
class CliReportTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        // The budget is approved, yet the test expects the printout to carry a Draft watermark.
        BudgetRow()
            .id(CliBudget)
            .source(1)
            .active()
            .approve()
            .submittedOn("2023-01-02")
            .approvedOn("2023-01-05")
            .insert(db);
        // The month row is written directly with its start and finish dates and no closing
        // balances.
        Statement month(db, QStringLiteral("insert into aktivasi_bku (id_anggaran, id_periode, tanggal_aktivasi, "
                                           "tanggal_finish, soft_delete, create_date, last_update, updater_id) values "
                                           "(?1, 83, '2023-03-01', '2023-03-31', 0, '2023-03-01', '2023-03-01', 'u')"));
        month.bind(1, CliBudget).execute();
        const struct
        {
            const char* id;
            int code;
            const char* date;
            qint64 amount;
            const char* parent;
        } rows[] = {
            {"OpenAAAAAAAAAAAAAAAAAA", 8, "2023-03-01", 5000000, nullptr},
            {"ReceiveAAAAAAAAAAAAAAA", 2, "2023-03-02", 2500000, nullptr},
            {"WithdrawAAAAAAAAAAAAAA", 3, "2023-03-10", 1000000, nullptr},
            {"CounterAAAAAAAAAAAAAAA", 12, "2023-03-10", 1000000, "WithdrawAAAAAAAAAAAAAA"},
            {"PayAAAAAAAAAAAAAAAAAAA", 4, "2023-03-12", 123456, nullptr},
        };
        for (const auto& r : rows) {
            LedgerRow row;
            row.id(r.id).budget(CliBudget).code(r.code).date(r.date).amount(Money::fromRupiah(r.amount));
            // Each row is created at 08:00 on its own date and uses its id as its description.
            row.created(QStringLiteral("%1 08:00:00").arg(QLatin1String(r.date))).uraian(QLatin1String(r.id));
            if (r.parent)
                row.parent(r.parent);
            row.insert(db);
        }
    }

    // Returns an empty string when pdftotext is not on the path, and the callers then skip their
    // text checks.
    static QString pdfText(const QString& pdf)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            return QString();
        QProcess p;
        p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST_F(CliReportTest, CashBookPdfEndsOnTheLedgersBalance)
{
    int status = 0;
    const QJsonObject ledger =
        QJsonDocument::fromJson(runCli({"ledger", "show", "--budget", CliBudget, "--month", "3"}, &status)).object();
    ASSERT_EQ(status, 0);
    const QString saldo = ledger["books"].toObject()["umum"].toObject()["saldo"].toString();
    // 5,000,000 + 2,500,000 - 123,456 = 7,376,544; the withdrawal and its counter-entry leave the
    // general book's balance unchanged.
    EXPECT_EQ(saldo, QStringLiteral("7376544"));

    const QString pdf = scratch("out") + "bku.pdf";
    const QString xlsx = scratch("out") + "bku.xlsx";
    QByteArray errors;
    const QJsonObject printed = QJsonDocument::fromJson(runCli({"report", "bku", "--budgets", CliBudget, "--month", "3",
                                                                "--kind", "umum", "--pdf", pdf, "--xlsx", xlsx},
                                                               &status, &errors))
                                    .object();
    ASSERT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(printed["report"].toString(), QStringLiteral("bku-2023"));
    EXPECT_EQ(printed["title"].toString(), QStringLiteral("Cetak Buku Kas Umum"));
    EXPECT_EQ(printed["pages"].toInt(), 1);
    EXPECT_EQ(printed["watermark"].toString(), QStringLiteral("Draft"));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_GT(QFileInfo(xlsx).size(), 0);
    // The PDF must show the same balance as the ledger command, with dots as thousands separators.
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(QStringLiteral("SD Negeri 1 Contoh")));
        EXPECT_TRUE(text.contains(QStringLiteral("Maret")));
        EXPECT_TRUE(text.contains(QStringLiteral("7.376.544"))) << text.toStdString();
    }

    // The cash book of the month as the tax book, and the usage errors.
    runCli({"report", "bku", "--budgets", CliBudget, "--month", "3", "--kind", "pajak", "--pdf", pdf}, &status);
    EXPECT_EQ(status, 0);
    // besar is not one of the four kinds, so the command fails with status 2 and the allowed list.
    runCli({"report", "bku", "--budgets", CliBudget, "--month", "3", "--kind", "besar", "--pdf", pdf}, &status,
           &errors);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(errors.contains("--kind must be umum, tunai, bank or pajak"));
}

TEST_F(CliReportTest, MissingTemplateIsTheRunnersMessage)
{
    int status = 0;
    QByteArray errors;
    // A report name that neither the installation nor the data folder holds.
    runCli({"report", "laporan-tidak-ada-2023", "--budget", CliBudget, "--pdf", scratch("out") + "x.pdf"}, &status,
           &errors);
    EXPECT_EQ(status, 1);
    // (Qt may warn on standard error before it.)
    EXPECT_TRUE(QString::fromUtf8(errors).trimmed().endsWith(QStringLiteral(
                    "\nFile laporan atau query tidak ditemukan, silahkan hubungi Administrator ... !!!")) ||
                QString::fromUtf8(errors).trimmed() ==
                    QStringLiteral("File laporan atau query tidak ditemukan, silahkan hubungi Administrator ... !!!"))
        << errors.toStdString();
}

TEST_F(CliReportTest, ReportByFileNameWithParameters)
{
    // The template's data band shows field v of frxDsReport1 and the year variable tahun.
    writeTextFile(home() + "report/kecil.fr3", R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="kecil" unit="mm">
  <page size="A5"/>
  <band kind="masterData" dataset="frxDsReport1" height="6"><text w="100" h="6">[frxDsReport1."v"] [tahun]</text></band>
</report>
)");
    // The first query uses a named parameter and a numbered one, filled by --param kata=halo and
    // --param 2=!, so the page should read "halo! 2023".
    writeTextFile(home() + "query/kecil-q1.sql", "select :kata || ?2 as v");
    writeTextFile(home() + "query/kecil-q2.sql", "select 1 as a");
    writeTextFile(home() + "query/kecil-q3.sql", "select nama from mst_sekolah");
    int status = 0;
    QByteArray errors;
    const QString pdf = scratch("out") + "kecil.pdf";
    const QJsonObject printed = QJsonDocument::fromJson(runCli({"report", "kecil", "--param", "kata=halo", "--param",
                                                                "2=!", "--pdf", pdf, "--draft"},
                                                               &status, &errors))
                                    .object();
    ASSERT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(printed["pages"].toInt(), 1);
    EXPECT_EQ(printed["watermark"].toString(), QStringLiteral("Draft"));
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(QStringLiteral("halo! 2023"))) << text.toStdString();
    }

    // A query that writes is refused, and the message goes to standard error.
    writeTextFile(home() + "query/kecil-q2.sql", "delete from anggaran");
    runCli({"report", "kecil", "--param", "kata=x", "--param", "2=y", "--pdf", pdf}, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(QString::fromUtf8(errors).contains(QStringLiteral("kecil-q2.sql tidak hanya membaca data")));
    EXPECT_TRUE(QString::fromUtf8(errors).contains(QStringLiteral("Silahkan hubungi Administrator ... !!!")));
}

TEST_F(CliReportTest, ListNamesEveryCommandWithDialogAndParameters)
{
    int status = 0;
    const QJsonArray list = QJsonDocument::fromJson(runCli({"report", "list"}, &status)).array();
    ASSERT_EQ(status, 0);
    QHash<QString, QJsonObject> byName;
    // Entries are keyed by name; a repeated name keeps the last entry.
    for (const QJsonValue& v : list)
        byName.insert(v.toObject()["name"].toString(), v.toObject());
    ASSERT_TRUE(byName.contains("actPrintBHP"));
    EXPECT_EQ(byName["actPrintBHP"]["report"].toString(), QStringLiteral("bhp-2023"));
    EXPECT_EQ(byName["actPrintBHP"]["dialog"].toString(), QStringLiteral("budget and period"));
    EXPECT_EQ(byName["actPrintBHP"]["period_code"].toInt(), 11);
    EXPECT_EQ(byName["actPrintSPTJM"]["dialog_title"].toString(), QStringLiteral("Print SPTJM"));
    EXPECT_EQ(byName["actPrintRKA"]["parameters"].toArray().first().toString(), QStringLiteral("1: budget"));
    const QJsonArray kinds = byName["actPrintBKU"]["kinds"].toArray();
    // The cash-book command offers four kinds, and the fourth is the tax book with its own report
    // and title.
    ASSERT_EQ(kinds.size(), 4);
    EXPECT_EQ(kinds[3].toObject()["report"].toString(), QStringLiteral("bku-pajak-2023"));
    EXPECT_EQ(kinds[3].toObject()["title"].toString(), QStringLiteral("Cetak Buku Pembantu Pajak (K6)"));
}
