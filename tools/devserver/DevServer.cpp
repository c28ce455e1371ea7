#include "DevServer.h"

#include "BudgetEndpoints.h"
#include "CashBookEndpoints.h"
#include "DevStore.h"
#include "FaultInjector.h"
#include "HttpServer.h"
#include "ReferenceEndpoints.h"
#include "ReportEndpoints.h"
#include "RequestLog.h"
#include "Router.h"
#include "SchoolEndpoints.h"
#include "SyncEndpoints.h"
#include "TokenBook.h"
#include "TokenEndpoint.h"
#include "TrackerEndpoint.h"
#include "UploadEndpoints.h"
#include "UserEndpoints.h"
#include "UtilsEndpoints.h"
#include "core/TolipError.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <sys/socket.h>

namespace {

const char* const Loopback = "127.0.0.1";

QString statusText(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("The request is malformed.");
    case 404:
        return QStringLiteral("No HTTP resource was found that matches the request URI.");
    case 413:
        return QStringLiteral("The request body is too large.");
    case 414:
        return QStringLiteral("The request URI is too long.");
    case 415:
        return QStringLiteral("The media type of the body is not supported.");
    default:
        return QStringLiteral("The request was refused.");
    }
}

} // namespace

DevServer::DevServer(Options options)
    : m_options(std::move(options)), m_store(std::make_unique<DevStore>(m_options.dataFolder)),
      m_log(std::make_unique<RequestLog>(m_store->folder() + RequestLog::fileName())),
      m_tokens(std::make_unique<TokenBook>(*m_store, m_options.accounts)),
      m_faults(std::make_unique<FaultInjector>(*m_store)),
      m_http(std::make_unique<HttpServer>(m_options.requestTimeout)),
      m_router(std::make_unique<Router>(*m_http, *m_store, *m_tokens, *m_faults))
{
    // A dropped connection (fault injection) or a client that goes away must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    m_http->set_payload_max_length(m_options.maxBody);
    // Headers and body go out as separate writes: without this, each answer waits for the client's delayed ACK.
    m_http->set_tcp_nodelay(true);
    m_http->new_task_queue = [] { return new httplib::ThreadPool(WorkerThreads); };
    // cpp-httplib's default adds SO_REUSEPORT, with which a second server would share a busy port silently.
    m_http->set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        m_log->write(req.method, req.path, res.status);
    });
    // cpp-httplib reads a POST without a length until the client closes the connection; answer at once instead.
    m_http->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const bool takesBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
        if (takesBody && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
            Router::answerError(res, 411, QStringLiteral("The request needs a Content-Length."));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Answers of cpp-httplib itself (unknown path, body too large, malformed request) get a JSON body too.
    m_http->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            Router::answerError(res, res.status, statusText(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));
    m_http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Router::answerError(res, 500, QStringLiteral("An error has occurred."));
    });
    registerEndpoints();
}

DevServer::~DevServer()
{
    stop();
}

void DevServer::registerEndpoints()
{
    Router& r = *m_router;
    DevStore& s = *m_store;
    TokenEndpoint::registerOn(r, *m_tokens);
    UtilsEndpoints::registerOn(r, s);
    UserEndpoints::registerOn(r, s);
    SchoolEndpoints::registerOn(r, s);
    ReferenceEndpoints::registerOn(r, s);
    ReportEndpoints::registerOn(r, s);
    BudgetEndpoints::registerOn(r, s);
    UploadEndpoints::registerOn(r, s);
    SyncEndpoints::registerOn(r, s);
    CashBookEndpoints::registerOn(r, s);
    TrackerEndpoint::registerOn(r, s, m_tokens->accounts());
}

int DevServer::bind()
{
    if (m_options.port == 0) {
        m_port = m_http->bind_to_any_port(Loopback);
        if (m_port <= 0)
            throw TolipError(QStringLiteral("cannot listen on %1").arg(QLatin1String(Loopback)));
    } else {
        if (!m_http->bind_to_port(Loopback, m_options.port))
            throw TolipError(QStringLiteral("cannot listen on %1:%2 (is the port in use?)")
                                 .arg(QLatin1String(Loopback))
                                 .arg(m_options.port));
        m_port = m_options.port;
    }
    m_http->widenBacklog();
    return m_port;
}

void DevServer::run()
{
    m_http->listen_after_bind();
}

int DevServer::start()
{
    const int port = bind();
    m_thread = std::thread([this] { run(); });
    // The socket already listens; wait until the accept loop runs so that stop() cannot come too early.
    for (int i = 0; i < 500 && !m_http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return port;
}

void DevServer::stop()
{
    if (m_http)
        m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
}
