/*
 * Appends one line per request to a text file, in the form "time method path status". Lines may
 * come from several threads at once.
 */
#include "RequestLog.h"

#include "core/TolipError.h"

#include <QDateTime>

RequestLog::RequestLog(const QString& path) : m_file(path)
{
    // The file is opened once for appending. A failure to open it is thrown, so the log can never
    // silently stay unwritten.
    if (!m_file.open(QIODevice::Append | QIODevice::Text))
        throw TolipError(QStringLiteral("cannot write the request log %1").arg(path));
}

void RequestLog::write(const std::string& method, const std::string& path, int status)
{
    // Control characters in a path would forge log lines.
    QString cleanPath = QString::fromStdString(path);
    for (QChar& c : cleanPath) {
        // Newlines, tabs and DEL are included here, so "/a\nb" is logged as "/a?b".
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    const QString line = QStringLiteral("%1 %2 %3 %4\n")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                  QString::fromStdString(method).left(16), cleanPath)
                             .arg(status);
    // The line is built before the lock is taken, and the lock covers only the write and flush, so
    // lines from different threads never interleave.
    std::lock_guard lock(m_mutex);
    m_file.write(line.toUtf8());
    m_file.flush();
}
