// The manual synchronisation window: it starts by itself, closes Accepted when the package has run, and
// "Batal" closes it Rejected, stopping work that is running and leaving its script undone.
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/sync/TFormSyncManual.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace {

// This is the step label the window shows while executing scripts; the tests wait for it to know
// that the work has begun.
const QString StepText = QStringLiteral("Eksekusi Sinkronisasi File ....");

// A ZIP package of scripts, (name, text) each.
void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& scripts)
{
    // The deleter frees the writer on every exit, including the early returns a failing ASSERT
    // makes inside this void function.
    std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), &archive_write_free);
    ASSERT_EQ(archive_write_set_format_zip(a.get()), ARCHIVE_OK);
    // encodeName turns the path into the local 8-bit file name form that libarchive's C API takes.
    ASSERT_EQ(archive_write_open_filename(a.get(), QFile::encodeName(path).constData()), ARCHIVE_OK);
    // Entries are written in list order, and a name may carry folders such as "a/01.sql".
    for (const auto& [name, text] : scripts) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(e.get(), name.toUtf8().constData());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        // The size goes into the entry header, so it must be set before archive_write_header, and
        // archive_write_data must then write exactly that many bytes.
        archive_entry_set_size(e.get(), text.size());
        ASSERT_EQ(archive_write_header(a.get(), e.get()), ARCHIVE_OK);
        ASSERT_EQ(archive_write_data(a.get(), text.constData(), text.size()), text.size());
    }
    // Closing writes the end of the archive; a writer freed without closing leaves the file
    // unfinished.
    ASSERT_EQ(archive_write_close(a.get()), ARCHIVE_OK);
}

// Each test gets a logged-in session whose TempLoc is the scratch "query" folder, and a year file
// with an extra table the package scripts insert into.
class SyncManualWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023, SchoolFixture()));
        frame.session.Login = true;
        frame.session.TempLoc = scratch("query");
        // The not null column lets a script insert null and fail just that statement, which the
        // first test counts.
        dm.Con1.exec("create table ref_uji_sinkron (nama text not null)");
    }

    QStringList names()
    {
        // Ordering by rowid returns the names in insertion order.
        Statement st(dm.Con1, "select nama from ref_uji_sinkron order by rowid");
        QStringList out;
        while (st.step())
            out << st.text(0);
        return out;
    }

    // Polls the open window while it runs (also inside the work's own event loop) until done() holds,
    // then runs act once.
    void whenReady(TFormSyncManual& form, std::function<bool()> done, std::function<void()> act)
    {
        // The timer is owned by the form, so it dies with it. Timer events are delivered by
        // whatever event loop is running, exec() or the work's own, so polling goes on during the
        // run.
        auto* poll = new QTimer(&form);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, done = std::move(done), act = std::move(act)] {
            if (!done())
                return;
            // The timer is stopped before act runs, so act runs once even if it spins the event
            // loop itself.
            poll->stop();
            act();
        });
        poll->start();
    }
    // findChild looks the label up by object name and returns null if no child has that name.
    static QLabel* step(TFormSyncManual& form) { return form.findChild<QLabel*>("lbStep"); }
    static void clickBatal(TFormSyncManual& form) { form.findChild<QPushButton*>("btnBatal")->click(); }

    TDM dm;
    TestFrame frame{dm};
};

TEST_F(SyncManualWindowTest, RunsThePackageAndClosesAccepted)
{
    // Two scripts sit in two folders; the second holds two statements, of which the null insert
    // breaks the not null rule.
    const QString package = scratch("carrier") + "paket.zip";
    writeZip(package, {{"a/01.sql", "insert into ref_uji_sinkron values ('satu');"},
                       {"b/02.sql", "insert into ref_uji_sinkron values ('dua'); insert into ref_uji_sinkron values (null);"}});
    TFormSyncManual form(frame, package);
    EXPECT_EQ(form.windowTitle(), "Sinkronisasi NISN");
    EXPECT_EQ(form.findChild<QGroupBox*>("pnlSync")->title(), "Sinkronisasi NISN");
    EXPECT_EQ(form.findChild<QProgressBar*>("pbProgress")->maximum(), 100);

    // The window starts on its own, so exec() alone runs the package through to Accepted.
    EXPECT_EQ(form.exec(), QDialog::Accepted);

    // Only "satu" and "dua" arrive: the null insert failed as one statement while both scripts
    // still count as run.
    EXPECT_EQ(names(), QStringList({"satu", "dua"}));
    EXPECT_EQ(form.result().scriptsRun(), 2);
    EXPECT_EQ(form.result().statementsFailed, 1);
    EXPECT_EQ(step(form)->text(), StepText);
    EXPECT_EQ(form.findChild<QProgressBar*>("pbProgress")->value(), 100);
    // unpacked in a work folder of its own, never in the query folder; the year file was copied first
    EXPECT_FALSE(QFileInfo::exists(scratch("query") + "paket"));
    EXPECT_TRUE(QFileInfo::exists(form.result().backupPath));
}

