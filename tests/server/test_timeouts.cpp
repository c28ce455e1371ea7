// Time-outs from the deployment settings: a server that stops answering ends the request after the idle
// time-out instead of holding the caller for minutes.
#include "core/DeploymentSettings.h"
#include "core/TolipError.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/HttpError.h"
#include "test_http_devserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>

namespace {

// The installation's deployment settings with a [network] section of the test's own.
DeploymentSettings deploymentWithNetwork(const QTemporaryDir& dir, const QByteArray& network)
{
    QFile source(TolipTest::installDir() + DeploymentSettings::fileName());
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    const int at = text.indexOf("[network]");
    if (at >= 0)
        text.truncate(at); // the shipped file ends with [network] [years]: both are written again below
    const QString path = dir.filePath(DeploymentSettings::fileName());
    QFile target(path);
    EXPECT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(text + "\n[network]\n" + network + "\n");
    target.close();
    return DeploymentSettings::load(path);
}

class TimeoutTest : public ServerTest
{
protected:
    void TearDown() override
    {
        server().clearFaults();
        ServerTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_F(TimeoutTest, TheShippedSettingsGiveShortConnectAndIdleTimeOuts)
{
    const DeploymentSettings d = DeploymentSettings::load(installDir() + DeploymentSettings::fileName());
    EXPECT_EQ(d.connectTimeoutSeconds, 10);
    EXPECT_EQ(d.idleTimeoutSeconds, 120);
    const ServerSettings s = ServerSettings::normal(d);
    EXPECT_EQ(s.connectTimeoutMs, 10000);
    EXPECT_EQ(s.timeoutMs, 120000);

    for (const QByteArray& bad :
         {QByteArray("idle_timeout=0"), QByteArray("connect_timeout=ten"), QByteArray("idle_timeout=3601")})
        EXPECT_THROW(deploymentWithNetwork(dir, bad), TolipError) << bad.constData();
}

TEST_F(TimeoutTest, AServerThatStopsAnsweringEndsTheRequestWithinTheIdleTimeOut)
{
    ServerSettings s = ServerSettings::normal(deploymentWithNetwork(dir, "connect_timeout=1\nidle_timeout=1"));
    s.useServer(server().url());
    ASSERT_EQ(s.timeoutMs, 1000);

    // The delay holds the answer back without a byte moving.
    server().setDelay("/api/utils/infoconnection", 8000);
    HttpClient client;
    SetupHttpClient(client, s);
    const auto start = std::chrono::steady_clock::now();
    try {
        client.get(s.APIUrl + "/api/utils/infoconnection");
        ADD_FAILURE() << "the delayed answer came through";
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.cancelled()) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("time-out")) << e.what();
    }
    // given up by the client, not answered late by the server
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(8000));
}

} // namespace
