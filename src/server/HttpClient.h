#pragma once

#include "server/HttpResponse.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>

class ProgressObserver;
typedef void CURL;

// Form fields in the order they are sent.
using FormFields = QList<QPair<QString, QString>>;

// A blocking HTTP(S) client over one libcurl handle, used by one thread at a time. The connection is
// kept alive between requests until close(). HTTP error statuses raise nothing (the body comes back
// like any other answer); failures to get an answer raise HttpError. Certificates are always verified.
class HttpClient
{
public:
    static constexpr int DefaultIdleTimeoutMs = 120000;
    static constexpr int DefaultConnectTimeoutMs = 10000;

    struct Settings
    {
        // Idle time-out: a request ends when no byte moved either way for this long. There is no limit on
        // the whole request, so a large upload over a slow school connection that keeps moving goes on.
        int timeoutMs = DefaultIdleTimeoutMs;
        // The time to open the connection (name lookup, TCP and TLS).
        int connectTimeoutMs = DefaultConnectTimeoutMs;
        QString userAgent = QStringLiteral("TOLIP Agent");
    };

    HttpClient();
    explicit HttpClient(const Settings& settings);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings) { m_settings = settings; }
    void setProgressObserver(ProgressObserver* observer) { m_progress = observer; }
    // A set flag aborts the running transfer (HttpError with cancelled()) and refuses new ones.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    // The Authorization header value of every later request (empty: none).
    void setAuthorization(const QString& value) { m_authorization = value; }
    bool hasAuthorization() const { return !m_authorization.isEmpty(); }
    // User name and password answered to a Basic or Digest challenge of the server.
    void setChallengeCredentials(const QString& user, const QString& password);
    void clearChallengeCredentials();

    HttpResponse get(const QString& url);
    QString getText(const QString& url) { return get(url).text(); }
    QByteArray getBytes(const QString& url) { return get(url).body; }
    // URL-encoded form body, charset utf-8.
    HttpResponse postForm(const QString& url, const FormFields& fields);
    // JSON body, content type "application/json; charset=utf-8".
    HttpResponse postJson(const QString& url, const QByteArray& json);
    HttpResponse deleteForm(const QString& url, const FormFields& fields);

    // Drops the connection; the next request opens a new one.
    void close();
    void reopen();

    static QByteArray encodeForm(const FormFields& fields);

    // A check that every request of the process passes before it is sent (the URL given); it throws to stop
    // the request. tolip-cli asks the server's probe there before the first request of a server operation, as
    // the windows do before they offer one. None by default.
    using RequestCheck = std::function<void(const QString& url)>;
    static void setRequestCheck(RequestCheck check);

private:
    enum class Method { Get, Post, Delete };
    HttpResponse perform(Method method, const QString& url, const QByteArray& body, const char* contentType);
    CURL* handle();

    struct Callbacks;
    friend struct Callbacks;

    Settings m_settings;
    CURL* m_curl = nullptr;
    ProgressObserver* m_progress = nullptr;
    const std::atomic_bool* m_cancel = nullptr;
    QString m_authorization;
    QByteArray m_challengeUser;
    QByteArray m_challengePassword;

    // The answer being received.
    HttpResponse m_response;
    qint64 m_lastSent = -1;
    // Idle watch of the running request: the last byte counts seen and when they last changed.
    qint64 m_seenDown = -1;
    qint64 m_seenUp = -1;
    qint64 m_lastMovedMs = 0;
    bool m_idleExpired = false;
};
