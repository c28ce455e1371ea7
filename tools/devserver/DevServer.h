#pragma once

#include "ServerAccounts.h"

#include <QString>
#include <chrono>
#include <memory>
#include <thread>

class DevStore;
class FaultInjector;
class HttpServer;
class RequestLog;
class Router;
class TokenBook;

// The local central server and event tracker: every endpoint on one cpp-httplib server bound to the
// loopback interface only, with its state in the data folder.
class DevServer
{
public:
    static constexpr int DefaultPort = 56869;
    static constexpr std::size_t DefaultMaxBody = 1024 * 1024;
    // The time a client has to send one request, from its first byte to its last.
    static constexpr std::chrono::milliseconds DefaultRequestTimeout{5000};
    // Enough that the program's parallel calls and the tests never queue behind one another.
    static constexpr int WorkerThreads = 32;

    struct Options
    {
        QString dataFolder;
        int port = DefaultPort; // 0 takes a free port
        std::size_t maxBody = DefaultMaxBody;
        std::chrono::milliseconds requestTimeout = DefaultRequestTimeout;
        ServerAccounts accounts;
    };

    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds 127.0.0.1 and returns the port; throws TolipError when the port cannot be had.
    int bind();
    int port() const { return m_port; }
    // Serves until stop() (blocking).
    void run();
    // bind() and run() on a thread of its own (tests).
    int start();
    void stop();

private:
    void registerEndpoints();

    Options m_options;
    int m_port = 0;
    std::unique_ptr<DevStore> m_store;
    std::unique_ptr<RequestLog> m_log;
    std::unique_ptr<TokenBook> m_tokens;
    std::unique_ptr<FaultInjector> m_faults;
    std::unique_ptr<HttpServer> m_http;
    std::unique_ptr<Router> m_router;
    std::thread m_thread;
};
