/*
 * Checks each way the client asks the dev server's info connection endpoint whether it may work:
 * the background ConnectionProbe reporting to a ProbeObserver, its synchronous probe(),
 * ServerConnectionCheck guarded by a shared atomic flag, and IsServerReachable. The tests shape
 * the answer by setting a body, dropping the connection or delaying the endpoint. ProbeTest turns
 * server maintenance off in TearDown so no later test inherits it. The last tests cover reading
 * DevMode from the config and how ServerSettings::choose picks the API and tracker URLs.
 */
#include "core/AppPaths.h"
#include "server/ConnectionProbe.h"
#include "server/DUMAApi.h"
#include "server/ProbeObserver.h"
#include "server/ServerConnectionCheck.h"
#include "test_http_devserver.h"

#include <QMutex>
#include <QStringList>
#include <chrono>
#include <thread>

namespace {

const QString InfoPath = QStringLiteral("/api/utils/infoconnection");

// The callbacks can come from the probe's worker thread, so both adding and taking hold the mutex;
// taken() returns the list and empties it in one locked step, so each case sees only its own
// callbacks.
struct ProbeRecorder : ProbeObserver
{
    void probeConnected() override { add("connected"); }
    void probeNotConnected() override { add("not connected"); }
    void probeFailed(const QString&) override { add("failed"); }
    void add(const char* what)
    {
        QMutexLocker lock(&mutex);
        calls << QLatin1String(what);
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }
    QMutex mutex;
    QStringList calls;
};

class ProbeTest : public ServerTest
{
protected:
    void TearDown() override
    {
        server().admin({"maintenance", "off"});
        ServerTest::TearDown();
    }
};

// Only the exact body "1" counts as connected: a leading or trailing blank, "2", an empty body and
// "true" are all not connected, and a dropped connection is a failure.
TEST_F(ProbeTest, BackgroundProbeTakesOnlyExactlyOneAsConnected)
{
    const struct
    {
        const char* body; // nullptr: the connection is dropped
        const char* outcome;
    } cases[] = {
        {"1", "connected"},    {"1 ", "not connected"},   {" 1", "not connected"}, {"2", "not connected"},
        {"", "not connected"}, {"true", "not connected"}, {nullptr, "failed"},
    };
    ProbeRecorder observer;
    ConnectionProbe probe(observer, settings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body ? c.body : "dropped");
        if (c.body)
            server().setFault(InfoPath, 200, QString::fromUtf8(c.body));
        else
            server().setDrop(InfoPath);
        // threadAPICon() returns true when it starts a probe; waitForDone() makes sure the
        // callback has been recorded before taken() reads it.
        ASSERT_TRUE(probe.threadAPICon());
        probe.waitForDone();
        EXPECT_EQ(observer.taken(), QStringList{QLatin1String(c.outcome)});
        // The synchronous probe follows the same rule, giving Nothing where the background probe
        // reports a failure.
        EXPECT_EQ(ConnectionProbe::probe(settings()),
                  c.body ? (QByteArray(c.body) == "1" ? ConnectionProbe::Outcome::Connected
                                                      : ConnectionProbe::Outcome::NotConnected)
                         : ConnectionProbe::Outcome::Nothing);
    }
}

TEST_F(ProbeTest, ASecondProbeOfTheSameWindowIsSkippedWhileOneRuns)
{
    // The 400 ms delay keeps the first probe running long enough for the second call to refuse to
    // start; once it is done, a new probe may start and gives exactly one callback.
    server().setDelay(InfoPath, 400);
    ProbeRecorder observer;
    ConnectionProbe probe(observer, settings());
    ASSERT_TRUE(probe.threadAPICon());
    EXPECT_TRUE(probe.isRunning());
    EXPECT_FALSE(probe.threadAPICon());
    probe.waitForDone();
    EXPECT_FALSE(probe.isRunning());
    EXPECT_EQ(observer.taken(), QStringList{"connected"});
    server().clearFaults();
    EXPECT_TRUE(probe.threadAPICon());
    probe.waitForDone();
    EXPECT_EQ(observer.taken(), QStringList{"connected"});
}

