#include "HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Read waits are cut into slices so that a stopping server does not wait for its slowest client.
constexpr milliseconds StopCheckInterval{100};

void addressOf(int (*query)(int, sockaddr*, socklen_t*), socket_t sock, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (query(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// One connection's socket, buffered for reading (the library reads request lines a byte at a time). Reads give up
// at the request's deadline or after the read time-out, whichever comes first; writes have their own time-out.
class DeadlineStream : public httplib::Stream
{
public:
    DeadlineStream(socket_t sock, const std::atomic<socket_t>& listener, milliseconds readTimeout,
                   milliseconds writeTimeout)
        : m_socket(sock), m_listener(listener), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout)
    {
    }

    void setDeadline(SteadyClock::time_point deadline) { m_deadline = deadline; }
    bool missedDeadline() const { return m_missed; }

    // The next request's first byte, within the keep-alive time.
    bool awaitRequest(milliseconds keepAlive)
    {
        return m_begin < m_end || waitFor(POLLIN, SteadyClock::now() + keepAlive);
    }

    bool is_readable() const override
    {
        if (m_begin < m_end)
            return true;
        const auto until = std::min(SteadyClock::now() + m_readTimeout, m_deadline);
        if (waitFor(POLLIN, until))
            return true;
        if (SteadyClock::now() >= m_deadline)
            m_missed = true;
        return false;
    }

    bool is_writable() const override { return waitFor(POLLOUT, SteadyClock::now() + m_writeTimeout); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_begin == m_end) {
            if (!is_readable())
                return -1;
            ssize_t n = 0;
            do
                n = ::recv(m_socket, m_buffer, sizeof m_buffer, 0);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            m_begin = 0;
            m_end = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n = 0;
        do
            n = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        addressOf(getpeername, m_socket, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        addressOf(getsockname, m_socket, ip, port);
    }
    socket_t socket() const override { return m_socket; }

private:
    bool waitFor(short events, SteadyClock::time_point until) const
    {
        for (;;) {
            // A stopping server reads no more, but finishes the answers it is writing.
            if (events == POLLIN && m_listener == INVALID_SOCKET)
                return false;
            const auto left = std::chrono::duration_cast<milliseconds>(until - SteadyClock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_socket, events, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, StopCheckInterval).count()));
            if (ready > 0)
                return true; // data, end of stream or an error: the next recv or send tells which
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    socket_t m_socket;
    const std::atomic<socket_t>& m_listener;
    milliseconds m_readTimeout;
    milliseconds m_writeTimeout;
    SteadyClock::time_point m_deadline = SteadyClock::time_point::max();
    mutable bool m_missed = false;
    char m_buffer[4096];
    size_t m_begin = 0;
    size_t m_end = 0;
};

milliseconds fromParts(time_t sec, time_t usec)
{
    return milliseconds(sec * 1000 + usec / 1000);
}

} // namespace

HttpServer::HttpServer(milliseconds requestTimeout) : m_requestTimeout(requestTimeout) {}

void HttpServer::widenBacklog()
{
    if (svr_sock_ != INVALID_SOCKET)
        ::listen(svr_sock_, SOMAXCONN);
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    DeadlineStream stream(sock, svr_sock_, fromParts(read_timeout_sec_, read_timeout_usec_),
                          fromParts(write_timeout_sec_, write_timeout_usec_));
    bool ok = false;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        if (!stream.awaitRequest(
                std::min<milliseconds>(std::chrono::seconds(keep_alive_timeout_sec_), m_requestTimeout)))
            break;
        stream.setDeadline(SteadyClock::now() + m_requestTimeout);
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        // A client that missed its deadline once does not get another one on the same connection.
        if (!ok || closed || stream.missedDeadline())
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
