/*
 * Reports whether Caps Lock and Num Lock are on. On Windows it reads the toggle bit of the key
 * state; elsewhere it scans the kernel's keyboard LED entries under sysfs.
 */
#include "gui/app/KeyLocks.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDir>
#include <QFile>
#endif

namespace {

#ifndef Q_OS_WIN
// Linux shows every keyboard LED under /sys/class/leds ("input3::capslock"); any lit one counts.
bool ledLit(const char* suffix)
{
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names =
        leds.entryList({QStringLiteral("*::") + QLatin1String(suffix)}, QDir::Dirs | QDir::System);
    for (const QString& name : names) {
        QFile f(leds.filePath(name) + QStringLiteral("/brightness"));
        // A brightness file that cannot be opened counts as unlit, so a system with no such LEDs
        // reports false. Any value other than "0" counts as lit.
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() != "0")
            return true;
    }
    return false;
}
#endif

} // namespace

namespace KeyLocks {

bool capsLock()
{
#ifdef Q_OS_WIN
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
#else
    return ledLit("capslock");
#endif
}

bool numLock()
{
#ifdef Q_OS_WIN
    return (GetKeyState(VK_NUMLOCK) & 1) != 0;
#else
    return ledLit("numlock");
#endif
}

} // namespace KeyLocks
