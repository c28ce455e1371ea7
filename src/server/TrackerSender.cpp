/*
 * Sends tracker events from a thread pool owned by the sender. InsertTracker and SendTracker queue
 * tasks that run sendEvent and sendQueue. Each task makes its own HttpClient with a Basic header
 * and m_closing as its cancel flag. The batch path posts the tracker table page by page and then
 * deletes only the rows of accepted pages. Status texts go to the optional observer from the pool
 * thread.
 */
#include "server/TrackerSender.h"

#include "core/Clock.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "server/DUMAApi.h"
#include "server/docs/DUMAJson.h"
#include "server/HttpClient.h"
#include "core/ProgressObserver.h"

TrackerSender::TrackerSender(ServerSettings server, ProgressObserver* observer)
    : m_server(std::move(server)), m_observer(observer)
{
}

TrackerSender::~TrackerSender()
{
    // The flag is set before waiting, so running requests abort. The tasks capture this, so the
    // pool must drain before the members are destroyed.
    m_closing = true;
    m_pool.waitForDone();
}

void TrackerSender::waitForDone()
{
    m_pool.waitForDone();
}

void TrackerSender::InsertTracker(const TrackerEvent& event)
{
    // The event is copied into the task, so the caller's object may go away at once.
    m_pool.start([this, event] { sendEvent(event); });
}

void TrackerSender::SendTracker(Database& db)
{
    // db is captured by reference, so it must outlive the task.
    m_pool.start([this, &db] { sendQueue(db); });
}

void TrackerSender::status(const QString& text)
{
    // A null observer means the sends run silently.
    if (m_observer)
        m_observer->status(text);
}

QString TrackerSender::post(HttpClient& client, const QByteArray& json)
{
    // The header is rebuilt for each post, as "Basic " plus the Base64 of the UTF-8
    // "user:password".
    client.setAuthorization(QStringLiteral("Basic ") + QString::fromLatin1(m_server.TrackerAccess.toUtf8().toBase64()));
    return client.postJson(m_server.TrackerAPIUrl, json).text();
}

QString TrackerSender::withoutCredential(QString answer) const
{
    // An answer that echoes the request must not put the credential into the status bar.
    if (!m_server.TrackerAccess.isEmpty()) {
        answer.replace(m_server.TrackerAccess, QStringLiteral("***"));
        // The Base64 form is masked as well, because an echoed Authorization header would carry
        // that form rather than the plain text.
        answer.replace(QString::fromLatin1(m_server.TrackerAccess.toUtf8().toBase64()), QStringLiteral("***"));
    }
    return answer;
}

void TrackerSender::sendEvent(const TrackerEvent& event)
{
    try {
        HttpClient client;
        SetupHttpClient(client, m_server);
        client.setCancelFlag(&m_closing);
        status(QStringLiteral("Send Tracker"));
        const QByteArray envelope = event.envelopeJson(Clock::now());
        status(QStringLiteral("Send Tracker ..."));
        const QString answer = post(client, envelope);
        // Only this exact text counts as accepted. Any other answer is reported as an error, with
        // the credential masked.
        if (answer == singleAccepted())
            status(QStringLiteral("Tracker Send"));
        else
            status(QStringLiteral("Error Tracker - ") + withoutCredential(answer));
    } catch (const std::exception&) {
        // The next event or batch tries again; a failed send is not worth a message.
    }
}

namespace {

void deleteSent(Database& db, const QStringList& ids)
{
    // An empty list returns before a transaction is opened.
    if (ids.isEmpty())
        return;
    // All the deletes commit together once the loop has finished.
    Transaction tx(db);
    Statement del(db, QStringLiteral("delete from tracker where id=?1"));
    for (const QString& id : ids) {
        // The statement is reset before it is rebound, so that it can run again for the next id.
        del.reset();
        del.bind(1, id);
        del.execute();
    }
    tx.commit();
}

} // namespace

QString TrackerSender::sendQueue(Database& db)
{
    QStringList sent;
    QString failure;
    try {
        HttpClient client;
        TFTracker queue(db);
        SetupHttpClient(client, m_server);
        client.setCancelFlag(&m_closing);
        status(QStringLiteral("Send Tracker"));
        const int pages = queue.TotalPage(m_server.ChunkSize);
        // Pages are numbered from 1 to the count taken once before the loop.
        for (int page = 1; page <= pages; ++page) {
            const QString json = queue.ToJsonList(m_server.ChunkSize, page);
            status(QStringLiteral("Send Tracker ..."));
            const QString answer = post(client, json.toUtf8());
            // Ids are collected only from accepted pages, and a refused page's rows stay queued.
            // Only the first refusal is kept as the message, but later pages are still sent.
            if (answer == batchAccepted())
                sent << queue.ToListArray(m_server.ChunkSize, page);
            else if (failure.isEmpty())
                failure = QStringLiteral("page %1 of %2 was not accepted: %3")
                              .arg(page)
                              .arg(pages)
                              .arg(withoutCredential(answer).left(300));
        }
        // Deleting only after the loop keeps the table unchanged while later pages are still read
        // by number.
        deleteSent(db, sent);
        status(QStringLiteral("Valid"));
        return failure;
    } catch (const std::exception& e) {
        // Pages the tracker already accepted must not be sent twice by the next run.
        try {
            // A failing delete is swallowed, so the error that ended the run is the one returned.
            deleteSent(db, sent);
        } catch (const std::exception&) {
        }
        // The error text is masked too, since it may echo the request.
        return withoutCredential(QString::fromUtf8(e.what()));
    }
}
