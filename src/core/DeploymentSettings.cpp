/*
 * Parses deployment.ini into a value struct and throws TolipError for a missing file, a missing
 * database key, a timeout outside 1 to 3600 seconds or a last year before 2018. current() caches
 * one parsed copy per installation-folder path in a std::map guarded by a mutex; map nodes never
 * move, so the returned reference stays valid.
 */
#include "core/DeploymentSettings.h"

#include "core/AppPaths.h"
#include "core/IniFile.h"
#include "core/TolipError.h"

#include <QMutex>
#include <map>

DeploymentSettings DeploymentSettings::load(const QString& path)
{
    IniFile ini(path);
    if (!ini.exists())
        throw TolipError(QStringLiteral("deployment settings not found: %1").arg(path));
    DeploymentSettings s;
    const auto v = [&](const char* section, const char* key) {
        return ini.value(QLatin1String(section), QLatin1String(key));
    };
    s.dbKey = v("database", "key");
    if (s.dbKey.isEmpty())
        throw TolipError(QStringLiteral("deployment settings %1 have no database key").arg(path));
    s.serverProductionUrl = v("server", "production_url");
    s.serverStagingUrl = v("server", "staging_url");
    // Addresses are separated by blanks; runs of blanks give no empty entries.
    for (const QString& url : v("server", "development_urls").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        s.serverDevelopmentUrls << url;
    s.clientId = v("server", "client_id");
    s.clientSecret = v("server", "client_secret");
    s.serviceUser = v("server", "service_user");
    s.servicePassword = v("server", "service_password");
    s.registrationUser = v("server", "registration_user");
    s.registrationPassword = v("server", "registration_password");
    s.trackerProductionUrl = v("tracker", "production_url");
    s.trackerStagingUrl = v("tracker", "staging_url");
    s.trackerAccessProduction = v("tracker", "access_production");
    s.trackerAccessStaging = v("tracker", "access_staging");
    // A missing or blank key keeps the default; "0", "3601" or "5s" throws.
    const auto seconds = [&](const char* key, int fallback) {
        const QString text = v("network", key).trimmed();
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > 3600)
            throw TolipError(
                QStringLiteral("deployment settings %1: %2 \"%3\" is not a number of seconds from 1 to 3600")
                    .arg(path, QLatin1String(key), text));
        return value;
    };
    s.connectTimeoutSeconds = seconds("connect_timeout", s.connectTimeoutSeconds);
    s.idleTimeoutSeconds = seconds("idle_timeout", s.idleTimeoutSeconds);
    const QString lastYear = v("years", "last_year").trimmed();
    if (!lastYear.isEmpty()) {
        bool ok = false;
        s.lastYear = lastYear.toInt(&ok);
        // An absent key leaves 0, so the clock decides; anything below 2018 or not a number
        // throws.
        if (!ok || s.lastYear < 2018)
            throw TolipError(
                QStringLiteral("deployment settings %1: last_year \"%2\" is not a budget year").arg(path, lastYear));
    }
    return s;
}

const DeploymentSettings& DeploymentSettings::current()
{
    static QMutex mutex;
    static std::map<QString, DeploymentSettings> loaded;
    // The file is parsed under the lock, so concurrent first calls read it once; a load that
    // throws inserts nothing, and the next call tries again.
    const QString path = AppPaths::installFolder() + fileName();
    QMutexLocker lock(&mutex);
    auto it = loaded.find(path);
    if (it == loaded.end())
        it = loaded.emplace(path, load(path)).first;
    return it->second;
}
