// The approval status window against tolip-devserver: a decision is told and the window closes; a server that
// does not answer leaves it open with the connection line saying so.
#include "Builders.h"
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/ConnectionLine.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/sync/TFormSyncCekStatus.h"
#include "server/PasswordReset.h"
#include "server/ServerAccount.h"
#include "test_http_devserver.h"

#include <QLabel>

namespace {

// Each test starts with a school account on the dev server and a 2023 year file whose budget row
// is submitted but has no approval date. The server's own database holds a matching row already
// marked approved with an approval date, so the window has a decision to fetch.
class CekStatusWindowTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The scripted prompter records alerts instead of showing them, and the previous prompter
        // is kept so TearDown can put it back.
        m_previous = installPrompter(&prompts);
        school.yearText = QStringLiteral("2023");
        const QString password = QStringLiteral("Sandi-Sekolah-1");
        // Being static, this runs once per process, whichever test comes first, and its exit code
        // is ignored because the account may already exist; the password is fed on stdin with a
        // trailing newline.
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    password.toUtf8() + '\n');
        (void)added;
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        // The year file stores the same password, so configuredSchoolAccount can sign in with what
        // the server was given.
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, password));
        frame.serverSettings = settings();
        frame.account = configuredSchoolAccount(dm, QStringLiteral("2023"));
        frame.session.tahun_anggaran = QStringLiteral("2023");

        budget = UniqueId();
        BudgetRow().id(budget).source(3).active().submittedOn("2023-02-01 09:00:00").insert(dm.Con1);
        // The server's database file is written directly so the server already reports this budget
        // with is_approve 1 and an approval date.
        Database store;
        store.open(server().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        Statement st(store, QStringLiteral("insert or replace into anggaran (npsn, tahun, id_anggaran, "
                                           "id_ref_sumber_dana, is_revisi, is_approve, tanggal_pengajuan, "
                                           "tanggal_pengesahan, is_aktif, soft_delete) values (?1, 2023, ?2, 3, 0, 1, "
                                           "'2023-02-01 09:00:00', '2023-02-10 10:00:00', 1, 0)"));
        // The id is passed to the server without the leading character of IdToGuidText's form,
        // keeping the 36 that follow (the length of a hyphenated GUID), lowercased, so both sides
        // name the budget with the same text.
        st.bind(1, school.npsn).bind(2, IdToGuidText(budget).mid(1, 36).toLower());
        st.execute();
    }
    void TearDown() override
    {
        installPrompter(m_previous);
        ServerTest::TearDown();
    }
    // Only AlertMessage calls are kept, in the order they were recorded; prompts of any other kind
    // are ignored.
    QStringList alerts() const
    {
        QStringList out;
        for (const PromptRecord& r : prompts.records())
            if (r.call == PromptRecord::Call::AlertMessage)
                out << r.text;
        return out;
    }

    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
    SchoolFixture school;
    TDM dm;
    TestFrame frame{dm};
    QString budget;
};

} // namespace

TEST_F(CekStatusWindowTest, DecisionIsToldAndTheWindowCloses)
{
    // Showing the window is enough for it to start checking; the test only waits, up to 15
    // seconds, for the window to close by itself.
    TFormSyncCekStatus window(frame, nullptr, 20);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, 15000));
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // Exactly one alert is expected, naming the fund source and the decision fetched from the
    // server.
    EXPECT_EQ(alerts(),
              QStringList{QStringLiteral("<b>Info Get Status Pengesahan</b><br>BOS Daerah <b>Disetujui</b>")});
    EXPECT_EQ(window.connectionLine()->label()->text(), QStringLiteral("Terhubung dengan server"));
    // The decision is copied into the local row, so is_approve reads 1 afterwards.
    EXPECT_EQ(firstValue(dm.Con1, "select is_approve from anggaran where id_anggaran='" + budget + "'"),
              QStringLiteral("1"));
}

TEST_F(CekStatusWindowTest, ServerThatDoesNotAnswerLeavesTheWindowOpen)
{
    // The connection check endpoint answers 500, so the window counts the server as unreachable.
    ASSERT_EQ(server().admin({"fault", "set", "/api/utils/infoconnection", "--status", "500"}), 0);
    TFormSyncCekStatus window(frame, nullptr, 20);
    window.show();
    ASSERT_TRUE(waitUntil(
        [&] { return window.connectionLine()->label()->text() == QLatin1String("Tidak terhubung dengan server"); },
        15000));
    // The window stays open and nothing is alerted, and the local approval date is still null, so
    // nothing was copied.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(firstValue(dm.Con1,
                         "select ifnull(tanggal_pengesahan, 'null') from anggaran where id_anggaran='" + budget + "'"),
              QStringLiteral("null"));
    // The window will not close on its own in this case, so reject() closes it.
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CekStatusWindowTest, Screenshots)
{
    // This test makes pictures rather than checks and is skipped unless the screenshot folder is
    // set.
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    // Only the budget endpoint fails here, so the connection succeeds and the run ends at the
    // "Sync Gagal" step.
    ASSERT_EQ(server().admin({"fault", "set", "/api/anggaran/last", "--status", "500"}), 0);
    TFormSyncCekStatus failed(frame, nullptr, 20);
    failed.show();
    ASSERT_TRUE(waitUntil([&] { return failed.stepLabel()->text() == QLatin1String("Sync Gagal....."); }, 15000));
    EXPECT_TRUE(failed.grab().save(shots + "/cek-status-failed.png"));
    failed.reject();

    // The faults are cleared first so that only the connection check fails for the second picture.
    server().clearFaults();
    ASSERT_EQ(server().admin({"fault", "set", "/api/utils/infoconnection", "--status", "500"}), 0);
    TFormSyncCekStatus offline(frame, nullptr, 20);
    offline.show();
    ASSERT_TRUE(waitUntil(
        [&] { return offline.connectionLine()->label()->text() == QLatin1String("Tidak terhubung dengan server"); },
        15000));
    EXPECT_TRUE(offline.grab().save(shots + "/cek-status-offline.png"));
    offline.reject();
}