TEST_F(ProbeTest, AClosingWindowDoesNotWaitForAHangingServer)
{
    ServerSettings patient = settings();
    // A ten-minute time-out and a 5 s delay: ending the scope destroys the probe while it still
    // waits, and the 4800 ms bound shows that the destructor did not wait for the answer.
    patient.timeoutMs = 600000;
    server().setDelay(InfoPath, 5000);
    ProbeRecorder observer;
    const auto start = std::chrono::steady_clock::now();
    {
        ConnectionProbe probe(observer, patient);
        ASSERT_TRUE(probe.threadAPICon());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // the window did not wait for the server's 5 s delay
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4800));
    // The abandoned probe reports nothing to the observer.
    EXPECT_EQ(observer.taken(), QStringList());
}

// Bodies "2" and "3" give the maintenance text, other bodies and a dropped connection the
// not-connected text; the flag is back to false after every check.
TEST_F(ProbeTest, SynchronousProbeKnowsMaintenance)
{
    const struct
    {
        const char* body; // nullptr: the connection is dropped
        bool connected;
        const char* text;
    } cases[] = {
        {"1", true, "Terhubung dengan server"},
        {"2", false, "Server sedang maintenance"},
        {"3", false, "Server sedang maintenance"},
        {"1 ", false, "Tidak terhubung dengan server"},
        {"4", false, "Tidak terhubung dengan server"},
        {"<html>", false, "Tidak terhubung dengan server"},
        {nullptr, false, "Tidak terhubung dengan server"},
    };
    std::atomic_bool isCheckCon{false};
    ServerConnectionCheck check(isCheckCon);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body ? c.body : "dropped");
        if (c.body)
            server().setFault(InfoPath, 200, QString::fromUtf8(c.body));
        else
            server().setDrop(InfoPath);
        const auto r = check.check(settings());
        EXPECT_EQ(r.connected, c.connected);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_FALSE(isCheckCon);
    }

    // The server's own maintenance mode.
    server().clearFaults();
    // The same maintenance text comes from the server's own maintenance mode, set here to 3.
    server().admin({"maintenance", "on", "3"});
    EXPECT_EQ(check.check(settings()).text, QStringLiteral("Server sedang maintenance"));
}

TEST_F(ProbeTest, ACheckWhileAnotherRunsAnswersFalseAtOnceWithoutARequest)
{
    // The flag is already set, as if another check were running: the call answers not connected
    // with an empty text, leaves the flag set and sends no request at all.
    std::atomic_bool isCheckCon{true};
    const int before = server().requestCount("GET", InfoPath);
    const auto r = ServerConnectionCheck(isCheckCon).check(settings());
    EXPECT_FALSE(r.connected);
    EXPECT_TRUE(r.text.isEmpty());
    EXPECT_TRUE(isCheckCon);
    EXPECT_EQ(server().requestCount("GET", InfoPath), before);
}

TEST_F(ProbeTest, ReachabilityWantsANumberAboveZero)
{
    // Reachable with "1" and in maintenance "2", both numbers above zero; not reachable with "0",
    // with a non-number, or at the address on port 9.
    EXPECT_TRUE(IsServerReachable(server().url(), 2000, 5000));
    server().admin({"maintenance", "on", "2"});
    EXPECT_TRUE(IsServerReachable(server().url(), 2000, 5000));
    server().setFault(InfoPath, 200, "0");
    EXPECT_FALSE(IsServerReachable(server().url(), 2000, 5000));
    server().setFault(InfoPath, 200, "ok");
    EXPECT_FALSE(IsServerReachable(server().url(), 2000, 5000));
    EXPECT_FALSE(IsServerReachable("http://127.0.0.1:9", 2000, 5000));
}

