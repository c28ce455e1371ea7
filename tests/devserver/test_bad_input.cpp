// Malformed requests are answered with an error status and the server goes on serving.
#include "DevserverHarness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class DevserverBadInput : public DevserverTest
{
protected:
    // Sends raw bytes and returns the status line of the answer (empty when the connection closed silently).
    // Without waitForAnswer the connection is closed at once, as by a client that gives up midway.
    QByteArray raw(const QByteArray& request, bool waitForAnswer = true) const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) >= 0 && waitForAnswer) {
            timeval timeout{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char buffer[4096];
            ssize_t n = 0;
            while (!answer.contains("\r\n") && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, n);
        }
        ::close(fd);
        return answer.left(answer.indexOf("\r\n"));
    }
};

TEST_F(DevserverBadInput, EveryMalformedRequestGetsAnErrorStatus)
{
    const QString school = registerSchool();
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
        if (!c.body.isNull())
            call.post(c.body, c.contentType);
        call.method = QLatin1String(c.method);
        call.bearer(school);
        const HttpReply r = call.send();
        EXPECT_EQ(r.curlCode, 0);
        EXPECT_EQ(r.status, c.status) << r.text().toStdString();
        EXPECT_TRUE(parseJson(r).contains("Message"));
    }
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

TEST_F(DevserverBadInput, OversizedAndBrokenRequestsAreRefusedAtTheDoor)
{
    restart(4096);
    const QString school = registerSchool();
    HttpCall big = HttpCall::get(url(QStringLiteral("/api/rapbs")));
    big.post(QByteArray(20000, ' ') + "[]", QStringLiteral("application/json")).bearer(school);
    EXPECT_EQ(big.send().status, 413);
    HttpCall tracker = HttpCall::get(url(QStringLiteral("/event-tracker/api/v1/events")));
    tracker.post(QByteArray(5000, '['), QStringLiteral("application/json"));
    EXPECT_EQ(tracker.send().status, 413);
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection?x=") + QString(9000, QLatin1Char('a'))).status, 414);

    EXPECT_TRUE(raw("GARBAGE\r\n\r\n").startsWith("HTTP/1.1 400")) << "a request line that is not HTTP";
    EXPECT_TRUE(raw("POST /api/sync/finalbku HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 411")) << "no length";
    raw("POST /token HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\ngrant_type=pass", false);
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

} // namespace