TEST_F(SyncManualWindowTest, BatalWhileAScriptRunsRollsItBackAndClosesRejected)
{
    const QString package = scratch("carrier") + "lambat.zip";
    // The middle statement takes long enough for the click to land while it runs.
    writeZip(package, {{"01.sql", "insert into ref_uji_sinkron values ('awal');\n"
                                  "with recursive c(x) as (select 1 union all select x + 1 from c where x < 3000000)"
                                  " select count(*) from c;\n"
                                  "insert into ref_uji_sinkron values ('akhir');"}});
    TFormSyncManual form(frame, package);
    bool runningAtClick = false;
    whenReady(
        form, [&] { return step(form)->text() == StepText; },
        [&] {
            // Recording running() at the moment of the click shows that the cancel hit work in
            // progress.
            runningAtClick = form.running();
            clickBatal(form);
        });

    EXPECT_EQ(form.exec(), QDialog::Rejected);

    EXPECT_TRUE(runningAtClick);
    EXPECT_TRUE(form.result().cancelled);
    // Not even "awal", which ran before the click, is left in the table, and no transaction stays
    // open, so the script's statements are undone together.
    EXPECT_EQ(form.result().scriptsRun(), 0);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(dm.Con1.inTransaction());
}

TEST_F(SyncManualWindowTest, RefusedPackageShowsWhyUntilBatal)
{
    // The package file is never written, so the window has nothing to open.
    TFormSyncManual form(frame, scratch("carrier") + "tidak-ada.zip");
    bool openWithReason = false;
    whenReady(
        form, [&] { return step(form)->text().startsWith("File paket tidak ditemukan"); },
        [&] {
            // With the reason on screen the window is visible, not running, and its busy bar is
            // hidden; Batal is then clicked to end exec().
            openWithReason =
                form.isVisible() && !form.running() && !form.findChild<QProgressBar*>("pbBusy")->isVisible();
            clickBatal(form);
        });

    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(openWithReason);
}

TEST_F(SyncManualWindowTest, BatalBeforeTheStartRunsNothing)
{
    const QString package = scratch("carrier") + "paket.zip";
    writeZip(package, {{"01.sql", "insert into ref_uji_sinkron values ('satu');"}});
    TFormSyncManual form(frame, package);
    // The click is queued for 100 ms after the event loop starts; the test expects it to come
    // before the start, so no row is inserted and nothing is unpacked.
    QTimer::singleShot(100, &form, [&] { clickBatal(form); });

    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(scratch("query") + "paket"));
}

} // namespace

namespace {

// Not a check: pictures of the window while a script runs and after a refusal, for the documentation
// (TOLIP_SCREENSHOT_DIR).
TEST_F(SyncManualWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    const QString package = scratch("carrier") + "lambat.zip";
    // The count goes to 6,000,000, twice the cancel test, so the script is still running when the
    // picture is taken.
    writeZip(package, {{"01.sql", "insert into ref_uji_sinkron values ('awal');\n"
                                  "with recursive c(x) as (select 1 union all select x + 1 from c where x < 6000000)"
                                  " select count(*) from c;\n"
                                  "insert into ref_uji_sinkron values ('akhir');"}});
    TFormSyncManual running(frame, package);
    whenReady(
        running, [&] { return running.findChild<QProgressBar*>("pbProgress")->value() > 0; },
        [&] {
            EXPECT_TRUE(running.grab().save(shots + "/sync-manual-running.png"));
            clickBatal(running);
        });
    // The dialog's result is not checked; only the picture matters here.
    running.exec();

    // No file is written under this name, so the window refuses the package and shows why.
    TFormSyncManual refused(frame, scratch("carrier") + "Paket NISN 2023.zip");
    whenReady(
        refused, [&] { return step(refused)->text().startsWith("File paket"); },
        [&] {
            EXPECT_TRUE(refused.grab().save(shots + "/sync-manual-refused.png"));
            clickBatal(refused);
        });
    refused.exec();
}

} // namespace
