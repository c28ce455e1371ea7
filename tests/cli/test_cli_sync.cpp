// sync manual: a package's scripts run against the year file from the command line.
#include "Builders.h"
#include "DevServerProcess.h"
#include "SchoolFixture.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/TDM.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// A ZIP package; a member whose text starts with "->" is a symbolic link to the rest.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members)
{
    // The writer is released through archive_write_free on every way out, including an ASSERT that
    // returns early from this void function.
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    ASSERT_EQ(archive_write_set_format_zip(a.get()), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(a.get(), QFile::encodeName(path).constData()), ARCHIVE_OK);
    // Each member's name becomes its path in the archive; for example, the text "->/etc/passwd"
    // makes a symbolic link whose target is "/etc/passwd", taken from the third character on.
    for (const auto& [name, text] : members) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(e.get(), name.toUtf8().constData());
        const bool link = text.startsWith("->");
        // A link carries no size and no data. A regular member declares its byte count before the
        // header is written, and exactly that many bytes follow it.
        archive_entry_set_filetype(e.get(), link ? AE_IFLNK : AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        if (link)
            archive_entry_set_symlink(e.get(), text.mid(2).constData());
        else
            archive_entry_set_size(e.get(), text.size());
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK);
        if (!link) {
            // archive_write_data returns the number of bytes it wrote, so a short write fails here
            // and is not left as a truncated member.
            ASSERT_EQ(archive_write_data(a.get(), text.constData(), text.size()), text.size());
        }
    }
    // Closing writes the end of the ZIP; without it the command would be given an incomplete
    // package.
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

// Each test starts from a 2023 year file with an extra table whose only column is NOT NULL. A
// script can therefore make exactly one statement fail by inserting null.
class CliSyncTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        db.exec("create table ref_uji_sinkron (nama text not null)");
    }
    // Rows come back in rowid order, which is insertion order, so the list shows the order in
    // which statements of the scripts took effect.
    QStringList names()
    {
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        Statement st(db, "select nama from ref_uji_sinkron order by rowid");
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }
    // The step lines before the JSON result, and the result.
    static QStringList stepLines(const QByteArray& out)
    {
        // Everything before the first '{' is step output. Skipping empty parts drops the blank
        // piece after the last newline.
        return QString::fromUtf8(out.left(out.indexOf('{'))).split('\n', Qt::SkipEmptyParts);
    }
    static QJsonObject resultOf(const QByteArray& out)
    {
        return QJsonDocument::fromJson(out.mid(out.indexOf('{'))).object();
    }
};

// The package stores b/02.sql before a/01.sql, yet a/01.sql is expected to run first. The null
// insert fails without stopping the rest of its script: satu and tiga are kept, then dua from the
// second script.
TEST_F(CliSyncTest, RunsEveryScriptAndLogsTheFailingStatement)
{
    const QString package = scratch("carrier") + "paket.zip";
    writeZip(package, {{"b/02.sql", "insert into ref_uji_sinkron values ('dua');"},
                       {"a/01.sql", "insert into ref_uji_sinkron values ('satu');\n"
                                    "insert into ref_uji_sinkron values (null);\n"
                                    "insert into ref_uji_sinkron values ('tiga');"}});
    // Starting at -1 means a run that never reports an exit code cannot pass as a success.
    int status = -1;
    QByteArray errors;
    const QByteArray out = runCli({"sync", "manual", package}, &status, &errors);

    EXPECT_EQ(status, 0) << errors.toStdString();
    EXPECT_EQ(stepLines(out),
              QStringList({"script a/01.sql: 3 statements, 1 failed", "script b/02.sql: 1 statements, 0 failed"}));
    const QJsonObject r = resultOf(out);
    EXPECT_EQ(r["scriptsRun"].toInt(), 2);
    // Four statements come from three in a/01.sql plus one in b/02.sql; only the null insert
    // fails.
    EXPECT_EQ(r["statementsRun"].toInt(), 4);
    EXPECT_EQ(r["statementsFailed"].toInt(), 1);
    EXPECT_TRUE(r["refused"].isNull());
    EXPECT_EQ(r["scripts"].toArray().at(0).toObject()["path"].toString(), "a/01.sql");
    EXPECT_EQ(QFileInfo(r["log"].toString()).canonicalFilePath(),
              QFileInfo(home() + "syncmanual.log").canonicalFilePath());
    EXPECT_EQ(names(), QStringList({"satu", "tiga", "dua"}));
    // Each log entry is the database error, a carriage return, then the failing statement with its
    // newline.
    EXPECT_EQ(readFileBytes(home() + "syncmanual.log"),
              "NOT NULL constraint failed: ref_uji_sinkron.nama\rinsert into ref_uji_sinkron values (null);\n");
    // Unpacked in a temporary folder of its own, never in the program's query/; the year file was copied first.
    EXPECT_FALSE(QFileInfo::exists(home() + "query/paket"));
    EXPECT_TRUE(QFileInfo(r["backup"].toString()).fileName().startsWith("DUMAClient2023-sync-manual-"))
        << r["backup"].toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(r["backup"].toString()));
}

