#pragma once

#include <httplib.h>

#include <chrono>

// cpp-httplib's server with a deadline for each request. The library's read time-out holds for one read at a
// time, so a client that trickles a byte a second keeps a worker thread for as long as it likes, and a handful
// of such clients leave nobody else an answer. Here the wait for a request and the reading of its line, headers
// and body share one deadline; a connection that misses it is closed.
class HttpServer : public httplib::Server
{
public:
    explicit HttpServer(std::chrono::milliseconds requestTimeout);

    // The library listens with a backlog of 5; a burst of connections beyond that waits a second for the
    // client's retry. Call after binding.
    void widenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds m_requestTimeout;
};
