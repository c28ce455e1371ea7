// The mark with which a year file remembers that its cash book passed the upgrade's checks, and the triggers
// that forget it on every write, whichever program writes.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "DbTestSupport.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/UpgradeLedgerScan.h"
#include "db/YearUpgrade.h"

namespace {

constexpr int Year = 2023;

class UpgradeMarkTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeFile(home());
    }
    void makeFile(const QString& folder)
    {
        SchoolFixture school;
        school.yearText = QString::number(Year);
        path = makeSchoolYearFile(folder, Year, school);
        dm.openCon1(path);
        // A small cash book in ledger order: opening balance, receipt, spending.
        LedgerRow::insertAll(dm.Con1,
                             {row("K1", 8, "2023-03-01", "saldo", 10), row("K2", 2, "2023-03-02", "terima", 10),
                              row("K3", 15, "2023-03-03", "belanja", 5)});
    }
    // A row of the fixture budget written at eight on its day.
    static LedgerRow row(const char* id, int code, const QString& date, const char* uraian, qint64 saldo)
    {
        return LedgerRow()
            .id(id)
            .code(code)
            .date(date)
            .uraian(uraian)
            .amount(Money::fromRupiah(saldo))
            .created(date + " 08:00:00")
            .updated(date);
    }
    QString one(const QString& sql) { return firstValue(dm.Con1, sql); }
    QString order() { return one("select group_concat(id_kas_umum) from (select * from kas_umum order by rowid)"); }
    QString mark() { return one("select varValue from app_config where varName='ledger_checked'"); }
    int triggers()
    {
        return one("select count(*) from sqlite_master where type='trigger' and name like 'trg_%_forget_checks_%'")
            .toInt();
    }
    // Writes as an older version of the program or a second program would: its own plain connection.
    void writeElsewhere(const QString& sql)
    {
        Database other;
        other.open(path, dbKey(), true);
        other.exec(sql);
    }

    QString path;
    TDM dm;
};

TEST_F(UpgradeMarkTest, ACheckedFileSkipsTheCashBookChecksUntilItsNextWrite)
{
    const UpgradeReport first = UpgradeYearFile(dm, Year);
    EXPECT_FALSE(first.ledgerChecksSkipped);
    EXPECT_EQ(mark(), QStringLiteral("%1:%2").arg(LedgerChecksVersion).arg(Year));
    EXPECT_TRUE(UpgradeYearFile(dm, Year).ledgerChecksSkipped);

    // A row out of order with the mark put back by hand: the checks do not look, so nothing is repaired.
    row("K0", 8, "2023-02-01", "Februari", 1).insert(dm.Con1);
    EXPECT_EQ(mark(), QStringLiteral("<none>")) << "the insert forgot the mark";
    rememberLedgerChecks(dm.Con1, Year);
    const UpgradeReport skipped = UpgradeYearFile(dm, Year);
    EXPECT_TRUE(skipped.ledgerChecksSkipped);
    EXPECT_FALSE(skipped.kasUmumResorted);
    EXPECT_EQ(order(), QStringLiteral("K1,K2,K3,K0"));

    // Without the mark the same file is repaired exactly as before.
    dm.Con1.exec("delete from app_config where varName='ledger_checked'");
    const UpgradeReport checked = UpgradeYearFile(dm, Year);
    EXPECT_FALSE(checked.ledgerChecksSkipped);
    EXPECT_TRUE(checked.kasUmumResorted);
    EXPECT_EQ(order(), QStringLiteral("K0,K1,K2,K3"));
}

