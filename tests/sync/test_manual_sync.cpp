// Manual synchronisation from a package file: unpacking with the safety checks, the scripts' order and
// transactions, the log of failing statements, and cancelling.
#include "ManualSyncPackages.h"
#include "TestSupport.h"
#include "core/ProgressObserver.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "sync/ManualSync.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace {

// Collects step and status texts and writes each progress report as "done/total". After each
// progress report it calls onProgress, so a test can act at an exact point in the run.
struct ManualSyncRecorder : ProgressObserver
{
    void step(const QString& text) override { steps << text; }
    void progress(qint64 done, qint64 total) override
    {
        progressValues << QStringLiteral("%1/%2").arg(done).arg(total);
        if (onProgress)
            onProgress();
    }
    void status(const QString& text) override { statuses << text; }
    QStringList steps;
    QStringList progressValues;
    QStringList statuses;
    std::function<void()> onProgress;
};

class ManualSyncTest : public TolipTest
{
protected:
    // Sets up separate scratch folders for the work parent, the data folder and the packages. The
    // encrypted year file gets two tables: ref_sekolah, whose not-null nama lets a statement fail,
    // and ref_urutan, whose autoincrement n keeps the order in which scripts ran.
    void SetUp() override
    {
        TolipTest::SetUp();
        temp = scratch("user/query");
        data = scratch("data");
        package = scratch("carrier");
        db.open(scratch("year") + "DUMAClient2023.db", dbKey());
        // A reference table and a log of what ran, in order.
        db.exec("create table ref_sekolah (id integer primary key, nama text not null);"
                "create table ref_urutan (n integer primary key autoincrement, script text not null)");
    }

    // Each call builds a new ManualSync over the same database and data folder. Files are unpacked
    // under temp and reported to the shared recorder. A null cancel means no flag is set.
    ManualSyncResult run(const QString& path, const std::atomic_bool* cancel = nullptr)
    {
        ManualSync sync(db, data);
        sync.setWorkParent(temp);
        sync.setObserver(&recorder);
        sync.setCancelFlag(cancel);
        return sync.run(path);
    }
    // Returns the first column of each row of the query, as text.
    QStringList rows(const QString& sql)
    {
        Statement st(db, sql);
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }
    // The log of failing statements sits in the data folder under a fixed name.
    QString logText() const { return QString::fromUtf8(readFileBytes(data + "syncmanual.log")); }

    QString temp, data, package;
    Database db;
    ManualSyncRecorder recorder;
};

TEST_F(ManualSyncTest, ScriptsInSubFoldersRunInPathOrderEachCommittedWithFailuresLogged)
{
    // b/ sorts after a/ although it comes first in the archive; the middle statement of a/ fails.
    const QByteArray first = "insert into ref_urutan (script) values ('a');\n"
                             "insert into ref_sekolah (id, nama) values (1, 'Satu');\n"
                             "insert into ref_sekolah (id, nama) values (2, null);\n"
                             "insert into ref_sekolah (id, nama) values (3, 'Tiga; dengan titik koma');\n";
    const QByteArray second = "-- perbarui\ninsert into ref_urutan (script) values ('b');\n"
                              "insert or replace into ref_sekolah (id, nama) values (1, 'Satu baru')";
    // The archive lists b/ first, has an explicit folder entry for a/, and holds a .txt file that
    // must not run.
    writePackage(
        package + "paket.zip",
        {{"b/02.sql", second}, {"a/", {}, Member::Folder}, {"a/01.sql", first}, {"a/catatan.txt", "bukan skrip"}});

    const ManualSyncResult r = run(package + "paket.zip");

    EXPECT_TRUE(r.complete());
    ASSERT_EQ(r.scriptsRun(), 2);
    EXPECT_EQ(r.scripts[0].path, "a/01.sql");
    // a/01.sql counts 4 statements: the semicolon inside the quoted name does not split the
    // fourth. Only the null insert fails.
    EXPECT_EQ(r.scripts[0].statements, 4);
    EXPECT_EQ(r.scripts[0].failed, 1);
    EXPECT_EQ(r.scripts[1].path, "b/02.sql");
    EXPECT_EQ(r.scripts[1].statements, 2);
    EXPECT_EQ(r.scripts[1].failed, 0);
    EXPECT_EQ(r.statementsRun, 6);
    EXPECT_EQ(r.statementsFailed, 1);
    EXPECT_EQ(r.logPath, data + "syncmanual.log");

    EXPECT_EQ(rows("select script from ref_urutan order by n"), QStringList({"a", "b"}));
    // Row 2 failed. Row 1 was replaced by b/02.sql, which ran after a/01.sql.
    EXPECT_EQ(rows("select nama from ref_sekolah order by id"), QStringList({"Satu baru", "Tiga; dengan titik koma"}));
    EXPECT_FALSE(db.inTransaction());
    // Each log entry is the error message, a carriage return, then the failing statement with its
    // own newline.
    EXPECT_EQ(logText(), "NOT NULL constraint failed: ref_sekolah.nama\r"
                         "insert into ref_sekolah (id, nama) values (2, null);\n");

    // The work folder goes with the run; a copy of the year file from before it stays in the data folder.
    EXPECT_TRUE(filesUnder(temp).isEmpty());
    EXPECT_TRUE(r.backupPath.startsWith(data + "backup/DUMAClient2023-sync-manual-")) << r.backupPath.toStdString();
    EXPECT_EQ(recorder.steps, QStringList(2, "Eksekusi Sinkronisasi File ...."));
    // Each script reports 0/100, then one step after each statement, then 100/100 once more. Four
    // statements give 25, 50, 75 and 100; two statements give 50 and 100.
    EXPECT_EQ(recorder.progressValues, QStringList({"0/100", "25/100", "50/100", "75/100", "100/100", "100/100",
                                                    "0/100", "50/100", "100/100", "100/100"}));
}

