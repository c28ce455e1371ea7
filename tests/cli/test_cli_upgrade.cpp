// tolip-cli upgrade on a file that needs every repair of its year, then again on the repaired file.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QProcess>
#include <nlohmann/json.hpp>

namespace {

// These tests start the installed tolip-cli directly, with their own environment.
class CliUpgradeTest : public TolipTest
{
protected:
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    // With TOLIP_HOME removed, the data folder comes only from --data-dir. Closing standard input
    // gives any prompt end of input instead of a wait. A run still going after 60 seconds fails
    // the wait.
    Run cli(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TOLIP_HOME");
        env.insert("TOLIP_INSTALL_DIR", TolipTest::installDir());
        p.setProcessEnvironment(env);
        p.start(TolipTest::installDir() + "tolip-cli", QStringList{"--data-dir", home()} + args);
        EXPECT_TRUE(p.waitForStarted());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        // A crashed process reports -1 rather than its exit code.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Every table of the file, every row in storage order.
    static QString dumpAll(const QString& path)
    {
        Database db;
        db.open(path, dbKey(), true);
        QStringList tables;
        {
            Statement st(db, "select name from sqlite_master where type='table' order by name");
            while (st.step())
                tables << st.text(0);
        }
        QStringList out;
        for (const QString& table : tables) {
            out << "== " + table;
            out << queryRowsText(db, QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        }
        return out.join(QLatin1Char('\n'));
    }
};

TEST_F(CliUpgradeTest, SecondUpgradeChangesNoRow)
{
    SchoolFixture school;
    school.yearText = QStringLiteral("2023");
    const QString path = home() + "DUMAClient2023.db";
    makeSchoolFile(path, school);
    const QString guid = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    {
        Database db;
        db.open(path, dbKey(), true);
        // Dropping salur makes the upgrade recreate it and report salurCreated.
        db.exec("drop table salur");
        // This budget with source 33 is the one the upgrade counts in closedSilpaBudgets.
        BudgetRow().id("AnggaranSilpaAAAAAAAAA").source(33).created("2023-01-05").insert(db);
        // The reference row is keyed by GUID text, and the item points to it. The upgrade converts
        // that id, giving convertedIds 1 and the GuidTextToId form checked on the item below.
        db.exec("insert into ref_kode values ('" + guid +
                "', '09.01.', NULL, 'Kegiatan server', 1, 1, 1, 1, 1, 2, 5, "
                "'2023-01-01', '2023-01-01', NULL)");
        const QString budget = QStringLiteral("AnggaranBBBBBBBBBBBBBB");
        ItemRow()
            .budget(budget)
            .activity(guid)
            .uraian("Kertas")
            .unit("rim")
            .unitPrice(Money::fromRupiah(50000))
            .total(Money::fromRupiah(50000))
            .created("2023-01-05")
            .insert(db);
        // A Kenanga payment with its income-tax pair, stored after rows of earlier days.
        const LedgerRow payment = LedgerRow().budget(budget).date("2023-03-02").created("2023-03-02 09:00:00");
        // Rows are stored as spend, code 10, code 11, then the 2 and 8 of the day before. After
        // the resort they read 8,2,4,10,11: the earlier day first, and the spend (shown as 4)
        // ahead of its tax pair.
        LedgerRow(payment)
            .id("SpendAAAAAAAAAAAAAAAAA")
            .account("5.1.02.01.01.0024")
            .uraian("Beli kertas")
            .amount(Money::fromRupiah(1000000))
            .status("S")
            .insert(db);
        LedgerRow(payment)
            .id("PphTerimaAAAAAAAAAAAAA")
            .code(10)
            .parent("SpendAAAAAAAAAAAAAAAAA")
            .uraian("Terima PPh 23 2% Beli kertas")
            .amount(Money::fromRupiah(20000))
            .insert(db);
        LedgerRow(payment)
            .id("PphSetorAAAAAAAAAAAAAA")
            .code(11)
            .parent("SpendAAAAAAAAAAAAAAAAA")
            .uraian("Setor PPh 23 2% Beli kertas")
            .amount(Money::fromRupiah(20000))
            .insert(db);
        const LedgerRow firstDay = LedgerRow().budget(budget).date("2023-03-01").created("2023-03-01 08:00:00");
        LedgerRow(firstDay)
            .id("ReceiptAAAAAAAAAAAAAAA")
            .code(2)
            .uraian("Terima dana")
            .amount(Money::fromRupiah(5000000))
            .insert(db);
        LedgerRow(firstDay)
            .id("OpeningAAAAAAAAAAAAAAA")
            .code(8)
            .uraian("Saldo bank")
            .amount(Money::fromRupiah(100))
            .insert(db);
    }

    const Run first = cli({"--year", "2023", "upgrade"});
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const auto j = nlohmann::json::parse(first.out.toStdString());
    EXPECT_EQ(j["year"], 2023);
    EXPECT_EQ(j["kasUmumResorted"], true);
    // Both counts equal the two income-tax rows, codes 10 and 11, attached to the spend.
    EXPECT_EQ(j["kenangaTaxRows"], 2);
    EXPECT_EQ(j["kenangaIncomeTaxRowsDeleted"], 2);
    EXPECT_EQ(j["convertedIds"], 1);
    EXPECT_EQ(j["salurCreated"], true);
    EXPECT_EQ(j["closedSilpaBudgets"], 1);
    {
        Database db;
        db.open(path, dbKey(), true);
        Statement st(db, "select group_concat(id_ref_bku) from (select id_ref_bku from kas_umum where soft_delete=0 "
                         "order by rowid)");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), QStringLiteral("8,2,4,10,11"));
        Statement item(db, "select id_ref_kode from rapbs");
        ASSERT_TRUE(item.step());
        EXPECT_EQ(item.text(0), GuidTextToId(guid));
    }

    // The second run must report every flag false and every count zero, and leave every table row
    // for row as the first run left it.
    const QString afterFirst = dumpAll(path);
    const Run second = cli({"--year", "2023", "upgrade"});
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    const auto j2 = nlohmann::json::parse(second.out.toStdString());
    for (const char* key : {"kasUmumResorted", "salurCreated", "trackerCreated", "uniScript31", "uniScript32"})
        EXPECT_EQ(j2[key], false) << key;
    for (const char* key : {"kenangaTaxRows", "kenangaIncomeTaxRowsDeleted", "convertedIds", "closedSilpaBudgets",
                            "clearedAmounts", "shortenedIds", "removedEmptyRows", "teacherLinks"})
        EXPECT_EQ(j2[key], 0) << key;
    EXPECT_EQ(dumpAll(path), afterFirst);
}

TEST_F(CliUpgradeTest, UpgradeOfAMissingFileTellsHowToMakeIt)
{
    // No 2022 file exists, so the upgrade fails and names "year init" as the way to create it.
    const Run r = cli({"--year", "2022", "upgrade"});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.contains("year init")) << r.err.toStdString();
}

} // namespace
