// register: the first configuration from the command line against a server of its own.
#include "DevServerProcess.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/TDM.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// One development server is started for the whole suite and shared by every test in it; start()
// returns an empty string on success and the failure text otherwise.
class CliRegisterTest : public TolipTest
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<DevServerProcess>();
        const QString failure = s_server->start(true);
        if (!failure.isEmpty())
            FAIL() << failure.toStdString();
    }
    // Resetting the pointer destroys the server once all of the suite's tests have run.
    static void TearDownTestSuite() { s_server.reset(); }

    // tolip-cli register with the password on standard input.
    QByteArray registerWith(const QByteArray& password, int* status, QByteArray* errors, int year = 2023,
                            const QString& dataDir = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli",
                {"--data-dir", dataDir.isEmpty() ? home() : dataDir, "--year", QString::number(year), "--server", s_server->url(), "register",
                 "--npsn", "20504321", "--email", "operator@example.invalid", "--name", "Operator Sekolah", "--phone",
                 "08123"});
        // The password goes to standard input with a newline, and the write channel is closed so
        // the CLI reaches end of input.
        p.write(password + "\n");
        p.closeWriteChannel();
        p.waitForFinished(60000);
        *status = p.exitCode();
        *errors = p.readAllStandardError();
        return p.readAllStandardOutput();
    }
    // static inline lets the suite's static set-up and tear-down share one server.
    static inline std::unique_ptr<DevServerProcess> s_server;
};

TEST_F(CliRegisterTest, RegistersOnceAndRefusesASecondUser)
{
    int status = -1;
    QByteArray errors;
    // A password under 8 characters is refused before any request, so the server counts no user
    // check.
    registerWith("pendek", &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Panjang password Minimal 8 karakter")) << errors.constData();
    EXPECT_EQ(s_server->requestCount("POST", "/api/users/check"), 0);

    const QByteArray out = registerWith("sandi-rahasia", &status, &errors);
    ASSERT_EQ(status, 0) << errors.constData() << out.constData();
    EXPECT_FALSE(out.contains("sandi-rahasia")) << "the password is never printed";
    EXPECT_FALSE(errors.contains("sandi-rahasia"));
    // The test expects the first output line to be a status object and the last one to carry the
    // result.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    EXPECT_EQ(QJsonDocument::fromJson(lines.first()).object()["status"].toString(), QStringLiteral("Init API"));
    const QJsonObject result = QJsonDocument::fromJson(lines.last()).object()["result"].toObject();
    EXPECT_TRUE(result["ok"].toBool());
    EXPECT_EQ(result["tahunSelect"].toInt(), 2023);
    EXPECT_EQ(result["getTahunMin"].toInt(), 2019); // the demo school's first year
    {
        TDM dm;
        // Opens the year file the CLI wrote, to check that the configuration is active and the
        // login works.
        dm.openCon1(home() + "DUMAClient2023.db");
        EXPECT_TRUE(AppConfig(dm).active());
        EXPECT_EQ(AppConfig(dm).schoolId(), result["sekolah_id"].toString());
        EXPECT_FALSE(dm.checkLogin("operator@example.invalid", "sandi-rahasia").isEmpty());
    }

    // The same data folder already has a configuration, so a second registration is refused.
    registerWith("sandi-rahasia", &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("already set up")) << errors.constData();

    // Another machine's new file: the server knows the school's active user. Someone without that user's
    // password is refused; the user itself (the same school, e-mail and password) finishes its registration.
    registerWith("sandi-lainnya", &status, &errors, 2022, scratch("other-machine"));
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("Pengguna Error: Sudah terdapat pengguna lain")) << errors.constData();
    EXPECT_TRUE(errors.contains("terdapat pengguna aktif")) << errors.constData();
    registerWith("sandi-rahasia", &status, &errors, 2022, scratch("own-machine"));
    EXPECT_EQ(status, 0) << errors.constData();
}

} // namespace
