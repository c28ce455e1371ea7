/*
 * Resolves the application's folders and files, reads and writes config.ini values, and sets the
 * range of supported budget years. The user folder comes from TOLIP_HOME or else a platform data
 * location. The installation folder comes from TOLIP_INSTALL_DIR, the executable's folder or the
 * current folder. The data folder is one of these two, chosen by the debug flag in config.ini, and
 * every folder returned ends with '/'. Year files are named DUMAClient<year>.db inside the data
 * folder.
 */
#include "core/AppPaths.h"

#include "core/Clock.h"
#include "core/DeploymentSettings.h"
#include "core/IniFile.h"
#include "core/TolipError.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace {
QString withSlash(QString path)
{
    // For example, "C:\x" becomes "C:/x/", and a path already ending with '/' is left unchanged.
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

namespace AppPaths {

QString userFolder()
{
    const QString home = qEnvironmentVariable("TOLIP_HOME");
    if (!home.isEmpty())
        return withSlash(QDir(home).absolutePath());
#ifdef Q_OS_WIN
    QString base = qEnvironmentVariable("APPDATA"); // the roaming application-data folder
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    // An empty platform location falls back to the home folder, so a path is always returned.
    if (base.isEmpty())
        base = QDir::homePath();
    return withSlash(base) + QStringLiteral("Meranti/DUMA/");
}

QString installFolder()
{
    const QString dir = qEnvironmentVariable("TOLIP_INSTALL_DIR");
    if (!dir.isEmpty())
        return withSlash(QDir(dir).absolutePath());
    // applicationDirPath needs a QCoreApplication, so before one exists the current folder is
    // used.
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

QString dataFolder()
{
    // The debug flag is read from config.ini anew on each call, so a change to it moves every
    // later path.
    if (ConfigIni::debugFolders())
        return installFolder();
    return userFolder();
}

QString configIniPath()
{
    return userFolder() + QStringLiteral("config.ini");
}

QString yearFileName(int year)
{
    return QStringLiteral("DUMAClient%1.db").arg(year);
}

QString yearFilePath(int year)
{
    return dataFolder() + yearFileName(year);
}

int lastYear()
{
    // If today's year is Y, the last year is Y+1. A deployment cap C lowers it only when FirstYear
    // ≤ C < Y+1; a cap of 0 or beyond Y+1 is ignored. The result is never below FirstYear.
    int last = Clock::today().year() + 1;
    int cap = 0;
    try {
        cap = DeploymentSettings::current().lastYear;
    } catch (const TolipError&) {
        // No settings file (a bare test folder): the clock alone decides.
    }
    if (cap >= FirstYear && cap < last)
        last = cap;
    return std::max(last, FirstYear);
}

QStringList arrFile()
{
    // The names run from FirstYear through lastYear inclusive, so the list always holds at least
    // one name.
    QStringList files;
    const int last = lastYear();
    for (int y = FirstYear; y <= last; ++y)
        files << yearFileName(y);
    return files;
}

bool isSupportedYear(int year)
{
    return year >= FirstYear && year <= lastYear();
}

int initialBudgetYear()
{
    // The current year is used unless it lies past the last supported year.
    return std::min(Clock::today().year(), lastYear());
}

} // namespace AppPaths

QString getConfigIni(const QString& section, const QString& ident)
{
    return IniFile(AppPaths::configIniPath()).value(section, ident);
}

bool setConfigIni(const QString& section, const QString& ident, const QString& value)
{
    return IniFile(AppPaths::configIniPath()).setValue(section, ident, value);
}

namespace ConfigIni {

bool debugFolders()
{
    // Only the exact text "true" turns the flag on, and a missing file or key reads as off.
    // devMode below likewise accepts only "1".
    return getConfigIni(QStringLiteral("config"), QStringLiteral("debug")) == QLatin1String("true");
}

bool setDebugFolders(bool on)
{
    return setConfigIni(QStringLiteral("config"), QStringLiteral("debug"), on ? QStringLiteral("true") : QStringLiteral("false"));
}

bool devMode()
{
    return getConfigIni(QStringLiteral("App"), QStringLiteral("DevMode")) == QLatin1String("1");
}

bool setDevMode(bool on)
{
    return setConfigIni(QStringLiteral("App"), QStringLiteral("DevMode"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace ConfigIni