class DevModeSetting : public TolipTest
{
};

TEST_F(DevModeSetting, OnlyTheValueOneTurnsItOn)
{
    // DevMode is off when unset, and stays off for "0", "true", "11" and an empty value; only "1"
    // turns it on.
    EXPECT_FALSE(ServerSettings::devModeFromConfig());
    for (const char* value : {"0", "true", "11", ""}) {
        setConfigIni("App", "DevMode", value);
        EXPECT_FALSE(ServerSettings::devModeFromConfig()) << value;
    }
    setConfigIni("App", "DevMode", "1");
    EXPECT_TRUE(ServerSettings::devModeFromConfig());
}

TEST(ServerChoice, NormalModeProductionDeveloperModeFirstReachableElseStaging)
{
    DeploymentSettings d;
    d.serverProductionUrl = "https://prod.example.invalid/";
    d.serverStagingUrl = "https://staging.example.invalid/sync";
    d.serverDevelopmentUrls = QStringList{"http://127.0.0.1:56869", "https://dev.example.invalid"};
    d.trackerProductionUrl = "https://tracker.example.invalid/event-tracker/api/v1/events";
    d.trackerStagingUrl = "https://staging-tracker.example.invalid/event-tracker/api/v1/events";
    d.trackerAccessProduction = "prod:secret";
    d.trackerAccessStaging = "staging:secret";

    QStringList asked;
    // Builds a reachability test that logs every URL it is asked about and says yes only to the
    // one given; "none" matches no URL. asked is captured by reference, so the test clears it
    // between cases.
    const auto reachableOnly = [&](const QString& which) {
        return [&asked, which](const QString& url) {
            asked << url;
            return url == which;
        };
    };

    // Normal mode takes the production URL with its trailing slash removed, together with the
    // production tracker and access, and never tests reachability.
    const ServerSettings normal = ServerSettings::choose(d, false, reachableOnly("none"));
    EXPECT_EQ(normal.APIUrl, QStringLiteral("https://prod.example.invalid"));
    EXPECT_EQ(normal.TrackerAPIUrl, d.trackerProductionUrl);
    EXPECT_EQ(normal.TrackerAccess, d.trackerAccessProduction);
    EXPECT_FALSE(normal.DevMode);
    EXPECT_TRUE(asked.isEmpty());

    // Developer mode asks the development URLs in their listed order and takes the first that
    // answers; it then uses the staging tracker and access.
    const ServerSettings second = ServerSettings::choose(d, true, reachableOnly("https://dev.example.invalid"));
    EXPECT_EQ(second.APIUrl, QStringLiteral("https://dev.example.invalid"));
    EXPECT_EQ(asked, (QStringList{"http://127.0.0.1:56869", "https://dev.example.invalid"}));
    EXPECT_EQ(second.TrackerAPIUrl, d.trackerStagingUrl);
    EXPECT_EQ(second.TrackerAccess, d.trackerAccessStaging);
    EXPECT_TRUE(second.DevMode);

    asked.clear();
    // When the first URL answers, the second is never asked.
    const ServerSettings first = ServerSettings::choose(d, true, reachableOnly("http://127.0.0.1:56869"));
    EXPECT_EQ(first.APIUrl, QStringLiteral("http://127.0.0.1:56869"));
    EXPECT_EQ(asked, QStringList{"http://127.0.0.1:56869"});

    // Nothing answers: staging, which is never asked.
    asked.clear();
    // When no development URL answers, the staging URL is taken as written, keeping its "/sync"
    // path.
    const ServerSettings staging = ServerSettings::choose(d, true, reachableOnly("none"));
    EXPECT_EQ(staging.APIUrl, QStringLiteral("https://staging.example.invalid/sync"));
    EXPECT_EQ(asked, (QStringList{"http://127.0.0.1:56869", "https://dev.example.invalid"}));
}

} // namespace
