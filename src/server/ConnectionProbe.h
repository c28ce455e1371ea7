#pragma once

#include "server/ServerSettings.h"

#include <QThreadPool>
#include <atomic>

class ProbeObserver;

// The connectivity probe of the windows that talk to the server (threadAPICon): one GET of
// "/api/utils/infoconnection" without a token on a pool thread. Owned by the window; its destructor
// waits for a running probe, so the observer outlives every call.
class ConnectionProbe
{
public:
    enum class Outcome { Connected, NotConnected, Nothing };

    ConnectionProbe(ProbeObserver& observer, ServerSettings server);
    // Aborts a running probe (its observer is not called any more) and waits for its thread.
    ~ConnectionProbe();
    ConnectionProbe(const ConnectionProbe&) = delete;
    ConnectionProbe& operator=(const ConnectionProbe&) = delete;

    void setServer(const ServerSettings& server);
    // Starts threadAPICon unless a probe of this window still runs; false when it was skipped.
    bool threadAPICon();
    bool isRunning() const { return m_running.load(); }
    void waitForDone();

    // The probe itself, on the calling thread, without an observer.
    static Outcome probe(const ServerSettings& server, QString* failure = nullptr,
                         const std::atomic_bool* cancel = nullptr);

private:
    ProbeObserver& m_observer;
    ServerSettings m_server;
    std::atomic_bool m_running{false};
    std::atomic_bool m_closing{false};
    QThreadPool m_pool;
};
