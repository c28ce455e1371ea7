#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// One HTTP exchange through libcurl, the way the program talks to the server.
struct HttpReply
{
    int curlCode = 0; // 0 when the exchange completed
    long status = 0;
    QByteArray body;
    QString contentType;
    QList<std::pair<QString, QString>> headers;

    QString text() const { return QString::fromUtf8(body); }
    QString header(const QString& name) const;
};

struct HttpCall
{
    QString method = QStringLiteral("GET");
    QString url;
    QList<std::pair<QString, QString>> headers;
    QByteArray body;
    bool hasBody = false;
    long timeoutMs = 10000;

    static HttpCall get(const QString& url);
    HttpCall& post(const QByteArray& data, const QString& contentType);
    HttpCall& header(const QString& name, const QString& value);
    HttpCall& bearer(const QString& token);

    HttpReply send() const;
};

// "a=1&b=2" with every name and value percent-encoded.
QByteArray formBody(const QList<std::pair<QString, QString>>& fields);
