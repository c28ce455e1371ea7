#include "server/HttpClient.h"
#include "server/HttpError.h"
#include "core/ProgressObserver.h"
#include "test_http_devserver.h"

#include <chrono>
#include <thread>

namespace {

class HttpClientTest : public ServerTest
{
protected:
    HttpClient::Settings shortTimeouts() const
    {
        HttpClient::Settings s;
        s.timeoutMs = 5000;
        s.connectTimeoutMs = 2000;
        return s;
    }
    QString url(const char* path) const { return server().url() + QLatin1String(path); }
};

TEST(HttpClientDefaults, ShortConnectAndIdleTimeOutsAndTheProgramsUserAgent)
{
    const HttpClient::Settings s;
    EXPECT_EQ(s.timeoutMs, 120000); // idle: no data moving for two minutes
    EXPECT_EQ(s.connectTimeoutMs, 10000);
    EXPECT_EQ(s.userAgent, QStringLiteral("TOLIP Agent"));
}

TEST(HttpClientForm, FieldsAreUrlEncodedAsUtf8InTheirOrder)
{
    EXPECT_EQ(HttpClient::encodeForm({{"grant_type", "password"}, {"username", "a b&c=d"}, {"password", "ü+%/"}}),
              QByteArray("grant_type=password&username=a%20b%26c%3Dd&password=%C3%BC%2B%25%2F"));
    EXPECT_EQ(HttpClient::encodeForm({}), QByteArray());
}

TEST_F(HttpClientTest, AnErrorStatusIsAnAnswerLikeAnyOther)
{
    HttpClient client(shortTimeouts());
    EXPECT_EQ(client.getText(url("/api/utils/infoconnection")), QStringLiteral("1"));

    // No token: the server refuses, the client hands back status, reason, headers and body.
    const HttpResponse refused = client.get(url("/api/report/list"));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.statusText, QStringLiteral("Unauthorized"));
    EXPECT_TRUE(refused.header("www-authenticate").startsWith("Bearer"));
    EXPECT_FALSE(refused.body.isEmpty());

    const HttpResponse deleted = client.deleteForm(url("/api/bku/delete?id_anggaran=x&id_periode=81"), {{"a", "1"}});
    EXPECT_EQ(deleted.status, 401);

    // The same client keeps working after its connection is dropped and reopened.
    client.close();
    EXPECT_EQ(client.getText(url("/api/utils/infoconnection")), QStringLiteral("1"));
    client.reopen();
    EXPECT_EQ(client.get(url("/api/utils/infoconnection")).status, 200);
}

TEST_F(HttpClientTest, NoAnswerRaisesWithTheRequestButWithoutQueryOrCredentials)
{
    HttpClient client(shortTimeouts());
    server().setDrop("/api/utils/infoconnection");
    try {
        client.get(url("/api/utils/infoconnection?npsn=123"));
        FAIL() << "a dropped connection must raise";
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.cancelled());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("GET ") + url("/api/utils/infoconnection") + ": "))
            << e.what();
        EXPECT_FALSE(e.message().contains("npsn")) << e.what();
    }

    // Nothing listens on port 9 of the loopback.
    client.setChallengeCredentials("user", "S3cret-pass");
    try {
        client.postForm("http://user:S3cret-pass@127.0.0.1:9/token", {{"password", "S3cret-pass"}});
        FAIL() << "a refused connection must raise";
    } catch (const HttpError& e) {
        EXPECT_FALSE(e.message().contains("S3cret")) << e.what();
    }
}

TEST_F(HttpClientTest, TimeOutAndCancelEndAWaitingRequest)
{
    server().setDelay("/api/utils/infoconnection", 3000);
    HttpClient::Settings quick = shortTimeouts();
    quick.timeoutMs = 300;
    HttpClient impatient(quick);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(impatient.get(url("/api/utils/infoconnection")), HttpError);
    // well before the server's 3 s delay would have let the answer through
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2800));

    std::atomic_bool cancel{false};
    HttpClient client(shortTimeouts());
    client.setCancelFlag(&cancel);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    try {
        client.get(url("/api/utils/infoconnection"));
        ADD_FAILURE() << "a cancelled request must raise";
    } catch (const HttpError& e) {
        EXPECT_TRUE(e.cancelled()) << e.what();
    }
    canceller.join();
    // A set flag refuses the next request at once.
    EXPECT_THROW(client.get(url("/api/utils/infoconnection")), HttpError);
}

TEST_F(HttpClientTest, AChallengeIsAnsweredWithTheClientsOwnPair)
{
    // The event tracker challenges a request without credentials (HTTP Basic).
    const QString credential = deployment().trackerAccessProduction;
    const int colon = credential.indexOf(QLatin1Char(':'));
    const QByteArray envelope = R"({"event_name":"tolip_event_tracker_v1","data":"{\"id\":\"x\"}"})";
    HttpClient client(shortTimeouts());
    EXPECT_EQ(client.postJson(settings().TrackerAPIUrl, envelope).status, 401);
    client.setChallengeCredentials(credential.left(colon), credential.mid(colon + 1));
    const HttpResponse answer = client.postJson(settings().TrackerAPIUrl, envelope);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    client.clearChallengeCredentials();
    EXPECT_EQ(client.postJson(settings().TrackerAPIUrl, envelope).status, 401);
}

TEST_F(HttpClientTest, SendProgressReachesTheWholeBody)
{
    struct Recorder : ProgressObserver
    {
        void progress(qint64 sent, qint64 total) override { calls.push_back({sent, total}); }
        std::vector<std::pair<qint64, qint64>> calls;
    } recorder;
    HttpClient client(shortTimeouts());
    client.setProgressObserver(&recorder);
    const QByteArray body = "[" + QByteArray(300000, ' ') + "]";
    client.postJson(url("/api/anggaran"), body);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), std::make_pair(qint64(body.size()), qint64(body.size())));
    for (const auto& [sent, total] : recorder.calls)
        EXPECT_LE(sent, total);
}

} // namespace
