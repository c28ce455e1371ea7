// Clients that send their requests a byte at a time cannot keep the server from answering others.
#include "DevServer.h"
#include "DevserverHarness.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

class DevserverSlowClients : public DevserverTest
{
protected:
    int connectRaw() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }
};

TEST_F(DevserverSlowClients, TricklingClientsDoNotKeepOthersWaiting)
{
    const std::chrono::milliseconds timeout = 1000ms;
    restart(timeout);
    // More slow clients than worker threads, each sending a byte far more often than a single read times out.
    std::vector<int> slow;
    for (int i = 0; i < DevServer::WorkerThreads + 8; ++i) {
        slow.push_back(connectRaw());
        ::send(slow.back(), "GET /api/utils/infoconnection HTTP/1.1\r\nX-Slow: ", 48, MSG_NOSIGNAL);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        while (!done) {
            for (const int fd : slow)
                ::send(fd, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(100ms);
        }
    });

    // The slow clients keep trickling for as long as the request waits, so an answer can only come from the
    // server taking their workers away; the client's own limit is generous, not a measure of speed.
    HttpCall call = HttpCall::get(url(QStringLiteral("/api/utils/infoconnection")));
    call.timeoutMs = 30000;
    const HttpReply reply = call.send();
    done = true;
    trickle.join();
    for (const int fd : slow)
        ::close(fd);

    EXPECT_EQ(reply.curlCode, 0);
    // The slow clients lose their workers when their time is up; then the waiting request is answered.
    EXPECT_EQ(reply.text(), QStringLiteral("1"));
}

TEST_F(DevserverSlowClients, AClientThatMissesItsTimeIsAnsweredAndDisconnected)
{
    const std::chrono::milliseconds timeout = 500ms;
    restart(timeout);
    const int fd = connectRaw();
    const QByteArray head = "POST /api/sync/finalbku HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n";
    ::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL);
    // The body trickles and never completes in time.
    QByteArray answer;
    bool closedByServer = false;
    // A generous cap that only ends a test whose server never lets go.
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    timeval wait{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    for (;;) {
        ::send(fd, "a", 1, MSG_NOSIGNAL);
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.append(buffer, n);
        } else if (n == 0) {
            closedByServer = true;
            break;
        } else if (std::chrono::steady_clock::now() > giveUp) {
            break;
        }
    }
    ::close(fd);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.toStdString();
    EXPECT_TRUE(closedByServer) << "the server closes the connection";
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

} // namespace
