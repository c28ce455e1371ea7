/*
 * Keeps one process-wide fixed moment behind a mutex; now() returns it while it is valid, else the
 * system time. TOLIP_NOW is read lazily on the first now(), and setFixed and reset mark the
 * variable as read, so it can never override an explicit choice.
 */
#include "core/Clock.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QDateTime g_fixed;
bool g_envRead = false;

void readEnvironmentOnce()
{
    if (g_envRead)
        return;
    g_envRead = true;
    const QString text = qEnvironmentVariable("TOLIP_NOW").trimmed();
    if (text.isEmpty())
        return;
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A date-only text becomes midnight of that day; text that fits neither form leaves the real
    // clock in use.
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (t.isValid())
        g_fixed = t;
}
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&g_mutex);
    readEnvironmentOnce();
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QString Clock::nowText()
{
    return now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void Clock::setFixed(const QDateTime& when)
{
    QMutexLocker lock(&g_mutex);
    g_envRead = true;
    g_fixed = when;
}

void Clock::reset()
{
    QMutexLocker lock(&g_mutex);
    g_envRead = true;
    g_fixed = QDateTime();
}
