/*
 * Stores per-path faults in the store's fault table and applies them to incoming requests. apply
 * looks up the request's path under the store mutex through take, which counts down a limited
 * fault inside one transaction. It then sleeps, drops the connection or writes a fixed answer. A
 * fault with only a delay lets the request continue to its real handler after the wait. set,
 * clear, clearAll and list manage the rows on the store's connection.
 */
#include "FaultInjector.h"

#include "DevStore.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <chrono>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

int portOf(const sockaddr_storage& a)
{
    // Any family other than IPv4 or IPv6 gives -1, which matches no port of a request.
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// cpp-httplib does not hand its socket to handlers; the request's two ports identify it among the
// process's descriptors. Shutting it down makes the client see the connection close without an answer.
bool shutDownConnection(const httplib::Request& request)
{
    // Each entry name in this directory is a descriptor number of this process.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        bool ok = false;
        // The . and .. entries do not parse as numbers and are skipped.
        const int fd = QByteArray(entry->d_name).toInt(&ok);
        if (!ok)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof(local), peerLen = sizeof(peer);
        // Descriptors that are not connected sockets, such as files or the listening socket, fail
        // getpeername and are skipped.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue;
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            // shutdown ends both directions but leaves the descriptor itself open for its owner to
            // close.
            shutdown(fd, SHUT_RDWR);
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

Fault readFault(const Statement& st)
{
    Fault f;
    f.path = st.text(0);
    f.delayMs = st.integer(1);
    f.dropConnection = st.integer(2) != 0;
    // A NULL status or remaining stays an empty optional, unlike a stored zero.
    if (!st.isNull(3))
        f.status = st.integer(3);
    f.body = st.text(4);
    if (!st.isNull(5))
        f.remaining = st.integer(5);
    return f;
}

const char* const FaultColumns = "select path, delay_ms, drop_connection, status, body, remaining from fault ";

} // namespace

bool FaultInjector::apply(const httplib::Request& request, httplib::Response& response)
{
    std::optional<Fault> fault;
    {
        // The mutex covers only the lookup and count-down; the delay below runs without it, so
        // other requests keep being served meanwhile.
        std::lock_guard lock(m_store.mutex());
        fault = take(QString::fromStdString(request.path));
    }
    if (!fault)
        return false;
    if (fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault->dropConnection) {
        shutDownConnection(request);
        response.status = 499; // what the request log shows for a dropped connection
        return true;
    }
    // A fault with a delay but no status falls through to the real handler by returning false, as
    // if no fault had applied.
    if (!fault->status)
        return false;
    response.status = *fault->status;
    const QByteArray body = fault->body.toUtf8();
    // Bodies that parse as JSON are sent as JSON; all others go out as plain text.
    const bool json = nlohmann::json::accept(body.toStdString());
    response.set_content(body.toStdString(), json ? "application/json; charset=utf-8" : "text/plain; charset=utf-8");
    return true;
}

std::optional<Fault> FaultInjector::take(const QString& path)
{
    Database& db = m_store.db();
    Transaction tx(db);
    Statement st(db, QString::fromLatin1(FaultColumns) + QStringLiteral("where path = ?"));
    st.bind(1, path);
    if (!st.step())
        return std::nullopt;
    const Fault fault = readFault(st);
    // The select is reset before the count-down statement writes the same row.
    st.reset();
    if (fault.remaining) {
        // A stored count of zero or below counts as used up and never applies.
        if (*fault.remaining <= 0)
            return std::nullopt;
        // Example: remaining 3 applies and leaves 2; remaining 1 applies and deletes the row; NULL
        // applies on every request and the row stays.
        Statement use(db, *fault.remaining == 1 ? QStringLiteral("delete from fault where path = ?")
                                                : QStringLiteral("update fault set remaining = remaining - 1 "
                                                                 "where path = ?"));
        use.bind(1, path).execute();
    }
    tx.commit();
    return fault;
}

void FaultInjector::set(const Fault& f)
{
    // insert or replace by path: setting a fault on a path that already has one replaces it whole,
    // including its count.
    Statement st(m_store.db(), QStringLiteral("insert or replace into fault (path, delay_ms, drop_connection, status, "
                                              "body, remaining) values (?, ?, ?, ?, ?, ?)"));
    st.bind(1, f.path).bind(2, f.delayMs).bind(3, f.dropConnection ? 1 : 0);
    // An unset status or count is stored as NULL, which readFault turns back into an empty
    // optional.
    if (f.status)
        st.bind(4, *f.status);
    else
        st.bindNull(4);
    st.bind(5, f.body);
    if (f.remaining)
        st.bind(6, *f.remaining);
    else
        st.bindNull(6);
    st.execute();
}

bool FaultInjector::clear(const QString& path)
{
    Statement st(m_store.db(), QStringLiteral("delete from fault where path = ?"));
    st.bind(1, path).execute();
    // False when no fault was set on that path.
    return m_store.db().changes() > 0;
}

void FaultInjector::clearAll()
{
    m_store.db().exec(QStringLiteral("delete from fault"));
}

QList<Fault> FaultInjector::list() const
{
    // Faults come sorted by path, including rows whose count is zero or below.
    Statement st(m_store.db(), QString::fromLatin1(FaultColumns) + QStringLiteral("order by path"));
    QList<Fault> faults;
    while (st.step())
        faults << readFault(st);
    return faults;
}
