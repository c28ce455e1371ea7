// The integrity check of a year file, the record of when it last ran, the classification of errors that
// mean damage, and the damaged state of the data module.
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/IntegrityCheck.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFile>
#include <sqlcipher/sqlite3.h>

namespace {

class IntegrityTest : public TolipTest
{
protected:
    // A school's year file with enough cash-book rows to span many pages.
    QString makeFile(const QString& name)
    {
        const QString path = makeSchoolYearFile(scratch(name), 2023);
        Database db;
        db.open(path, dbKey(), true);
        db.begin();
        Statement ins(db, "insert into kas_umum (id_kas_umum, id_ref_bku, id_anggaran, tanggal_transaksi, uraian, "
                          "saldo, create_date, last_update) values (?1, 4, 'AnggaranAAAAAAAAAAAAAA', '2023-03-01', "
                          "?2, 1000, '2023-03-01 08:00:00', '2023-03-01 08:00:00')");
        for (int i = 0; i < 3000; ++i) {
            ins.bind(1, QStringLiteral("K%1").arg(i, 21, 10, QLatin1Char('0')))
                .bind(2, QStringLiteral("Belanja nomor %1 untuk kegiatan sekolah").arg(i));
            ins.execute();
        }
        db.commit();
        return path;
    }
    // Garbage over pages near the end, where the cash-book rows written last lie: those pages no longer pass
    // their check when they are decrypted.
    static void damageCashBookPages(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 1024;
        ASSERT_GT(pages, 400);
        for (qint64 page = pages - 300; page < pages; page += 7) {
            f.seek(page * 1024 + 100);
            f.write(QByteArray(400, '\x5a'));
        }
    }
};

TEST_F(IntegrityTest, ASoundFileIsOkAndADamagedPageIsFound)
{
    const QString sound = makeFile("sound");
    const TIntegrityResult ok = CheckYearFileIntegrity(sound);
    EXPECT_TRUE(ok.ok()) << ok.text.toStdString();
    EXPECT_EQ(ok.text, QStringLiteral("ok"));
    EXPECT_TRUE(CheckYearFileIntegrity(sound, IntegrityDepth::Full).ok());

    const QString broken = makeFile("broken");
    damageCashBookPages(broken);
    for (IntegrityDepth depth : {IntegrityDepth::Quick, IntegrityDepth::Full}) {
        const TIntegrityResult r = CheckYearFileIntegrity(broken, depth);
        EXPECT_TRUE(r.damaged()) << r.text.toStdString();
        EXPECT_FALSE(r.text.isEmpty());
    }

    // Reading the damaged rows fails with an error that the program takes for damage.
    TDM dm;
    dm.openCon1(broken);
    try {
        firstValue(dm.Con1, "select sum(length(uraian)) from kas_umum");
        ADD_FAILURE() << "read a damaged page";
    } catch (const DbError& e) {
        EXPECT_TRUE(SuggestsDamage(e)) << e.what();
        EXPECT_TRUE(e.message().contains(broken)) << e.what();
    }

    // A file that is not there is not called damaged.
    EXPECT_EQ(CheckYearFileIntegrity(home() + "missing.db").status, TIntegrityResult::Status::NotChecked);
}

TEST_F(IntegrityTest, ErrorsThatMeanDamage)
{
    const struct
    {
        int code;
        const char* message;
        bool damage;
    } cases[] = {
        {SQLITE_CORRUPT, "database disk image is malformed", true},
        {SQLITE_NOTADB, "file is encrypted or is not a database", true},
        {SQLITE_IOERR, "disk I/O error", false},
        {SQLITE_ERROR, "malformed database schema (kas_umum)", true},
        {SQLITE_ERROR, "no such table: app_config", false},
        {SQLITE_CONSTRAINT, "UNIQUE constraint failed", false},
        {SQLITE_BUSY, "database is locked", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuggestsDamage(c.code, c.message), c.damage) << c.message;
        EXPECT_EQ(SuggestsDamage(DbError(c.message, c.code, "x.db")), c.damage) << c.message;
    }
    EXPECT_FALSE(SuggestsDamage(std::runtime_error("network down")));
}

TEST_F(IntegrityTest, TheCheckIsDueOncePerDay)
{
    TDM dm;
    dm.openCon1(makeSchoolYearFile(home(), 2023));
    const QDate day(2023, 5, 2);
    EXPECT_TRUE(IntegrityCheckDue(dm.Con1, day));
    RememberIntegrityCheck(dm.Con1, day);
    EXPECT_FALSE(IntegrityCheckDue(dm.Con1, day));
    EXPECT_TRUE(IntegrityCheckDue(dm.Con1, day.addDays(1)));
    // a clock set back does not keep the file from being checked
    EXPECT_TRUE(IntegrityCheckDue(dm.Con1, day.addDays(-1)));
    // the record is in the file itself
    dm.Con1.reopen();
    EXPECT_FALSE(IntegrityCheckDue(dm.Con1, day));
}

TEST_F(IntegrityTest, ADamagedFileIsNotWrittenUntilAnotherFileIsOpen)
{
    const QString path = makeSchoolYearFile(home(), 2023);
    const QString other = makeSchoolYearFile(scratch("other"), 2022);
    TDM dm;
    dm.openCon1(path);
    EXPECT_FALSE(dm.isDamaged());
    dm.markDamaged("database disk image is malformed");
    EXPECT_TRUE(dm.isDamaged());
    EXPECT_EQ(dm.damageMessage(), QStringLiteral("database disk image is malformed"));

    EXPECT_FALSE(dm.setConfig("x", "1"));
    try {
        dm.Con1.exec("update app_config set varValue='0' where varName='active'");
        ADD_FAILURE() << "wrote to a damaged file";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
        EXPECT_TRUE(e.message().contains("database disk image is malformed")) << e.what();
    }
    EXPECT_FALSE(dm.changePassword("bendahara@sekolah.sch.id", "baru"));
    EXPECT_EQ(dm.getConfig("active"), QStringLiteral("1"));
    EXPECT_EQ(dm.checkLogin("bendahara@sekolah.sch.id", "rahasia"), QStringLiteral("PenggunaAAAAAAAAAAAAAA"));

    // Opening the same file again keeps the state; another file is written as usual.
    dm.openCon1(path);
    EXPECT_TRUE(dm.isDamaged());
    EXPECT_FALSE(dm.setConfig("x", "1"));
    dm.openCon1(other);
    EXPECT_FALSE(dm.isDamaged());
    EXPECT_TRUE(dm.setConfig("x", "1"));
}

} // namespace
