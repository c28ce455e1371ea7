#pragma once

#include <QFile>
#include <QString>
#include <mutex>

// One line per request: time, method, path (without the query, which may hold e-mail addresses) and
// status. Bodies and headers are never written, so neither passwords nor tokens reach the file.
class RequestLog
{
public:
    explicit RequestLog(const QString& path);

    static QString fileName() { return QStringLiteral("requests.log"); }

    void write(const std::string& method, const std::string& path, int status);

private:
    QFile m_file;
    std::mutex m_mutex;
};
