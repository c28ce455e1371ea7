// Fault injection and maintenance, set with "tolip-devserver admin" while the server runs.
#include "DevserverHarness.h"

#include <QElapsedTimer>
#include <curl/curl.h>

namespace {

// The shared harness as it is; each test changes faults through the admin command while the server
// runs.
class DevserverFaults : public DevserverTest
{
};

TEST_F(DevserverFaults, EachFaultAppliesToItsPathAsLongAsItIsSet)
{
    const QString school = registerSchool();
    const QString path = QStringLiteral("/api/sekolah");
    // The normal answer is kept, so the delay case can require the real body and the clear step
    // can require it back.
    const QString fine = get(path, school).text();
    ASSERT_TRUE(fine.contains(QLatin1String("SD Negeri 1 Contoh")));
    struct Case
    {
        const char* name;
        QStringList options;
        int curlCode;
        long status;
        QString body;
        int atLeastMs;
    };
    // Each row gives admin options and what a request must then show: curl code, status, body and
    // a minimum time. A dropped connection shows as CURLE_GOT_NOTHING with status 0 and no body.
    const Case cases[] = {
        {"fixed status and body",
         {"--status", "503", "--body", "Service Unavailable"},
         CURLE_OK,
         503,
         QStringLiteral("Service Unavailable"),
         0},
        {"fixed JSON body", {"--status", "200", "--body", "0"}, CURLE_OK, 200, QStringLiteral("0"), 0},
        {"dropped connection", {"--drop"}, CURLE_GOT_NOTHING, 0, QString(), 0},
        {"delay, then the real answer", {"--delay", "400"}, CURLE_OK, 200, fine, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(admin(QStringList{"fault", "set", path} + c.options).status, 0);
        // Two rounds show the fault stays in force instead of firing once.
        for (int round = 0; round < 2; ++round) {
            QElapsedTimer timer;
            timer.start();
            const HttpReply r = get(path, school);
            EXPECT_EQ(r.curlCode, c.curlCode);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.text(), c.body);
            // Only a lower bound is checked: with --delay 400 each round must take at least 400
            // ms.
            EXPECT_GE(timer.elapsed(), c.atLeastMs);
        }
        // A different path answers normally while the fault is set.
        EXPECT_EQ(get(QStringLiteral("/api/sekolah/config"), school).status, 200) << "other paths are untouched";
        ASSERT_EQ(admin({"fault", "clear", path}).status, 0);
        EXPECT_EQ(get(path, school).text(), fine);
    }
}

TEST_F(DevserverFaults, AFaultForSomeRequestsOnlyAndOnTheTokenEndpoint)
{
    // --times 1 limits the fault to one request: the first token request fails, the retry
    // succeeds, and the fault is then gone from the list.
    ASSERT_EQ(
        admin({"fault", "set", "/token", "--status", "500", "--body", "{\"error\":\"server_error\"}", "--times", "1"})
            .status,
        0);
    EXPECT_TRUE(registrationToken().isEmpty()) << "the first token request fails";
    EXPECT_FALSE(registrationToken().isEmpty()) << "the retry succeeds";
    EXPECT_TRUE(admin({"fault", "list"}).out.isEmpty());
    // set without any action, or with status 42, is refused.
    EXPECT_NE(admin({"fault", "set", "/token"}).status, 0) << "a fault needs something to do";
    EXPECT_NE(admin({"fault", "set", "/token", "--status", "42"}).status, 0);
}

TEST_F(DevserverFaults, MaintenanceModeAnswersTheProbeWithTwoOrThree)
{
    const QString probe = QStringLiteral("/api/utils/infoconnection");
    // Maintenance on makes the probe answer 2, on 3 makes it answer 3, and off gives back 1; a
    // level of 4 is refused.
    const QList<std::pair<QStringList, QString>> steps = {
        {{"maintenance", "on"}, QStringLiteral("2")},
        {{"maintenance", "on", "3"}, QStringLiteral("3")},
        {{"maintenance", "off"}, QStringLiteral("1")},
    };
    EXPECT_EQ(get(probe).text(), QStringLiteral("1"));
    for (const auto& [args, answer] : steps) {
        ASSERT_EQ(admin(args).status, 0);
        EXPECT_EQ(get(probe).text(), answer);
    }
    EXPECT_NE(admin({"maintenance", "on", "4"}).status, 0);
}

} // namespace
