/*
 * Runs tolip-cli's receipt commands against a 2022 year file and checks their exit status, JSON
 * output and messages. SetUp gives budget REG two cash-book month rows: period 81 with closing
 * balances and period 82 with only an opening, so only the latter is open. run() needs a status
 * pointer and can also collect standard error. The tests expect status 1 for a refusal or an
 * unanswered question and 2 for a usage error.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// A 2022 year file with a BOS budget of 100,000,000 whose January is closed and February open.
class CliReceiptTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2022);
        Database db;
        db.open(home() + "DUMAClient2022.db", dbKey(), true);
        BudgetRow().id("REG").source(1).total(Money::fromRupiah(100000000)).active().insert(db);
        LedgerMonthRow()
            .budget("REG")
            .period(81)
            .activated("2022-01-01")
            .opening(Money(), Money())
            .closing(Money(), Money())
            .insert(db);
        // Period 82 has no closing balances, which keeps it the open month.
        LedgerMonthRow().budget("REG").period(82).activated("2022-02-01").opening(Money(), Money()).insert(db);
    }

    QByteArray run(const QStringList& args, int* status, QByteArray* err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2022"} + args);
        p.waitForFinished(60000);
        *status = p.exitCode();
        if (err)
            *err = p.readAllStandardError();
        return p.readAllStandardOutput();
    }
};

TEST_F(CliReceiptTest, AddsAsksAndLists)
{
    int status = 0;
    QByteArray err;
    // the school is of level 5: tranche 1 is 30 % of the budget
    run({"receipt", "add", "--budget", "REG", "--date", "2022-02-03", "--amount", "40000000"}, &status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.contains("Penerimaan melebihi batas maximal 30.000.000, Apakah ingin dilanjutkan")) << err.data();

    // --yes answers the question, so the same receipt is written and printed as a row.
    const QJsonObject row = QJsonDocument::fromJson(run({"receipt", "add", "--budget", "REG", "--date", "2022-02-03",
                                                         "--amount", "40000000", "--yes"},
                                                        &status))
                                .object();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(row["no_bukti"].toString(), QStringLiteral("BBU01"));
    EXPECT_EQ(row["uraian"].toString(), QStringLiteral("Terima dana BOS Tahap 1 2022"));
    // It is the first receipt, so the balance equals its 40,000,000.
    EXPECT_EQ(row["saldo"].toString(), QStringLiteral("40000000"));

    run({"receipt", "add", "--budget", "REG", "--date", "2022-03-01", "--amount", "1"}, &status);
    EXPECT_EQ(status, 1); // outside the open month
    run({"receipt", "add", "--budget", "REG", "--tranche", "2"}, &status);
    // A tranche the open month does not offer is a usage error, not a refusal.
    EXPECT_EQ(status, 2); // February offers only tranche 1

    const QJsonObject list = QJsonDocument::fromJson(run({"receipt", "list", "--budget", "REG"}, &status)).object();
    ASSERT_EQ(status, 0);
    const QJsonArray receipts = list["receipts"].toArray();
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts[0].toObject()["tahap"].toInt(), 1);
    EXPECT_EQ(list["tranches"].toArray()[0].toObject()["saldo_awal_bank"].toString(), QStringLiteral("40000000"));
}

TEST_F(CliReceiptTest, RefusalPrintsItsMessage)
{
    Database db;
    db.open(home() + "DUMAClient2022.db", dbKey(), true);
    // Writes closing balances onto period 82, the month the fixture left open; the connection is
    // closed before the CLI opens the file.
    db.exec("update aktivasi_bku set saldo_akhir_bank=0, saldo_akhir_tunai=0 where id_periode=82");
    db.close();
    int status = 0;
    QByteArray err;
    run({"receipt", "add", "--budget", "REG"}, &status, &err);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.contains("Belum ada laporan bulan aktif !!!")) << err.data();
}

} // namespace
