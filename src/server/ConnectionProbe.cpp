/*
 * Runs the connectivity check on a one-thread pool and reports its outcome to the observer.
 * threadAPICon copies the settings and claims m_running with a compare-exchange, so a second call
 * while a probe runs returns false; the pool thread clears the flag when done. m_closing doubles
 * as the HTTP client's cancel flag and, once the destructor has set it, stops the observer from
 * being called.
 */
#include "server/ConnectionProbe.h"

#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/ProbeObserver.h"

ConnectionProbe::ConnectionProbe(ProbeObserver& observer, ServerSettings server)
    : m_observer(observer), m_server(std::move(server))
{
    // One thread is enough, since m_running already allows only one probe at a time.
    m_pool.setMaxThreadCount(1);
}

ConnectionProbe::~ConnectionProbe()
{
    // A probe may wait for its connect or idle time-out; a closing window does not.
    m_closing = true;
    m_pool.waitForDone();
}

void ConnectionProbe::setServer(const ServerSettings& server)
{
    // A running probe keeps the copy it started with.
    m_server = server;
}

ConnectionProbe::Outcome ConnectionProbe::probe(const ServerSettings& server, QString* failure,
                                                const std::atomic_bool* cancel)
{
    HttpClient client;
    SetupHttpClient(client, server);
    client.setCancelFlag(cancel);
    try {
        const QString body = client.getText(server.APIUrl + QStringLiteral("/api/utils/infoconnection"));
        // Only a body of exactly 1 counts as connected and any other answer is NotConnected. A
        // thrown error gives Nothing, with its text in failure.
        return body == QLatin1String("1") ? Outcome::Connected : Outcome::NotConnected;
    } catch (const std::exception& e) {
        if (failure)
            *failure = QString::fromUtf8(e.what());
        return Outcome::Nothing;
    }
}

bool ConnectionProbe::threadAPICon()
{
    bool idle = false;
    if (!m_running.compare_exchange_strong(idle, true))
        return false;
    const ServerSettings server = m_server;
    m_pool.start([this, server] {
        QString failure;
        const Outcome outcome = probe(server, &failure, &m_closing);
        try {
            // Checked after the request, so a probe that finishes while the destructor runs never
            // calls the observer.
            if (m_closing) {
                m_running = false;
                return;
            }
            if (outcome == Outcome::Connected)
                m_observer.probeConnected();
            else if (outcome == Outcome::NotConnected)
                m_observer.probeNotConnected();
            else
                m_observer.probeFailed(failure);
        } catch (...) {
            // A window's update must not end the pool thread.
        }
        m_running.store(false);
    });
    return true;
}

void ConnectionProbe::waitForDone()
{
    m_pool.waitForDone();
}
