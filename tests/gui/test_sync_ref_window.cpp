// The full synchronisation window against tolip-devserver: it waits for the server, runs to OK with the
// success notice, and "Batal" pressed while it still waits ends the run after its first request, quietly.
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/sync/TFormSyncRef.h"
#include "server/PasswordReset.h"
#include "test_http_devserver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Each test gets a fully logged-in session for the server's school, a year file built for it, and
// a prompter that records alerts.
class SyncRefWindowTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        m_previous = installPrompter(&prompts);
        const QString password = QStringLiteral("Sandi-Sekolah-1");
        // Being static, this runs once per process, and its exit code is ignored.
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    password.toUtf8() + '\n');
        (void)added; // a user added by another suite keeps working
        school.yearText = QStringLiteral("2023");
        {
            Database store;
            store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
            // The school id is read from the server's database by NPSN; the ASSERT stops the setup
            // if the server has no such school.
            Statement st(store, QStringLiteral("select sekolah_id from sekolah where npsn=?1"));
            st.bind(1, school.npsn);
            ASSERT_TRUE(st.step());
            school.sekolahId = GuidTextToId(st.text(0));
        }
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, password));
        frame.serverSettings = settings();
        frame.account = configuredSchoolAccount(dm, QStringLiteral("2023"));
        frame.session.Login = true;
        frame.session.sekolah_id = school.sekolahId;
        frame.session.pengguna_id = school.penggunaId;
        frame.session.Username = school.email;
        frame.session.email = school.email;
        frame.session.NPSN = school.npsn;
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.tahun_aktif = QStringLiteral("2023");
    }
    void TearDown() override
    {
        // Maintenance is switched off here as well, so a test that stopped midway cannot leave the
        // server in maintenance for the next one.
        server().admin({"maintenance", "off"});
        installPrompter(m_previous);
        ServerTest::TearDown();
    }

    // Polls the open window (also inside the run's own event loop) until done() holds, then acts once.
    static void whenReady(QDialog& form, std::function<bool()> done, std::function<void()> act)
    {
        // The timer is owned by the form and ticks every 10 ms inside any running event loop,
        // exec() or the run's own.
        auto* poll = new QTimer(&form);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, done = std::move(done), act = std::move(act)] {
            if (!done())
                return;
            poll->stop();
            act();
        });
        poll->start();
    }
    QStringList alerts() const
    {
        QStringList texts;
        for (const PromptRecord& r : prompts.records())
            if (r.call == PromptRecord::Call::AlertMessage)
                texts << r.text;
        return texts;
    }
    // The label is looked up by object name; a wrong name gives null and crashes the test.
    static QString text(QDialog& form, const char* name) { return form.findChild<QLabel*>(name)->text(); }

    SchoolFixture school;
    TDM dm;
    TestFrame frame{dm};
    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
};

} // namespace

TEST_F(SyncRefWindowTest, RunsToOkWithTheSuccessNotice)
{
    TFormSyncRef form(frame);
    EXPECT_EQ(form.windowTitle(), "Sinkronisasi");
    // Before exec() the connection line shows the no-connection text.
    EXPECT_EQ(text(form, "lInfoCon"), "Tidak ada koneksi internet");
    EXPECT_EQ(form.getNPSN, school.npsn);
    // exec() starts the run and returns only once the run has ended.
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.result().outcome, FullSyncResult::Outcome::Done) << form.result().status.toStdString();
    EXPECT_EQ(text(form, "lInfoCon"), "Terhubung dengan server");
    EXPECT_TRUE(text(form, "arInfo").contains("Sinkron Selesai ....")) << text(form, "arInfo").toStdString();
    EXPECT_EQ(alerts(), QStringList{"<b>Sync Data Berhasil</b>"});
    // A non-zero ptk count shows that data was pulled into the year file.
    EXPECT_NE(firstValue(dm.Con1, "select count(*) from ptk"), "0");
}

TEST_F(SyncRefWindowTest, BatalWhileWaitingKeepsProbingAndEndsWithCancelOnceTheServerAnswers)
{
    // With the server in maintenance, the probe every 100 ms keeps getting the maintenance answer,
    // which holds the window in its waiting state.
    ASSERT_EQ(server().admin({"maintenance", "on", "2"}), 0);
    TFormSyncRef form(frame);
    form.setProbeIntervalMs(100);
    bool openAfterBatal = false;
    whenReady(
        form, [&] { return text(form, "lInfoCon") == "Server sedang maintenance"; },
        [&] {
            form.findChild<QPushButton*>("btnBatal")->click();
            // Still waiting: the window stays and keeps probing until the server is back.
            whenReady(
                form, [&] { return true; },
                [&] {
                    openAfterBatal = form.isVisible() && !form.isSync();
                    server().admin({"maintenance", "off"});
                });
        });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(openAfterBatal);
    // The run ends Cancelled with no alert, and no ptk row arrives after the first request.
    EXPECT_TRUE(form.isTerminate());
    EXPECT_EQ(form.result().outcome, FullSyncResult::Outcome::Cancelled);
    EXPECT_TRUE(alerts().isEmpty()) << "a cancellation shows no notice";
    EXPECT_EQ(firstValue(dm.Con1, "select count(*) from ptk"), "0") << "nothing after the first request";
}

TEST_F(SyncRefWindowTest, TheCloseBoxDuringTheRunWaitsForTheRunToStop)
{
    TFormSyncRef form(frame);
    bool openAfterClose = false;
    whenReady(
        form, [&] { return form.isSync(); },
        [&] {
            // close() during the run does not hide the window; it stays until the run has stopped,
            // then ends Rejected and Cancelled.
            form.close();
            openAfterClose = form.isVisible();
        });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(openAfterClose) << "the window stays until the run has stopped";
    EXPECT_EQ(form.result().outcome, FullSyncResult::Outcome::Cancelled);
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(SyncRefWindowTest, AServerThatDoesNotAnswerNeverFreezesTheWindow)
{
    // The probe waits four seconds for its answer; the window's own timer must keep ticking meanwhile.
    ASSERT_EQ(server().admin({"fault", "set", "/api/utils/infoconnection", "--delay", "4000", "--times", "1"}), 0);
    TFormSyncRef form(frame);
    form.setProbeIntervalMs(100);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    // A 20 ms timer measures the longest gap between its own ticks; a gap of 500 ms or more would
    // mean the window's thread sat waiting on the network.
    auto* tick = new QTimer(&form);
    tick->setInterval(20);
    QObject::connect(tick, &QTimer::timeout, &form, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        // The reject comes at 3000 ms, before the delayed 4000 ms answer, so the connection label
        // still shows no connection.
        if (now > 3000) // the probe has been waiting for about two seconds by now
            form.reject();
    });
    tick->start();
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_LT(longestGap, 500) << "the window's thread waited for the network";
    EXPECT_EQ(text(form, "lInfoCon"), "Tidak ada koneksi internet") << "no answer yet";
    server().clearFaults();
}
