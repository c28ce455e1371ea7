// tolip-cli asks the server's probe before every server operation, as the windows do: maintenance and a
// server that does not answer stop it with the window's text and a non-zero exit, before any other request.
#include "DevServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

namespace {

class CliMaintenanceTest : public TolipTest
{
protected:
    // One dev server serves every test of the suite. A non-empty message from start is reported as
    // a failure.
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<DevServerProcess>();
        const QString failure = s_server->start(true);
        if (!failure.isEmpty())
            FAIL() << failure.toStdString();
    }
    static void TearDownTestSuite() { s_server.reset(); }
    // Maintenance is switched off and faults are cleared before the base teardown. A test that
    // stops midway therefore leaves the shared server answering normally for the next test.
    void TearDown() override
    {
        s_server->admin({"maintenance", "off"});
        s_server->clearFaults();
        TolipTest::TearDown();
    }

    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    // install replaces TOLIP_INSTALL_DIR for one run, while the binary itself still starts from
    // installDir(). An empty install keeps the default folder.
    Run cli(const QStringList& args, const QString& install = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", install.isEmpty() ? installDir() : install);
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        // Closing stdin gives the child end of input at once, so no read of it can wait.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // The exit code becomes status, and both output streams are decoded as UTF-8.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    static inline std::unique_ptr<DevServerProcess> s_server;
};

TEST_F(CliMaintenanceTest, ServerOperationsStopWithTheWindowsTextDuringMaintenance)
{
    const struct
    {
        QStringList command;
    } operations[] = {{{"server", "token"}}, {{"server", "token", "--registration"}}, {{"reports", "update"}}};
    // Both maintenance codes must stop the operations in the same way.
    for (const char* code : {"2", "3"}) {
        ASSERT_EQ(s_server->admin({"maintenance", "on", code}), 0);
        // This is the /token count before the operations. If it is unchanged afterwards, each
        // operation stopped at the probe before it asked for a token.
        const int tokens = s_server->requestCount("POST", "/token");
        for (const auto& op : operations) {
            const Run r = cli(QStringList{"--server", s_server->url()} + op.command);
            EXPECT_NE(r.status, 0) << op.command.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains("Server sedang maintenance")) << r.err.toStdString();
        }
        EXPECT_EQ(s_server->requestCount("POST", "/token"), tokens) << "nothing is asked of a server in maintenance";
        // The probe command also exits non-zero, but it reports the maintenance text on standard
        // output rather than standard error.
        const Run probe = cli({"--server", s_server->url(), "server", "probe"});
        EXPECT_NE(probe.status, 0);
        EXPECT_TRUE(probe.out.contains("Server sedang maintenance")) << probe.out.toStdString();
    }

    // With maintenance off, the same token operation must succeed, which shows that the stop came
    // from maintenance alone.
    ASSERT_EQ(s_server->admin({"maintenance", "off"}), 0);
    const Run token = cli({"--server", s_server->url(), "server", "token"});
    EXPECT_EQ(token.status, 0) << token.err.toStdString();

    // An address where no server answers must give the connection-failure text instead.
    const Run down = cli({"--server", "http://127.0.0.1:9", "server", "token"});
    EXPECT_NE(down.status, 0);
    EXPECT_TRUE(down.err.contains("Tidak terhubung dengan server")) << down.err.toStdString();
}

TEST_F(CliMaintenanceTest, AStalledServerEndsWithinTheDeploymentsIdleTimeOut)
{
    // An installation folder of the test's own: the shipped files, with a one-second idle time-out.
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    // Every shipped entry is linked into the test's own folder except deployment.ini, which gets
    // an edited copy below.
    for (const QFileInfo& f : QDir(installDir()).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.fileName() == "deployment.ini")
            continue;
        ASSERT_TRUE(QFile::link(f.absoluteFilePath(), install.filePath(f.fileName()))) << f.fileName().toStdString();
    }

    QFile shipped(installDir() + "deployment.ini");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    // These are plain text replacements, so a shipped value written any other way stays unchanged.
    text.replace("idle_timeout=120", "idle_timeout=1");
    text.replace("connect_timeout=10", "connect_timeout=1");
    QFile own(install.filePath("deployment.ini"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(text);
    own.close();

    // The server holds its /token answer for 20,000 ms. A run that ends in under 20 seconds
    // therefore shows the client gave up on its own idle time-out.
    s_server->setDelay("/token", 20000);
    const auto start = std::chrono::steady_clock::now();
    // The trailing slash keeps the folder in the same form as installDir(), which is joined to
    // file names without a separator.
    const Run r = cli({"--server", s_server->url(), "server", "token"}, install.path() + "/");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.contains("Error Token Sync")) << r.err.toStdString();
    EXPECT_LT(took, std::chrono::seconds(20)) << "before the server's delayed answer";
}

} // namespace
