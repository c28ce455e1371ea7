/*
 * Runs the tolip-cli "ledger tax" command on a 2023 year file and checks the tax fields and
 * ledger-row pairs it prints for a services account. Each call is a separate process. run prefixes
 * the arguments with "ledger tax" and reports the exit code through status.
 */
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A 2023 year file with one services account of known flags.
class CliLedgerTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        // Account 9.9.02 has both the PPN and the PPh 23 flag set, so a spending on it can yield
        // pairs for both taxes.
        Statement(db, QStringLiteral("insert into ref_rekening (kode_rekening,rekening,validasi_type,is_ppn,is_pph23,"
                                     "create_date,last_update) values ('9.9.02','Jasa',null,1,1,'2023-01-01',"
                                     "'2023-01-01')"))
            .execute();
    }

    QJsonObject run(const QStringList& args, int* status)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli",
                QStringList{"--data-dir", home(), "--year", "2023", "ledger", "tax"} + args);
        p.waitForFinished(60000);
        *status = p.exitCode();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
};

TEST_F(CliLedgerTest, TaxPrintsTheFieldsAndThePairsOfAServiceEntry)
{
    int status = 0;
    // 1,500,000 with the default NPWP gives PPh 23 at 2% = 30,000 while the first field stays 0.
    // The single pair's second row appends the line text to the tax description.
    const QJsonObject small =
        run({"--account", "9.9.02", "--amount", "1500000", "--date", "2023-02-10", "--line", "Servis AC"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(small["tax_kind"].toString(), QStringLiteral("spJasa"));
    const QJsonArray fields = small["fields"].toArray();
    EXPECT_EQ(fields[0].toObject()["amount"].toString(), QStringLiteral("0"));
    EXPECT_EQ(fields[1].toObject()["label"].toString(), QStringLiteral("PPh Pasal 23 2%"));
    EXPECT_EQ(fields[1].toObject()["amount"].toString(), QStringLiteral("30000"));
    const QJsonArray pairs = small["pairs"].toArray();
    ASSERT_EQ(pairs.size(), 1);
    const QJsonArray rows = pairs[0].toObject()["rows"].toArray();
    EXPECT_EQ(rows[0].toObject()["id_ref_bku"].toInt(), 10);
    EXPECT_EQ(rows[1].toObject()["uraian"].toString(), QStringLiteral("Setor PPh 23 2% Servis AC"));

    // 3,330,000 without NPWP and with --silpa gives PPN 330,000, which is 11/111 of the amount
    // (11% on 3,000,000). PPh 23 is 133,200, which is 4% of 3,330,000, twice the 2% above. Both
    // pairs start with code 30 where the first case had 10.
    const QJsonObject large =
        run({"--account", "9.9.02", "--amount", "3330000", "--date", "2023-02-10", "--no-npwp", "--silpa"}, &status);
    ASSERT_EQ(status, 0);
    QStringList written;
    for (const QJsonValue& p : large["pairs"].toArray())
        written << p.toObject()["flag"].toString() + " " + p.toObject()["amount"].toString() + " " +
                       QString::number(p.toObject()["rows"].toArray()[0].toObject()["id_ref_bku"].toInt());
    EXPECT_EQ(written, QStringList({"is_ppn 330000 30", "is_pph_23 133200 30"}));

    // --kenanga turns the same account into a goods entry led by PPn 11%.
    const QJsonObject kenanga =
        run({"--account", "9.9.02", "--amount", "1110000", "--date", "2023-02-10", "--kenanga"}, &status);
    EXPECT_EQ(kenanga["tax_kind"].toString(), QStringLiteral("spBarang"));
    EXPECT_EQ(kenanga["ppnSelTemp"].toInt(), 2);
    EXPECT_EQ(kenanga["fields"].toArray()[0].toObject()["label"].toString(), QStringLiteral("PPn 11%"));

    // Usage errors exit with 2: an unknown account, a date not written year-month-day, --rate 2,
    // and a missing amount.
    const QStringList wrong[] = {
        {"--account", "9.9.99", "--amount", "1", "--date", "2023-02-10"},
        {"--account", "9.9.02", "--amount", "1", "--date", "10-02-2023"},
        {"--account", "9.9.02", "--amount", "1", "--date", "2023-02-10", "--rate", "2"},
        {"--account", "9.9.02", "--date", "2023-02-10"},
    };
    for (const QStringList& args : wrong) {
        run(args, &status);
        EXPECT_EQ(status, 2) << args.join(' ').toStdString();
    }
}

} // namespace
