#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthError.h"
#include "server/OAuthClient.h"
#include "test_http_devserver.h"

namespace {

class OAuthTest : public ServerTest
{
protected:
    // A client prepared with the service account (nobody logged in, no school configured).
    void prepare(HttpClient& client, OAuthClient& oauth)
    {
        ASSERT_TRUE(SetupSessionAuth(client, oauth, settings(), SchoolAccountSource(), deployment()));
    }
};

TEST(ServerAccountChoice, FirstMatchingCredentialSet)
{
    DeploymentSettings d;
    d.serviceUser = "service@example.invalid";
    d.servicePassword = "service-pass";
    d.registrationUser = "XdfxJIULO";
    d.registrationPassword = "REGPASS";
    SchoolAccountSource session;
    session.sessionUser = "bendahara@sekolah.sch.id";
    session.sessionNpsn = "20301234";
    session.sessionYear = "2023";
    session.sessionPassword = "typed-at-login";
    session.configuredNpsn = "99999999";
    session.configuredPassword = "other";
    SchoolAccountSource configured;
    configured.configuredNpsn = "20301234";
    configured.activeYear = "2022";
    configured.configuredPassword = "in-memory";
    SchoolAccountSource npsnOnly;
    npsnOnly.configuredNpsn = "20301234";
    npsnOnly.activeYear = "2022";

    const struct
    {
        const char* name;
        SchoolAccountSource source;
        ServerAccount::Kind kind;
        const char* user;
        const char* password;
    } cases[] = {
        {"logged in", session, ServerAccount::Kind::sessionSchool, "203012342023", "typed-at-login"},
        {"configured school", configured, ServerAccount::Kind::ConfiguredSchool, "203012342022", "in-memory"},
        {"school without password", npsnOnly, ServerAccount::Kind::Service, "service@example.invalid", "service-pass"},
        {"nothing known", SchoolAccountSource(), ServerAccount::Kind::Service, "service@example.invalid",
         "service-pass"},
    };
    for (const auto& c : cases) {
        const ServerAccount a = ServerAccount::forSession(c.source, d);
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.user, QLatin1String(c.user)) << c.name;
        EXPECT_EQ(a.password, QLatin1String(c.password)) << c.name;
    }
    const ServerAccount r = ServerAccount::registration(d);
    EXPECT_EQ(r.kind, ServerAccount::Kind::Registration);
    EXPECT_EQ(r.user, QStringLiteral("XdfxJIULO"));
}

TEST_F(OAuthTest, TheTokenAuthorisesTheClientsLaterRequests)
{
    HttpClient client;
    OAuthClient oauth(client);
    prepare(client, oauth);
    EXPECT_EQ(oauth.tokenUrl(), server().url() + "/token");
    EXPECT_EQ(client.get(server().url() + "/api/report/list").status, 401);

    const TokenResult token = obtainToken(oauth);
    ASSERT_TRUE(token.ok) << token.failureText.toStdString();
    EXPECT_EQ(oauth.tokenType(), QStringLiteral("bearer"));
    EXPECT_EQ(client.get(server().url() + "/api/report/list").status, 200);

    HttpClient registrationClient;
    OAuthClient registration(registrationClient);
    ASSERT_TRUE(SetupRegistrationAuth(registrationClient, registration, settings(), deployment()));
    EXPECT_TRUE(obtainToken(registration).ok);
}

