#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One answer of the server. An error status is an answer like any other: callers decide by the body.
struct HttpResponse
{
    int status = 0;
    QString statusText; // the reason phrase of the status line ("Bad Request"), or "HTTP <status>"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QString text() const { return QString::fromUtf8(body); }
    // The first header of that name (compared without regard to case); empty when missing.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return QByteArray();
    }
    QString contentType() const { return QString::fromLatin1(header("Content-Type")); }
};
