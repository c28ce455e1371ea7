#pragma once

#include "server/ServerSettings.h"
#include "server/TrackerEvent.h"

#include <QThreadPool>
#include <atomic>

class Database;
class HttpClient;
class ProgressObserver;

// Sends usage events to the activity tracker with its own plain client (no token) and an HTTP Basic
// header from the tracker credential: one event at once (InsertTracker) or the queue table in pages
// (SendTracker), each as a pool task.
class TrackerSender
{
public:
    explicit TrackerSender(ServerSettings server, ProgressObserver* observer = nullptr);
    // Aborts running sends (a batch still removes the pages accepted before) and waits for them.
    ~TrackerSender();
    TrackerSender(const TrackerSender&) = delete;
    TrackerSender& operator=(const TrackerSender&) = delete;

    void InsertTracker(const TrackerEvent& event);
    // The batch deletes sent rows on db from the pool thread: nothing else may use db meanwhile.
    void SendTracker(Database& db);
    void waitForDone();

    // The sends on the calling thread. A raised error ends them without a status text; the batch still
    // removes the rows of the pages that were accepted before it. sendQueue returns why rows stay
    // queued (a refused page, the error that ended the run), or an empty text when every page went.
    void sendEvent(const TrackerEvent& event);
    QString sendQueue(Database& db);

    static QString singleAccepted()
    {
        return QStringLiteral("{\"message\":\"published event: tolip_event_tracker_v1\"}");
    }
    static QString batchAccepted() { return QStringLiteral("{\"message\":\"Accepted batch create events.\"}"); }

private:
    void status(const QString& text);
    QString post(HttpClient& client, const QByteArray& json);
    QString withoutCredential(QString answer) const;

    ServerSettings m_server;
    ProgressObserver* m_observer;
    std::atomic_bool m_closing{false};
    QThreadPool m_pool;
};
