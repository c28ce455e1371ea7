/*
 * Wraps each event dispatch: an exception escaping a handler is printed to stderr and passed to
 * the failure handler when one is set, and the event then counts as not handled.
 */
#include "gui/app/SafeApplication.h"

#include <cstdio>
#include <exception>

bool SafeApplication::notify(QObject* receiver, QEvent* event)
{
    QString failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("kesalahan tidak dikenal");
    }
    std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
    if (m_failure)
        m_failure(failure);
    return false;
}
