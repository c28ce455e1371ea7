// Malformed requests are answered with an error status and the server goes on serving.
#include "DevServer.h"
#include "DevserverHarness.h"
#include "JsonDepth.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Adds a raw-socket client to the shared harness, so tests can send bytes an HTTP library would
// not produce, such as a request line that is not HTTP or a body cut short before its promised
// length.
class DevserverBadInput : public DevserverTest
{
protected:
    // Sends raw bytes and returns the status line of the answer (empty when the connection closed silently).
    // Without waitForAnswer the connection is closed at once, as by a client that gives up midway.
    QByteArray raw(const QByteArray& request, bool waitForAnswer = true) const
    {
        // The socket is opened per call and closed at the end of every path, whether connect, send
        // or the read fails.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // htons and htonl put the harness's port and the loopback address in network byte order,
        // as sockaddr_in requires.
        address.sin_port = htons(static_cast<uint16_t>(port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QByteArray answer;
        // The order of the conditions matters: nothing is sent unless connect succeeded, and
        // reading starts only when the send worked and an answer is wanted. MSG_NOSIGNAL makes a
        // write to a closed peer return an error instead of raising SIGPIPE, which would end the
        // test process.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) >= 0 && waitForAnswer) {
            // A five-second receive timeout bounds the wait: if the server never answers, recv
            // fails and the loop stops with whatever has arrived.
            timeval timeout{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char buffer[4096];
            ssize_t n = 0;
            // Reads only until the first CRLF is in the buffer, since only the status line is
            // compared; anything else that came in the same 4096-byte chunk is cut off below.
            while (!answer.contains("\r\n") && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, n);
        }
        ::close(fd);
        // When no CRLF arrived, indexOf gives -1 and left() then yields an empty array, so both a
        // silent close and a timed-out partial line come back empty.
        return answer.left(answer.indexOf("\r\n"));
    }
};

// Every case carries the registered school's bearer token, and every answer must have the expected
// status and also be JSON holding a Message key.
TEST_F(DevserverBadInput, EveryMalformedRequestGetsAnErrorStatus)
{
    const QString school = registerSchool();
    // A null body marks a request without payload; method is set separately, so one builder sends
    // GET, POST and PUT alike.
    struct Case
    {
        const char* name;
        const char* method;
        QString path;
        QByteArray body;
        QString contentType;
        long status;
    };
    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    const QString json = QStringLiteral("application/json");
    // The statuses group the cases: 400 for bad parameters or bodies, 415 when the content type is
    // not the one the endpoint reads, 404 for a path or method with no route.
    const Case cases[] = {
        {"unknown parameter", "GET", QStringLiteral("/api/sekolah?npsn=20301234"), {}, {}, 400},
        {"unknown parameter of the probe", "GET", QStringLiteral("/api/utils/infoconnection?debug=1"), {}, {}, 400},
        {"missing parameter", "GET", QStringLiteral("/api/utils/listtahun"), {}, {}, 400},
        {"repeated parameter", "GET", QStringLiteral("/api/utils/listtahun?npsn=1&npsn=2"), {}, {}, 400},
        {"source that is no number", "GET", QStringLiteral("/api/anggaran/pagu?id_sumber_dana=satu"), {}, {}, 400},
        {"short time stamp", "GET", QStringLiteral("/api/referensi/kode?last_update=2023"), {}, {}, 400},
        {"month 13", "GET", QStringLiteral("/api/referensi/kode?last_update=20231301000000"), {}, {}, 400},
        {"path in a file name", "GET", QStringLiteral("/api/report/download?filename=../deployment.ini"), {}, {}, 400},
        {"encoded path in a file name",
         "GET",
         QStringLiteral("/api/report/download?filename=..%2Fapp.db"),
         {},
         {},
         400},
        {"budget id that is no GUID", "GET", QStringLiteral("/api/bku/max?id_anggaran=1"), {}, {}, 400},
        {"form endpoint given JSON", "POST", QStringLiteral("/api/users/check"), "{}", json, 415},
        {"form with fields missing", "POST", QStringLiteral("/api/users/check"), "npsn=20301234", form, 400},
        {"JSON endpoint given a form", "POST", QStringLiteral("/api/bku/requestdelete"), "a=1", form, 415},
        {"truncated JSON", "POST", QStringLiteral("/api/bku/requestdelete"), "{\"approval_id\":", json, 400},
        {"JSON with invalid UTF-8", "POST", QStringLiteral("/api/rapbs"), "[{\"uraian\":\"\xff\xfe\"}]", json, 400},
        {"page with a query", "POST", QStringLiteral("/api/rapbs?page=1"), "[]", json, 400},
        {"unknown path", "GET", QStringLiteral("/api/nowhere"), {}, {}, 404},
        {"unknown method", "PUT", QStringLiteral("/api/sekolah"), "x", form, 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpCall call = HttpCall::get(url(c.path));
        // isNull rather than isEmpty: the GET cases leave body default-constructed, which is null,
        // while every body shown has content, even the two-character "{}".
        if (!c.body.isNull())
            call.post(c.body, c.contentType);
        // Set after post(), so the case's method is the one sent, whatever the builder had chosen.
        call.method = QLatin1String(c.method);
        call.bearer(school);
        const HttpReply r = call.send();
        // curlCode 0 means the transfer finished: the server answered rather than dropping the
        // connection.
        EXPECT_EQ(r.curlCode, 0);
        EXPECT_EQ(r.status, c.status) << r.text().toStdString();
        EXPECT_TRUE(parseJson(r).contains("Message"));
    }
    // A final probe answering 1 shows that none of the bad requests left the server unable to
    // serve.
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

TEST_F(DevserverBadInput, OversizedAndBrokenRequestsAreRefusedAtTheDoor)
{
    // The 20000- and 5000-byte bodies below are both larger than the 4096 passed here, and both
    // expect 413.
    restart(4096);
    const QString school = registerSchool();
    HttpCall big = HttpCall::get(url(QStringLiteral("/api/rapbs")));
    // After the padding the body is still valid JSON, so the 413 can only come from its size.
    big.post(QByteArray(20000, ' ') + "[]", QStringLiteral("application/json")).bearer(school);
    EXPECT_EQ(big.send().status, 413);
    HttpCall tracker = HttpCall::get(url(QStringLiteral("/event-tracker/api/v1/events")));
    // This call carries no credentials and its body is not valid JSON, yet 413 is expected, so the
    // size must be judged before either of those.
    tracker.post(QByteArray(5000, '['), QStringLiteral("application/json"));
    EXPECT_EQ(tracker.send().status, 413);
    // A 9000-character query makes the request target too long, which must be answered with 414.
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection?x=") + QString(9000, QLatin1Char('a'))).status, 414);

    // Sent through raw() because an HTTP client would not send these; only the start of the status
    // line is checked.
    EXPECT_TRUE(raw("GARBAGE\r\n\r\n").startsWith("HTTP/1.1 400")) << "a request line that is not HTTP";
    // A POST with no Content-Length header must be refused with 411.
    EXPECT_TRUE(raw("POST /api/sync/finalbku HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 411")) << "no length";
    // Content-Length promises 50 bytes but only 15 follow, and the client closes without waiting,
    // so the server is left with an unfinished body.
    raw("POST /token HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\ngrant_type=pass", false);
    // The probe afterwards shows the abandoned request did not hold the server up.
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

TEST_F(DevserverBadInput, DeeplyNestedJsonIsRefusedBeforeItIsParsed)
{
    const QString school = registerSchool();
    const QString tracker = QStringLiteral("/event-tracker/api/v1/events");
    const QString trackerCredential = settings().trackerAccessStaging;
    // depth 3 gives [[[]]]: depth opening brackets followed by as many closing ones, a nesting of
    // exactly depth.
    const auto nested = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // An event whose "data" text nests to the given depth, with brackets and escaped quotes in strings that
    // must not count.
    const auto event = [](int depth) {
        // The data text opens one object, so depth-1 brackets under "deep" bring it to depth
        // levels; depth 4 gives the object plus three brackets. The note holds unbalanced brackets
        // and an escaped quote that a depth count must skip as string content.
        const std::string data = R"({"id":"6b1e0d52-3c1f-4f7a-9a3e-2f4d5c6b7a81","note":"[[{{\"[[",)"
                                 R"("deep":)" +
                                 std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
        // data is embedded as a JSON string, so dump() escapes it once more; its depth only shows
        // once that string is read as JSON in turn.
        return QByteArray::fromStdString(Json{{"event_name", "tolip_event_tracker_v1"}, {"data", data}}.dump());
    };
    struct Case
    {
        const char* name;
        QString path;
        QByteArray body;
        long status;
    };
    // 100000 levels are used for every case that does not test the exact limit.
    const int deep = 100000;
    // The object cases turn each '{' into '{"a":', giving a chain that is also never closed.
    // Limit+1 and Limit sit on either side of the boundary: one level over gives 400, exactly at
    // the limit the event is accepted with 200.
    const Case cases[] = {
        {"tracker body", tracker, nested(deep), 400},
        {"tracker body of objects", tracker, QByteArray(deep, '{').replace("{", "{\"a\":"), 400},
        {"event data", tracker,
         QByteArray::fromStdString(
             Json{{"event_name", "tolip_event_tracker_v1"}, {"data", nested(deep).toStdString()}}.dump()),
         400},
        {"event data one level too deep", tracker, event(JsonDepth::Limit + 1), 400},
        {"event data at the limit", tracker, event(JsonDepth::Limit), 200},
        {"upload page", QStringLiteral("/api/rapbs"), nested(deep), 400},
        {"upload page of objects", QStringLiteral("/api/anggaran"), "[" + QByteArray(deep, '{').replace("{", "{\"a\":"),
         400},
        {"deletion request", QStringLiteral("/api/bku/requestdelete"), "{\"bulan_hapus\":" + nested(deep) + "}", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpCall call = HttpCall::get(url(c.path));
        call.post(c.body, QStringLiteral("application/json"));
        // Tracker paths take Basic auth with the whole credential base64-encoded; the API paths
        // take the school's bearer token.
        if (c.path == tracker)
            call.header(QStringLiteral("Authorization"),
                        QStringLiteral("Basic ") + QString::fromLatin1(trackerCredential.toUtf8().toBase64()));
        else
            call.bearer(school);
        const HttpReply r = call.send();
        EXPECT_EQ(r.curlCode, 0);
        EXPECT_EQ(r.status, c.status) << r.text().toStdString();
        // Only refusals are checked for wording: the message must mention "levels", which tells a
        // depth refusal apart from any other 400.
        if (c.status == 400) {
            // The tracker answers in its own form, the API in the central server's.
            const Json answer = parseJson(r);
            const char* key = c.path == tracker ? "message" : "Message";
            // ASSERT, not EXPECT: reading answer[key] on a const Json that lacks the key is not
            // allowed, so the case must stop here.
            ASSERT_TRUE(answer.contains(key)) << r.text().toStdString();
            EXPECT_NE(answer[key].get<std::string>().find("levels"), std::string::npos) << r.text().toStdString();
        }
        // Probing after every case, not only at the end, shows which case, if any, stopped the
        // server.
        EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
    }
}

TEST_F(DevserverBadInput, FormBodiesUpToTheBodyLimitAreTaken)
{
    const QString registration = registrationToken();
    // A form of the given size in bytes, padded in a field that the endpoint takes as it is.
    const auto form = [](qsizetype size) {
        // Every field except nama is fixed, so nama alone carries the padding.
        const auto fields = [](const QString& name) -> QList<std::pair<QString, QString>> {
            return {{QStringLiteral("npsn"), QLatin1String(SdNpsn)},
                    {QStringLiteral("tahun"), QStringLiteral("2023")},
                    {QStringLiteral("email"), QStringLiteral("bendahara@example.invalid")},
                    {QStringLiteral("nama"), name},
                    {QStringLiteral("password"), QStringLiteral("x")},
                    {QStringLiteral("telepon"), QStringLiteral("08123")}};
        };
        // frame is the encoded size with an empty nama; padding nama with size-frame letters 'a',
        // which need no percent-encoding, gives a body of exactly size bytes, e.g. a frame of 100
        // and a size of 8193 take 8093 letters.
        const qsizetype frame = formBody(fields(QString())).size();
        const QByteArray body = formBody(fields(QString(size - frame, QLatin1Char('a'))));
        // Checked inside the builder, so a change in formBody's encoding shows up as a wrong size
        // here and not as a puzzling status.
        EXPECT_EQ(body.size(), size);
        return body;
    };
    const qsizetype limit = static_cast<qsizetype>(DevServer::DefaultMaxBody);
    const struct
    {
        qsizetype size;
        long status;
    } cases[] = {{8193, 200}, {limit - 1, 200}, {limit, 200}, {limit + 1, 413}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        HttpCall call = HttpCall::get(url(QStringLiteral("/api/users/check")));
        call.post(form(c.size), QStringLiteral("application/x-www-form-urlencoded")).bearer(registration);
        const HttpReply r = call.send();
        EXPECT_EQ(r.status, c.status) << r.text().left(200).toStdString();
        // Both answers are parsed: a success is a JSON array and a refusal an object with a
        // Message key.
        const Json answer = parseJson(r);
        if (c.status == 200)
            EXPECT_TRUE(answer.is_array()) << r.text().left(200).toStdString();
        else
            EXPECT_TRUE(answer.contains("Message"));
    }
    // The probe shows the largest accepted and the refused body both left the server serving.
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

} // namespace