// A package with a link member is refused before any script runs, even though its 01.sql is a
// valid insert. A missing package is refused as well.
TEST_F(CliSyncTest, RefusedOrMissingPackageExitsOneWithTheReason)
{
    const QString unsafe = scratch("carrier") + "jahat.zip";
    writeZip(unsafe, {{"01.sql", "insert into ref_uji_sinkron values ('satu');"}, {"02.sql", "->/etc/passwd"}});
    const struct
    {
        QString package;
        const char* reason;
    } cases[] = {
        {unsafe, "File paket ditolak: isi \"02.sql\" adalah tautan"},
        {scratch("carrier") + "tidak-ada.zip", "File paket tidak ditemukan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package.toStdString());
        int status = -1;
        QByteArray errors;
        const QByteArray out = runCli({"sync", "manual", c.package}, &status, &errors);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(errors.startsWith(c.reason)) << errors.toStdString();
        // On refusal no step lines are printed, and the JSON "refused" text starts with the same
        // reason as standard error.
        EXPECT_TRUE(stepLines(out).isEmpty());
        EXPECT_TRUE(resultOf(out)["refused"].toString().startsWith(c.reason));
        EXPECT_TRUE(names().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(home() + "query/jahat"));
    }
}

} // namespace

// sync status against tolip-devserver: a decision written, then a check that fails on the server's answer.
TEST_F(CliSyncTest, StatusWritesTheDecisionsAndFailsWithTheStatusText)
{
    const SchoolFixture school;
    DevServerProcess& server = devServer();
    // The static keeps the user add to once per test process; its result is then required to be
    // zero.
    static const int added =
        server.adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name", "Bendahara",
                               "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                              "Sandi-Sekolah-1\n");
    ASSERT_EQ(added, 0);
    const QString budget = UniqueId();
    {
        TDM dm;
        dm.openCon1(home() + "DUMAClient2023.db");
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, QStringLiteral("Sandi-Sekolah-1")));
        // The local budget is submitted but carries no approval date, so the status check has a
        // decision to fetch for it.
        BudgetRow().id(budget).source(5).active().submittedOn("2023-02-01 09:00:00").insert(dm.Con1);
        Database store;
        store.open(server.dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        // The server's copy of the same budget is not approved and carries the reason "Volume
        // salah", which comes back as a rejection ("Ditolak").
        Statement st(store, QStringLiteral("insert or replace into anggaran (npsn, tahun, id_anggaran, "
                                           "id_ref_sumber_dana, is_revisi, is_approve, alasan_penolakan, "
                                           "tanggal_pengajuan, tanggal_pengesahan, is_aktif, soft_delete) values "
                                           "(?1, 2023, ?2, 5, 0, 0, 'Volume salah', '2023-02-01 09:00:00', "
                                           "'2023-02-10 10:00:00', 1, 0)"));
        // The first character of the GUID text is dropped and the 36 characters after it are kept,
        // lower-cased, as the server row's budget id.
        st.bind(1, school.npsn).bind(2, IdToGuidText(budget).mid(1, 36).toLower());
        st.execute();
    }
    const QStringList at{"--server", server.url()};
    int status = 0;
    QByteArray errors;
    const QJsonObject r =
        QJsonDocument::fromJson(runCli(QStringList{"sync", "status"} + at, &status, &errors)).object();
    ASSERT_EQ(status, 0) << errors.constData();
    EXPECT_EQ(r["outcome"].toString(), QStringLiteral("decided"));
    EXPECT_EQ(r["notice"].toString(), QStringLiteral("<b>Info Get Status Pengesahan</b><br>Lainnya <b>Ditolak</b>"));
    EXPECT_EQ(r["decisions"].toArray()[0].toObject()["alasan_penolakan"].toString(), QStringLiteral("Volume salah"));

    // Without a body, only the 500 status is set. The decisions written by the first run do not
    // make the second run succeed.
    ASSERT_EQ(server.admin({"fault", "set", "/api/anggaran/last", "--status", "500"}), 0);
    runCli(QStringList{"sync", "status"} + at, &status, &errors);
    server.clearFaults();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Error Get Status : ")) << errors.constData();
}
