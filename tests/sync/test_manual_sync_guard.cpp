// What a manual synchronisation package may do to a real year file: only rows of the reference tables change;
// a package that would do more, or that is larger than it may be, is refused whole with the file, its key and
// the program's folders as they were; a good package runs after a copy of the file was taken.
#include "DbTestSupport.h"
#include "ManualSyncPackages.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "sync/ManualSync.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray SafeScript = "insert or replace into ref_periode (id_periode, periode, create_date, last_update) "
                              "values (99, 'Uji', '2023-01-01 00:00:00', '2023-01-01 00:00:00');\n";

// Fixture for manual-sync tests: it makes scratch folders for data, the unpack work area and the
// packages, creates a 2023 year file under data/, and keeps it open with its key in db for the
// whole test.
class ManualSyncGuardTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        data = scratch("data");
        temp = scratch("tmp");
        carrier = scratch("carrier");
        yearPath = makeSchoolYearFile(data, 2023);
        // A query file under data/ gives filesUnder(data) a file in a subfolder to compare, so a
        // refusal that touched the program's other folders would show up, not only one that
        // touched the year file.
        writeTextFile(data + "query/apbs-all-2023-q1.sql", "select 1");
        db.open(yearPath, dbKey(), true);
    }

    // Builds a new ManualSync for each call on the same open db and data folder. The work parent
    // is temp, which lets expectRefusedUntouched check that a refusal leaves nothing unpacked
    // there.
    ManualSyncResult run(const QString& package, const ManualSyncLimits& limits = ManualSyncLimits())
    {
        ManualSync sync(db, data);
        sync.setWorkParent(temp);
        sync.setLimits(limits);
        return sync.run(package);
    }
    // Table dumps alone would miss a created trigger or a dropped table, so the schema text is
    // compared as well, ordered by type and name so the text is stable.
    QString schema() { return queryRowsText(db, "select type, name, sql from sqlite_master order by type, name"); }

    // Refused with the reason, and nothing of the file, its key or the folders changed.
    void expectRefusedUntouched(const ManualSyncResult& r, const char* reason)
    {
        EXPECT_TRUE(r.refusedReason.startsWith("File paket ditolak")) << r.refusedReason.toStdString();
        EXPECT_TRUE(r.refusedReason.contains(reason)) << r.refusedReason.toStdString();
        EXPECT_EQ(r.scriptsRun(), 0);
        EXPECT_TRUE(r.backupPath.isEmpty());
        EXPECT_EQ(dumpTables(db), dumpBefore);
        EXPECT_EQ(schema(), schemaBefore);
        EXPECT_EQ(filesUnder(data), dataFilesBefore);
        // An unpacked member left in the work folder after a refusal would fail this check.
        EXPECT_TRUE(filesUnder(temp).isEmpty());
        // Still opens with its own key.
        Database again;
        EXPECT_NO_THROW(again.open(yearPath, dbKey(), true));
    }
    // Snapshots are taken once and reused by every case in a loop, so a case that changed anything
    // also fails each later case: call this before the first run.
    void keepState()
    {
        dumpBefore = dumpTables(db);
        schemaBefore = schema();
        dataFilesBefore = filesUnder(data);
    }

    QString data, temp, carrier, yearPath;
    QString dumpBefore, schemaBefore;
    QStringList dataFilesBefore;
    Database db;
};

