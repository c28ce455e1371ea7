// Manual synchronisation from a package file: unpacking with the safety checks, the scripts' order and
// transactions, the log of failing statements, and cancelling.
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

struct Member
{
    enum Kind { File, Folder, Symlink };
    QString name;
    QByteArray content; // a file's bytes; a link's target
    Kind kind = File;
};

enum class Format { Zip, SevenZip };

// Writes an archive as a data carrier would bring it, members as given (unsafe ones too).
void writePackage(const QString& path, const QList<Member>& members, Format format = Format::Zip)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    if (format == Format::Zip)
        ASSERT_EQ(archive_write_set_format_zip(a.get()), ARCHIVE_OK);
    else
        ASSERT_EQ(archive_write_set_format_7zip(a.get()), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a.get(), QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Member& m : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(e.get(), m.name.toUtf8().constData());
        switch (m.kind) {
        case Member::File:
            archive_entry_set_filetype(e.get(), AE_IFREG);
            archive_entry_set_perm(e.get(), 0644);
            archive_entry_set_size(e.get(), m.content.size());
            break;
        case Member::Folder:
            archive_entry_set_filetype(e.get(), AE_IFDIR);
            archive_entry_set_perm(e.get(), 0755);
            break;
        case Member::Symlink:
            archive_entry_set_filetype(e.get(), AE_IFLNK);
            archive_entry_set_perm(e.get(), 0777);
            archive_entry_set_symlink(e.get(), m.content.constData());
            break;
        }
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK) << m.name.toStdString();
        if (m.kind == Member::File && !m.content.isEmpty()) {
            ASSERT_EQ(archive_write_data(a.get(), m.content.constData(), m.content.size()), m.content.size());
        }
    }
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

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

// Every file under a folder, relative, sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

class ManualSyncTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        temp = scratch("user/query");
        data = scratch("data");
        package = scratch("carrier");
        db.open(scratch("year") + "DUMAClient2023.db", dbKey());
        // A reference table and a log of what ran, in order.
        db.exec("create table ref_sekolah (id integer primary key, nama text not null);"
                "create table urutan (n integer primary key autoincrement, script text not null)");
    }

    ManualSyncResult run(const QString& path, const std::atomic_bool* cancel = nullptr)
    {
        ManualSync sync(db, temp, data);
        sync.setObserver(&recorder);
        sync.setCancelFlag(cancel);
        return sync.run(path);
    }
    QStringList rows(const QString& sql)
    {
        Statement st(db, sql);
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }
    QString logText() const { return QString::fromUtf8(readFileBytes(data + "syncmanual.log")); }

    QString temp, data, package;
    Database db;
    ManualSyncRecorder recorder;
};

TEST_F(ManualSyncTest, ScriptsInSubFoldersRunInPathOrderEachCommittedWithFailuresLogged)
{
    // b/ sorts after a/ although it comes first in the archive; the middle statement of a/ fails.
    const QByteArray first = "insert into urutan (script) values ('a');\n"
                             "insert into ref_sekolah (id, nama) values (1, 'Satu');\n"
                             "insert into ref_sekolah (id, nama) values (2, null);\n"
                             "insert into ref_sekolah (id, nama) values (3, 'Tiga; dengan titik koma');\n";
    const QByteArray second = "-- perbarui\ninsert into urutan (script) values ('b');\n"
                              "insert or replace into ref_sekolah (id, nama) values (1, 'Satu baru')";
    writePackage(
        package + "paket.zip",
        {{"b/02.sql", second}, {"a/", {}, Member::Folder}, {"a/01.sql", first}, {"a/catatan.txt", "bukan skrip"}});

    const ManualSyncResult r = run(package + "paket.zip");

    EXPECT_TRUE(r.complete());
    ASSERT_EQ(r.scriptsRun(), 2);
    EXPECT_EQ(r.scripts[0].path, "a/01.sql");
    EXPECT_EQ(r.scripts[0].statements, 4);
    EXPECT_EQ(r.scripts[0].failed, 1);
    EXPECT_EQ(r.scripts[1].path, "b/02.sql");
    EXPECT_EQ(r.scripts[1].statements, 2);
    EXPECT_EQ(r.scripts[1].failed, 0);
    EXPECT_EQ(r.statementsRun, 6);
    EXPECT_EQ(r.statementsFailed, 1);
    EXPECT_EQ(r.logPath, data + "syncmanual.log");

    EXPECT_EQ(rows("select script from urutan order by n"), QStringList({"a", "b"}));
    EXPECT_EQ(rows("select nama from ref_sekolah order by id"), QStringList({"Satu baru", "Tiga; dengan titik koma"}));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(logText(), "NOT NULL constraint failed: ref_sekolah.nama\r"
                         "insert into ref_sekolah (id, nama) values (2, null);\n");

    EXPECT_EQ(filesUnder(temp + "paket/"), QStringList({"a/01.sql", "a/catatan.txt", "b/02.sql"}));
    EXPECT_EQ(recorder.steps, QStringList(2, "Eksekusi Sinkronisasi File ...."));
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
    EXPECT_FALSE(QFile::exists(data + "syncmanual.log"));
}