TEST_F(ManualSyncTest, SevenZipPackageRuns)
{
    writePackage(package + "paket7.7z", {{"ref/01.sql", "insert into ref_sekolah values (7, 'Tujuh');"}},
                 Format::SevenZip);
    const ManualSyncResult r = run(package + "paket7.7z");
    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.scriptsRun(), 1);
    EXPECT_EQ(rows("select nama from ref_sekolah"), QStringList({"Tujuh"}));
    // With no failing statement, no log file is written.
    EXPECT_FALSE(QFile::exists(data + "syncmanual.log"));
}

TEST_F(ManualSyncTest, SecondPackageOfTheSameNameReplacesTheFirstsFiles)
{
    // The first package holds lama/02.sql. The second package, with the same file name, does not
    // hold it.
    writePackage(package + "paket.zip", {{"01.sql", "insert into ref_urutan (script) values ('lama');"},
                                         {"lama/02.sql", "insert into ref_urutan (script) values ('lama 2');"}});
    ASSERT_TRUE(run(package + "paket.zip").complete());
    writePackage(package + "baru/paket.zip", {{"01.sql", "insert into ref_urutan (script) values ('baru');"}});

    const ManualSyncResult r = run(package + "baru/paket.zip");

    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.scriptsRun(), 1);
    EXPECT_TRUE(filesUnder(temp).isEmpty());
    // Only 'baru' is added by the second run, so the leftover lama/02.sql from the first package
    // did not run again.
    EXPECT_EQ(rows("select script from ref_urutan order by n"), QStringList({"lama", "lama 2", "baru"}));
}