TEST_F(ManualSyncGuardTest, StatementBeyondReferenceRowsRefusesTheWholePackage)
{
    const struct
    {
        const char* what;
        QByteArray statement;
        const char* reason;
    } cases[] = {
        {"new key", "PRAGMA rekey = 'kunci lain';", "PRAGMA rekey"},
        {"drop the cash book", "DROP TABLE kas_umum;", "DROP kas_umum"},
        {"trigger", "CREATE TRIGGER hapus AFTER INSERT ON ref_periode BEGIN DELETE FROM kas_umum; END;", "CREATE"},
        {"attach", "ATTACH DATABASE 'lain.db' AS lain;", "ATTACH"},
        {"write a table that is not a reference", "DELETE FROM kas_umum;", "mengubah tabel kas_umum"},
        {"temporary table", "CREATE TEMP TABLE t (a);", "CREATE t"},
        {"vacuum", "VACUUM;", "tidak diizinkan"},
        {"extension", "SELECT load_extension('lib.so');", "fungsi load_extension"},
    };
    // One snapshot serves all eight cases: each refused package must leave exactly this starting
    // state.
    keepState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = carrier + "paket.zip";
        // The same package path is reused, so the old archive is removed first and each case's
        // archive holds only its own two members.
        QFile::remove(package);
        // The allowed script sorts first: it must not run either.
        writePackage(package, {{"01.sql", SafeScript}, {"02.sql", "select 1;\n" + c.statement}});
        expectRefusedUntouched(run(package), c.reason);
    }

    // After all the refusals a good package still completes, and its row is visible through the
    // same open connection.
    writePackage(carrier + "baik.zip", {{"01.sql", SafeScript}});
    const ManualSyncResult good = run(carrier + "baik.zip");
    EXPECT_TRUE(good.complete()) << good.refusedReason.toStdString();
    EXPECT_EQ(firstValue(db, "select periode from ref_periode where id_periode = 99"), "Uji");
}

TEST_F(ManualSyncGuardTest, PackageOverTheLimitsIsRefused)
{
    ManualSyncLimits small;
    // Three members at most: the "many" list below has four, one over.
    small.maxMembers = 3;
    // 4096 bytes unpacked at most: the "size" case carries 5000 blanks on top of the script, so it
    // is over before any SQL counts.
    small.maxUnpackedBytes = 4096;
    QList<Member> many;
    for (int i = 0; i < 4; ++i)
        many << Member{QStringLiteral("%1.sql").arg(i), SafeScript};
    // Blanks pack to almost nothing: a small package that unpacks to megabytes.
    const QByteArray padded = SafeScript + "--" + QByteArray(3 * 1024 * 1024, ' ') + "\n";
    const struct
    {
        const char* what;
        QList<Member> members;
        ManualSyncLimits limits;
        const char* reason;
    } cases[] = {
        {"members", many, small, "lebih dari 3 file"},
        {"size", {{"01.sql", SafeScript + QByteArray(5000, ' ')}}, small, "lebih dari 4 KB"},
        {"ratio", {{"01.sql", padded}}, ManualSyncLimits(), "kali ukuran paketnya"},
    };
    keepState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = carrier + "besar.zip";
        QFile::remove(package);
        writePackage(package, c.members);
        // Each case passes its own limits. The ratio case uses the defaults, so the reason it must
        // give is the unpacked-to-packed ratio, not a member or size count.
        expectRefusedUntouched(run(package, c.limits), c.reason);
    }
}

TEST_F(ManualSyncGuardTest, CopyOfTheYearFileIsTakenBeforeTheScriptsRun)
{
    // This dump is what the copy must hold: it is taken before the package runs.
    const QString before = dumpTables(db);
    writePackage(carrier + "baik.zip", {{"01.sql", SafeScript}});

    const ManualSyncResult r = run(carrier + "baik.zip");

    ASSERT_TRUE(r.complete()) << r.refusedReason.toStdString();
    const QFileInfo copy(r.backupPath);
    // absolutePath has no trailing slash, so one is appended to compare with data, which ends in
    // one.
    EXPECT_EQ(copy.absolutePath() + "/", data + "backup/");
    EXPECT_TRUE(copy.fileName().startsWith("DUMAClient2023-sync-manual-")) << r.backupPath.toStdString();
    // Group and other read/write bits are masked. An empty result means only the owner's bits may
    // be set on the copy.
    EXPECT_EQ(copy.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    Database saved;
    saved.open(r.backupPath, dbKey(), true);
    EXPECT_EQ(dumpTables(saved), before);
    // The year file itself changed while the copy equals the earlier dump, so the copy was taken
    // before the scripts ran.
    EXPECT_NE(dumpTables(db), before);
}

} // namespace