TEST_F(ManualSyncTest, SecondPackageOfTheSameNameReplacesTheFirstsFiles)
{
    writePackage(package + "paket.zip", {{"01.sql", "insert into urutan (script) values ('lama');"},
                                         {"lama/02.sql", "insert into urutan (script) values ('lama 2');"}});
    ASSERT_TRUE(run(package + "paket.zip").complete());
    writePackage(package + "baru/paket.zip", {{"01.sql", "insert into urutan (script) values ('baru');"}});

    const ManualSyncResult r = run(package + "baru/paket.zip");

    EXPECT_TRUE(r.complete());
    EXPECT_EQ(r.scriptsRun(), 1);
    EXPECT_EQ(filesUnder(temp + "paket/"), QStringList({"01.sql"}));
    EXPECT_EQ(readFileBytes(temp + "paket/01.sql"), "insert into urutan (script) values ('baru');");
    EXPECT_EQ(rows("select script from urutan order by n"), QStringList({"lama", "lama 2", "baru"}));
}

TEST_F(ManualSyncTest, UnsafeMemberRefusesTheWholePackage)
{
    struct Case
    {
        const char* what;
        Member member;
        const char* reason;
    };
    const Case cases[] = {
        {"parent folder", {"sub/../../lepas.sql", "insert into urutan (script) values ('x');"}, "\"..\""},
        {"absolute path", {"/tmp/lepas.sql", "insert into urutan (script) values ('x');"}, "absolut"},
        {"drive letter", {"C:/lepas.sql", "insert into urutan (script) values ('x');"}, "drive"},
        {"backslash parent", {"..\\lepas.sql", "insert into urutan (script) values ('x');"}, "\"..\""},
        {"symbolic link", {"tautan.sql", "/etc/passwd", Member::Symlink}, "tautan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = package + "jahat.zip";
        QFile::remove(path);
        // A safe script first: it must not run either.
        writePackage(path, {{"01.sql", "insert into urutan (script) values ('aman');"}, c.member});
        const QStringList before = filesUnder(home());

        const ManualSyncResult r = run(path);

        EXPECT_FALSE(r.complete());
        EXPECT_TRUE(r.refusedReason.contains(c.reason)) << r.refusedReason.toStdString();
        EXPECT_TRUE(r.refusedReason.startsWith("File paket ditolak")) << r.refusedReason.toStdString();
        EXPECT_EQ(r.scriptsRun(), 0);
        EXPECT_EQ(rows("select count(*) from urutan"), QStringList({"0"}));
        EXPECT_FALSE(QFileInfo::exists(temp + "jahat"));
        EXPECT_EQ(filesUnder(home()), before);
        EXPECT_EQ(recorder.statuses.value(recorder.statuses.size() - 1), r.refusedReason);
    }
}

TEST_F(ManualSyncTest, MissingOrUnreadablePackageRunsNothing)
{
    writeTextFile(package + "rusak.zip", "bukan arsip");
    writeTextFile(package + ".zip", "");
    const struct
    {
        QString path;
        const char* reason;
    } cases[] = {
        {package + "tidak-ada.zip", "File paket tidak ditemukan"},
        {package + "rusak.zip", "File paket tidak dapat dibaca"},
        {package + ".zip", "Nama file paket tidak dapat dipakai"},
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

TEST_F(ManualSyncTest, PackageKeptInItsOwnWorkFolderIsRefusedAndKept)
{
    const QString inside = temp + "paket/salinan/paket.zip";
    writePackage(inside, {{"01.sql", "insert into urutan (script) values ('x');"}});
    const ManualSyncResult r = run(inside);
    EXPECT_TRUE(r.refusedReason.startsWith("File paket berada di dalam folder kerjanya"))
        << r.refusedReason.toStdString();
    EXPECT_TRUE(QFileInfo::exists(inside));
    EXPECT_EQ(rows("select count(*) from urutan"), QStringList({"0"}));
}

TEST_F(ManualSyncTest, CancelBetweenStatementsRollsBackTheScriptInProgress)
{
    writePackage(package + "paket.zip", {{"01.sql", "insert into urutan (script) values ('satu');"},
                                         {"02.sql", "insert into urutan (script) values ('dua a');\n"
                                                    "insert into urutan (script) values ('dua b');\n"
                                                    "insert into urutan (script) values ('dua c');"},
                                         {"03.sql", "insert into urutan (script) values ('tiga');"}});
    std::atomic_bool cancel{false};
    // Asked to stop after the second statement of 02.sql.
    int seen = 0;
    recorder.onProgress = [&] {
        if (++seen == 5)
            cancel = true;
    };

    const ManualSyncResult r = run(package + "paket.zip", &cancel);

    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.complete());
    ASSERT_EQ(r.scriptsRun(), 1);
    EXPECT_EQ(r.scripts[0].path, "01.sql");
    EXPECT_EQ(rows("select script from urutan order by n"), QStringList({"satu"}));
    EXPECT_FALSE(db.inTransaction());
}

} // namespace