TEST_F(ManualSyncTest, UnsafeMemberRefusesTheWholePackage)
{
    struct Case
    {
        const char* what;
        Member member;
        const char* reason;
    };
    // Each case names a member that the unpacking must refuse, and a word its refusal text must
    // contain.
    const Case cases[] = {
        {"parent folder", {"sub/../../lepas.sql", "insert into ref_urutan (script) values ('x');"}, "\"..\""},
        {"absolute path", {"/tmp/lepas.sql", "insert into ref_urutan (script) values ('x');"}, "absolut"},
        {"drive letter", {"C:/lepas.sql", "insert into ref_urutan (script) values ('x');"}, "drive"},
        {"backslash parent", {"..\\lepas.sql", "insert into ref_urutan (script) values ('x');"}, "\"..\""},
        {"symbolic link", {"tautan.sql", "/etc/passwd", Member::Symlink}, "tautan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = package + "jahat.zip";
        QFile::remove(path);
        // A safe script first: it must not run either.
        writePackage(path, {{"01.sql", "insert into ref_urutan (script) values ('aman');"}, c.member});
        // Listing home() before and after shows that the refused run wrote no file anywhere.
        const QStringList before = filesUnder(home());

        const ManualSyncResult r = run(path);

        EXPECT_FALSE(r.complete());
        EXPECT_TRUE(r.refusedReason.contains(c.reason)) << r.refusedReason.toStdString();
        EXPECT_TRUE(r.refusedReason.startsWith("File paket ditolak")) << r.refusedReason.toStdString();
        EXPECT_EQ(r.scriptsRun(), 0);
        EXPECT_EQ(rows("select count(*) from ref_urutan"), QStringList({"0"}));
        EXPECT_TRUE(filesUnder(temp).isEmpty());
        EXPECT_EQ(filesUnder(home()), before);
        // value() gives an empty string on an empty list, so this also fails when no status was
        // reported at all.
        EXPECT_EQ(recorder.statuses.value(recorder.statuses.size() - 1), r.refusedReason);
    }
}

TEST_F(ManualSyncTest, MissingOrUnreadablePackageRunsNothing)
{
    writeTextFile(package + "rusak.zip", "bukan arsip");
    // An empty file whose whole name is ".zip" must count as unreadable.
    writeTextFile(package + ".zip", "");
    const struct
    {
        QString path;
        const char* reason;
    } cases[] = {
        {package + "tidak-ada.zip", "File paket tidak ditemukan"},
        {package + "rusak.zip", "File paket tidak dapat dibaca"},
        {package + ".zip", "File paket tidak dapat dibaca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ManualSyncResult r = run(c.path);
        EXPECT_FALSE(r.complete());
        EXPECT_TRUE(r.refusedReason.startsWith(c.reason)) << r.refusedReason.toStdString();
        EXPECT_EQ(r.scriptsRun(), 0);
    }
    EXPECT_TRUE(filesUnder(temp).isEmpty());
}

TEST_F(ManualSyncTest, PackageKeptInTheQueryFolderUnderAQueryFilesNameLeavesTheFolderAlone)
{
    // The package sits in the query folder under a query file's name plus .zip. The run must
    // finish and leave every file of that folder as it was.
    const QString queryFolder = scratch("data/query");
    writeTextFile(queryFolder + "apbs-all-2023-q1.sql", "select 1");
    const QString inside = queryFolder + "apbs-all-2023-q1.sql.zip";
    writePackage(inside, {{"01.sql", "insert into ref_urutan (script) values ('x');"}});
    const QStringList before = filesUnder(queryFolder);

    const ManualSyncResult r = run(inside);

    EXPECT_TRUE(r.complete()) << r.refusedReason.toStdString();
    EXPECT_EQ(rows("select script from ref_urutan"), QStringList({"x"}));
    EXPECT_EQ(filesUnder(queryFolder), before);
    EXPECT_EQ(readFileBytes(queryFolder + "apbs-all-2023-q1.sql"), "select 1");
}

TEST_F(ManualSyncTest, CancelBetweenStatementsRollsBackTheScriptInProgress)
{
    writePackage(package + "paket.zip", {{"01.sql", "insert into ref_urutan (script) values ('satu');"},
                                         {"02.sql", "insert into ref_urutan (script) values ('dua a');\n"
                                                    "insert into ref_urutan (script) values ('dua b');\n"
                                                    "insert into ref_urutan (script) values ('dua c');"},
                                         {"03.sql", "insert into ref_urutan (script) values ('tiga');"}});
    std::atomic_bool cancel{false};
    // Asked to stop after the second statement of 02.sql.
    int seen = 0;
    // The fifth progress report, which comes while 02.sql runs, raises cancel.
    recorder.onProgress = [&] {
        if (++seen == 5)
            cancel = true;
    };

    const ManualSyncResult r = run(package + "paket.zip", &cancel);

    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.complete());
    // Only 01.sql counts as run. Every statement of 02.sql already executed is rolled back, 03.sql
    // never runs, and no transaction is left open.
    ASSERT_EQ(r.scriptsRun(), 1);
    EXPECT_EQ(r.scripts[0].path, "01.sql");
    EXPECT_EQ(rows("select script from ref_urutan order by n"), QStringList({"satu"}));
    EXPECT_FALSE(db.inTransaction());
}

} // namespace