TEST_F(OAuthTest, AnswersOfTheTokenEndpoint)
{
    const struct
    {
        int status;
        const char* body;
        const char* authorization; // the expected value, or nullptr for a failure
        const char* message;
    } cases[] = {
        {200, R"({"access_token":"abc","token_type":"bearer","expires_in":10})", "Bearer abc", nullptr},
        {200, R"({"access_token":"abc","token_type":"BeArEr"})", "Bearer abc", nullptr},
        {200, R"({"access_token":"abc","token_type":"mac"})", "OAuth abc", nullptr},
        {200, R"({"access_token":"abc"})", "OAuth abc", nullptr},
        {200, R"(["access_token"])", nullptr, "OAuth JSON response is invalid"},
        {200, R"("abc")", nullptr, "OAuth JSON response is invalid"},
        {200, "access_token=abc", nullptr, "OAuth response is not JSON"},
        {200, R"({"token_type":"bearer"})", nullptr, "OAuth JSON response has no access token"},
        {200, R"({"access_token":null,"token_type":"bearer"})", nullptr, "OAuth JSON response has no access token"},
        {200, R"({"access_token":"","token_type":"bearer"})", nullptr, "OAuth JSON response has no access token"},
        {200, R"({"access_token":12345,"token_type":"bearer"})", nullptr,
         "OAuth JSON response has an invalid access token"},
        {200, R"({"access_token":{"value":"abc"},"token_type":"bearer"})", nullptr,
         "OAuth JSON response has an invalid access token"},
        {200, R"({"access_token":["abc"]})", nullptr, "OAuth JSON response has an invalid access token"},
        {200, R"({"access_token":true})", nullptr, "OAuth JSON response has an invalid access token"},
        {400, R"({"error":"  invalid_grant ","error_description":"wrong password"})", nullptr, "invalid_grant"},
        {401, R"({"error":"invalid_client"})", nullptr, "invalid_client"},
        {400, R"({"Message":"refused"})", nullptr, "Bad Request"},
        {500, "database down", nullptr, "Internal Server Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server().setFault("/token", c.status, QString::fromUtf8(c.body));
        HttpClient client;
        OAuthClient oauth(client);
        prepare(client, oauth);
        try {
            oauth.authorize();
            EXPECT_NE(c.authorization, nullptr) << "no failure";
        } catch (const OAuthError& e) {
            EXPECT_EQ(c.authorization, nullptr) << e.what();
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.status(), c.status);
            if (c.status >= 400) {
                EXPECT_FALSE(e.detail().isEmpty());
            }
        }
    }
    // The detail keeps what the server said besides the message.
    server().setFault("/token", 400, R"({"error":"invalid_grant","error_description":"wrong password"})");
    HttpClient client;
    OAuthClient oauth(client);
    prepare(client, oauth);
    try {
        oauth.authorize();
        FAIL();
    } catch (const OAuthError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("wrong password"));
    }
}

TEST_F(OAuthTest, AWrongPasswordFailsWithTheServersErrorAndNeverShowsThePassword)
{
    HttpClient client;
    OAuthClient oauth(client);
    prepare(client, oauth);
    ServerAccount account = oauth.account();
    account.password = QStringLiteral("Wr0ng-S3cret");
    oauth.setAccount(account);
    const TokenResult token = obtainToken(oauth);
    EXPECT_FALSE(token.ok);
    EXPECT_EQ(token.failureText, QStringLiteral("Error Token Sync : invalid_grant"));
    EXPECT_FALSE(client.hasAuthorization());

    // Unreachable server: the network error, still without the password.
    ServerSettings down = settings();
    down.APIUrl = QStringLiteral("http://127.0.0.1:9");
    HttpClient offline;
    OAuthClient offlineAuth(offline);
    ASSERT_TRUE(SetupSessionAuth(offline, offlineAuth, down, SchoolAccountSource(), deployment()));
    offlineAuth.setAccount(account);
    const TokenResult failed = obtainToken(offlineAuth);
    EXPECT_TRUE(failed.failureText.startsWith("Error Token Sync : POST http://127.0.0.1:9/token: "))
        << failed.failureText.toStdString();
    EXPECT_FALSE(failed.failureText.contains("S3cret"));
}

TEST_F(OAuthTest, RetryAsksOnceMoreAndReportsOnlyTheSecondFailure)
{
    const struct
    {
        int failures; // answers refused before the real server answers
        int retryDelayMs;
        bool ok;
        int requests;
    } cases[] = {
        {1, NoTokenRetry, false, 1},
        {1, StatusCheckTokenRetryDelayMs, true, 2},
        {2, StatusCheckTokenRetryDelayMs, false, 2},
        {0, StatusCheckTokenRetryDelayMs, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.failures << " failures, delay " << c.retryDelayMs);
        server().clearFaults();
        if (c.failures > 0)
            server().setFault("/token", 400, R"({"error":"temporarily_unavailable"})", c.failures);
        const int before = server().requestCount("POST", "/token");
        HttpClient client;
        OAuthClient oauth(client);
        prepare(client, oauth);
        const auto start = std::chrono::steady_clock::now();
        const TokenResult token = obtainToken(oauth, c.retryDelayMs);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(token.ok, c.ok);
        EXPECT_EQ(token.failureText, c.ok ? QString() : QStringLiteral("Error Token Sync : temporarily_unavailable"));
        EXPECT_EQ(server().requestCount("POST", "/token", before + c.requests) - before, c.requests);
        if (c.requests == 2) {
            EXPECT_GE(waited, std::chrono::milliseconds(c.retryDelayMs));
        }
    }
    EXPECT_EQ(TokenRetryDelayMs, 2000);
}

} // namespace