TEST_F(UpgradeMarkTest, AnyWriteByAnotherProgramMakesTheChecksRunAgain)
{
    const struct
    {
        const char* name;
        const char* sql;
        bool resorted;
        int convertedIds;
    } cases[] = {
        {"insert out of order",
         "insert into kas_umum (id_kas_umum, id_ref_bku, id_anggaran, tanggal_transaksi, uraian, saldo, create_date, "
         "last_update) values ('K0', 2, 'AnggaranAAAAAAAAAAAAAA', '2023-01-05', 'Januari', 1, '2023-01-05 08:00:00', "
         "'2023-01-05')",
         true, 0},
        {"update of a date", "update kas_umum set tanggal_transaksi='2023-01-31' where id_kas_umum='K3'", true, 0},
        {"delete", "delete from kas_umum where id_kas_umum='K2'", false, 0},
        {"note with a long identifier",
         "insert into kas_umum_nota (id_kas_nota, id_ref_kode) values ('N1', '6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f')",
         false, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeFile(scratch(QStringLiteral("case%1").arg(++n)));
        UpgradeYearFile(dm, Year);
        ASSERT_TRUE(UpgradeYearFile(dm, Year).ledgerChecksSkipped);
        writeElsewhere(QString::fromLatin1(c.sql));
        const UpgradeReport r = UpgradeYearFile(dm, Year);
        EXPECT_FALSE(r.ledgerChecksSkipped);
        EXPECT_EQ(r.kasUmumResorted, c.resorted);
        EXPECT_EQ(r.convertedIds, c.convertedIds);
        EXPECT_TRUE(UpgradeYearFile(dm, Year).ledgerChecksSkipped) << "checked again, and remembered";
    }
}

TEST_F(UpgradeMarkTest, TheMarkCountsOnlyWithItsTriggersVersionAndYear)
{
    EXPECT_EQ(triggers(), 6) << "new files have the triggers";

    // An older file without the triggers: a mark in it proves nothing; the upgrade makes them.
    dm.Con1.exec("drop trigger trg_kas_umum_forget_checks_ins; drop trigger trg_kas_umum_nota_forget_checks_upd");
    rememberLedgerChecks(dm.Con1, Year);
    EXPECT_FALSE(UpgradeYearFile(dm, Year).ledgerChecksSkipped);
    EXPECT_EQ(triggers(), 6);
    EXPECT_TRUE(UpgradeYearFile(dm, Year).ledgerChecksSkipped);

    for (const QString& stale : {QStringLiteral("%1:%2").arg(LedgerChecksVersion - 1).arg(Year),
                                 QStringLiteral("%1:%2").arg(LedgerChecksVersion).arg(Year - 1), QStringLiteral("")}) {
        dm.Con1.exec(QStringLiteral("update app_config set varValue='%1' where varName='ledger_checked'").arg(stale));
        EXPECT_FALSE(UpgradeYearFile(dm, Year).ledgerChecksSkipped) << stale.toStdString();
    }
}

TEST_F(UpgradeMarkTest, TheRewriteInLedgerOrderKeepsTheTriggers)
{
    dm.Con1.exec("update kas_umum set tanggal_transaksi='2023-01-31' where id_kas_umum='K3'");
    ASSERT_TRUE(ResortTable(dm.Con1, "kas_umum"));
    EXPECT_EQ(triggers(), 6);
    rememberLedgerChecks(dm.Con1, Year);
    writeElsewhere("update kas_umum set uraian='diubah' where id_kas_umum='K1'");
    EXPECT_EQ(mark(), QStringLiteral("<none>"));
}

TEST_F(UpgradeMarkTest, TheLoginSkipsAnUpgradeThatRanOnTheOpenFile)
{
    EXPECT_FALSE(upgradeYearFileIfDue(dm, Year).alreadyDone);
    EXPECT_TRUE(upgradeYearFileIfDue(dm, Year).alreadyDone);
    EXPECT_FALSE(upgradeYearFileIfDue(dm, Year + 1).alreadyDone) << "another budget year";
    EXPECT_FALSE(upgradeYearFileIfDue(dm, Year).alreadyDone);

    // Another file on Con1 forgets it; the same file opened again after the start does not.
    dm.openCon1(makeSchoolYearFile(scratch("other"), Year));
    EXPECT_FALSE(upgradeYearFileIfDue(dm, Year).alreadyDone);
    dm.openCon1(path);
    EXPECT_FALSE(upgradeYearFileIfDue(dm, Year).alreadyDone);
    dm.openCon1(path);
    EXPECT_TRUE(upgradeYearFileIfDue(dm, Year).alreadyDone);
}

} // namespace
