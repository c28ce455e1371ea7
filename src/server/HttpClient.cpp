/*
 * Runs each GET, form POST, JSON POST and form DELETE through perform(), which sets every option
 * on one reused libcurl easy handle, runs the transfer and returns the collected HttpResponse. The
 * static Callbacks get the client as their user pointer: two of them fill m_response with headers
 * and body, and the progress callback watches the cancel flag and an idle stall. Before each
 * transfer, perform() copies out a process-wide request check, guarded by a mutex, and runs it.
 * When no answer arrives, perform() closes the handle and throws HttpError; HTTP error statuses
 * come back as ordinary responses.
 */
#include "server/HttpClient.h"

#include "server/HttpError.h"
#include "core/ProgressObserver.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

// curl_global_init must run once per process before any handle is made; call_once makes every
// constructor share that single call, also across threads.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A monotonic millisecond clock started at first use; only differences between its readings
// matter, for the idle watch.
qint64 httpClockMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Function-local statics, so the shared check and its lock are built on first use whatever the
// order of static initialisation.
QMutex& requestCheckMutex()
{
    static QMutex mutex;
    return mutex;
}

HttpClient::RequestCheck& requestCheck()
{
    static HttpClient::RequestCheck check;
    return check;
}

// The address as it may appear in a message: no user information, no query.
QString displayUrl(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

struct HttpClient::Callbacks
{
    // Appends each chunk to the pending body; returning fewer bytes than size * count would make
    // libcurl abort the transfer.
    static size_t body(char* data, size_t size, size_t count, void* self)
    {
        static_cast<HttpClient*>(self)->m_response.body.append(data, static_cast<qsizetype>(size * count));
        return size * count;
    }

    static size_t header(char* data, size_t size, size_t count, void* self)
    {
        auto* client = static_cast<HttpClient*>(self);
        // libcurl passes one header line per call, with its line end, which trimmed() drops; the
        // empty line that ends the headers has no colon and is skipped.
        const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new status line (after a challenge or "100 Continue"): what came before was not the answer.
            client->m_response.headers.clear();
            client->m_response.body.clear();
            // "HTTP/1.1 401 Unauthorized": the reason phrase follows the second blank (HTTP/2 has none).
            const int first = line.indexOf(' ');
            const int second = first < 0 ? -1 : line.indexOf(' ', first + 1);
            // For "HTTP/1.1 401 Unauthorized", first is 8 and second is 12, so statusText becomes
            // "Unauthorized"; "HTTP/2 200" has one blank only, giving an empty text that perform()
            // later replaces with "HTTP 200".
            client->m_response.statusText = second < 0 ? QString() : QString::fromLatin1(line.mid(second + 1));
        } else {
            const int colon = line.indexOf(':');
            // colon > 0 also drops a line that starts with ':', since it has no name.
            if (colon > 0)
                client->m_response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return size * count;
    }

    static int progress(void* self, curl_off_t, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
    {
        auto* client = static_cast<HttpClient*>(self);
        // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK; perform() tells
        // cancel from idle time-out by m_idleExpired.
        if (client->m_cancel && client->m_cancel->load())
            return 1;
        // libcurl calls this at least about once a second, also while nothing moves.
        const qint64 now = httpClockMs();
        // A change in either byte count restarts the idle period; the first call always counts as
        // movement because the seen counts start at -1.
        if (downNow != client->m_seenDown || upNow != client->m_seenUp) {
            client->m_seenDown = downNow;
            client->m_seenUp = upNow;
            client->m_lastMovedMs = now;
        } else if (client->m_settings.timeoutMs > 0 && now - client->m_lastMovedMs >= client->m_settings.timeoutMs) {
            client->m_idleExpired = true;
            return 1;
        }
        // The observer hears only about uploads of known size, and only when the sent count
        // changed, so callbacks while idle report nothing.
        if (client->m_progress && upTotal > 0 && upNow != client->m_lastSent) {
            client->m_lastSent = upNow;
            client->m_progress->progress(upNow, upTotal);
        }
        return 0;
    }
};

HttpClient::HttpClient() : HttpClient(Settings()) {}

HttpClient::HttpClient(const Settings& settings) : m_settings(settings)
{
    globalInit();
}

HttpClient::~HttpClient()
{
    close();
}

void HttpClient::setRequestCheck(RequestCheck check)
{
    QMutexLocker lock(&requestCheckMutex());
    requestCheck() = std::move(check);
}

void HttpClient::setChallengeCredentials(const QString& user, const QString& password)
{
    // Kept as UTF-8 bytes because libcurl takes char pointers to them during the transfer.
    m_challengeUser = user.toUtf8();
    m_challengePassword = password.toUtf8();
}

void HttpClient::clearChallengeCredentials()
{
    // The bytes are overwritten with zeros before the buffers are released, so the released memory
    // does not keep the pair.
    m_challengeUser.fill('\0');
    m_challengePassword.fill('\0');
    m_challengeUser.clear();
    m_challengePassword.clear();
}

HttpResponse HttpClient::get(const QString& url)
{
    return perform(Method::Get, url, QByteArray(), nullptr);
}

HttpResponse HttpClient::postForm(const QString& url, const FormFields& fields)
{
    return perform(Method::Post, url, encodeForm(fields), "application/x-www-form-urlencoded; charset=utf-8");
}

HttpResponse HttpClient::postJson(const QString& url, const QByteArray& json)
{
    return perform(Method::Post, url, json, "application/json; charset=utf-8");
}

HttpResponse HttpClient::deleteForm(const QString& url, const FormFields& fields)
{
    return perform(Method::Delete, url, encodeForm(fields), "application/x-www-form-urlencoded; charset=utf-8");
}

void HttpClient::close()
{
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
}

void HttpClient::reopen()
{
    // Makes the new handle at once, so a failing curl_easy_init throws HttpError here rather than
    // at the next request.
    close();
    handle();
}

QByteArray HttpClient::encodeForm(const FormFields& fields)
{
    QByteArray out;
    // Pairs are joined with '&' in list order, so {{"a b", "x&y"}} gives "a%20b=x%26y"; an empty
    // list gives an empty body.
    for (const auto& f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return out;
}

CURL* HttpClient::handle()
{
    // The handle is made on first use and after close(); failing to make one throws a
    // non-cancelled HttpError.
    if (!m_curl) {
        m_curl = curl_easy_init();
        if (!m_curl)
            throw HttpError(QStringLiteral("cannot create an HTTP connection"), false);
    }
    return m_curl;
}

HttpResponse HttpClient::perform(Method method, const QString& url, const QByteArray& body, const char* contentType)
{
    // what prefixes every error message, with the address cut down by displayUrl so no credentials
    // or query appear.
    const char* name = method == Method::Get ? "GET" : method == Method::Post ? "POST" : "DELETE";
    const QString what = QLatin1String(name) + QLatin1Char(' ') + displayUrl(url);
    // A flag set before the request refuses it without touching the network, as a cancelled
    // HttpError.
    if (m_cancel && m_cancel->load())
        throw HttpError(what + QStringLiteral(": cancelled"), true);
    RequestCheck check;
    {
        QMutexLocker lock(&requestCheckMutex());
        // Copied under the lock and called outside it, so a check that takes long or throws does
        // not hold the mutex; its exception stops the request before any transfer.
        check = requestCheck();
    }
    if (check)
        check(url);

    CURL* h = handle();
    // Per-request state is reset; m_lastMovedMs starts at now so the idle period counts from the
    // start of this request.
    m_response = HttpResponse();
    m_lastSent = -1;
    m_seenDown = -1;
    m_seenUp = -1;
    m_lastMovedMs = httpClockMs();
    m_idleExpired = false;
    // The error buffer lives on this stack frame, which is why the option is reset to nullptr
    // right after the transfer.
    char errorText[CURL_ERROR_SIZE] = {0};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agent = m_settings.userAgent.toUtf8();

    // The handle keeps options between requests; set every one a request depends on.
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    // Keeps libcurl from using signals, for example for name-lookup time-outs, which do not mix
    // with threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    // No limit on the whole request: the idle watch of the progress callback ends a request that stalls.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_settings.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Redirects are not followed: a 3xx status comes back as the response.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Callbacks::body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Callbacks::header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Callbacks::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);

    // With challenge credentials, libcurl may answer a Basic or Digest challenge. Otherwise user
    // and password are reset to null, so the kept handle does not reuse an earlier pair.
    if (!m_challengeUser.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
        curl_easy_setopt(h, CURLOPT_USERNAME, m_challengeUser.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_challengePassword.constData());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(h, CURLOPT_PASSWORD, nullptr);
    }

    curl_slist* headers = nullptr;
    // No "Expect: 100-continue" round trip before a body.
    headers = curl_slist_append(headers, "Expect:");
    QByteArray authorization;
    if (!m_authorization.isEmpty()) {
        authorization = "Authorization: " + m_authorization.toUtf8();
        headers = curl_slist_append(headers, authorization.constData());
    }
    QByteArray contentTypeHeader;
    if (contentType) {
        contentTypeHeader = QByteArray("Content-Type: ") + contentType;
        headers = curl_slist_append(headers, contentTypeHeader.constData());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    switch (method) {
    case Method::Get:
        // CUSTOMREQUEST is reset to null because the kept handle may still carry "DELETE" from an
        // earlier request.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        break;
    case Method::Post:
    case Method::Delete:
        // DELETE goes out as a POST with its method name replaced, so its form body is sent like a
        // POST body; the explicit size lets an empty body go out as zero bytes.
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method == Method::Delete ? "DELETE" : nullptr);
        break;
    }

    const CURLcode rc = curl_easy_perform(h);
    // These options point at the local header list, the stack error buffer and the caller's body;
    // clearing them leaves the kept handle without pointers to data that is about to go away.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
    // The local header copy is zeroed; curl_slist_append made its own copies, which were released
    // above.
    authorization.fill('\0');

    if (rc != CURLE_OK) {
        // An abort by the callback is an idle time-out when m_idleExpired was set, and a cancel
        // otherwise; only a cancel marks the HttpError as cancelled.
        const bool idle = rc == CURLE_ABORTED_BY_CALLBACK && m_idleExpired;
        const bool cancelled = rc == CURLE_ABORTED_BY_CALLBACK && !idle;
        // With timeoutMs 120000 the reason reads "no data from the server for 120.0 s (time-out)".
        const QString reason = idle ? QStringLiteral("no data from the server for %1 s (time-out)")
                                          .arg(m_settings.timeoutMs / 1000.0, 0, 'f', 1)
                               : cancelled    ? QStringLiteral("cancelled")
                               : errorText[0] ? QString::fromUtf8(errorText)
                                              : QString::fromUtf8(curl_easy_strerror(rc));
        m_response = HttpResponse();
        // A failed transfer may leave the connection in any state.
        close();
        throw HttpError(what + QStringLiteral(": ") + reason, cancelled);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    m_response.status = static_cast<int>(status);
    // A status line without a reason phrase, as in HTTP/2, gets "HTTP <status>".
    if (m_response.statusText.isEmpty())
        m_response.statusText = QStringLiteral("HTTP %1").arg(status);
    // Moved out, and the member reset, so the client does not keep the last body after returning.
    HttpResponse result = std::move(m_response);
    m_response = HttpResponse();
    return result;
}
