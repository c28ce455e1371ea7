/*
 * Builds the run's server addresses and time-outs from the deployment settings. Normal mode takes
 * the production URLs. Developer mode probes the development candidates in their configured order
 * and falls back to staging. API base addresses lose their trailing slashes, so that paths
 * starting with "/" can be appended.
 */
#include "server/ServerSettings.h"

#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"
#include "server/DUMAApi.h"

QString ServerSettings::withoutTrailingSlash(QString url)
{
    // Every trailing slash is removed, so "host//" becomes "host".
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

ServerSettings ServerSettings::normal(const DeploymentSettings& d)
{
    ServerSettings s;
    s.APIUrl = withoutTrailingSlash(d.serverProductionUrl);
    // The tracker URL is kept as configured and is not stripped.
    s.TrackerAPIUrl = d.trackerProductionUrl;
    s.TrackerAccess = d.trackerAccessProduction;
    s.DevMode = false;
    s.useTimeouts(d);
    return s;
}

ServerSettings ServerSettings::developer(const DeploymentSettings& d, const Reachability& isReachable)
{
    ServerSettings s;
    s.DevMode = true;
    s.useTimeouts(d);
    s.APIUrl = withoutTrailingSlash(d.serverStagingUrl);
    for (const QString& candidate : d.serverDevelopmentUrls) {
        const QString url = withoutTrailingSlash(candidate);
        // A null Reachability skips probing, so the staging address stays. Otherwise the first
        // candidate that answers wins, and later ones are not asked.
        if (isReachable && isReachable(url)) {
            s.APIUrl = url;
            break;
        }
    }
    s.TrackerAPIUrl = d.trackerStagingUrl;
    s.TrackerAccess = d.trackerAccessStaging;
    return s;
}

ServerSettings ServerSettings::choose(const DeploymentSettings& d, bool devMode, const Reachability& isReachable)
{
    return devMode ? developer(d, isReachable) : normal(d);
}

bool ServerSettings::devModeFromConfig()
{
    return ConfigIni::devMode();
}

ServerSettings ServerSettings::fromConfig()
{
    // A development server that is down must not hold the start for the ten-minute time-out.
    return choose(DeploymentSettings::current(), devModeFromConfig(),
                  [](const QString& url) { return IsServerReachable(url, 5000, 15000); });
}

void ServerSettings::useTimeouts(const DeploymentSettings& d)
{
    // The deployment gives seconds, so 120 becomes 120000 ms.
    timeoutMs = d.idleTimeoutSeconds * 1000;
    connectTimeoutMs = d.connectTimeoutSeconds * 1000;
}

void ServerSettings::useServer(const QString& baseUrl)
{
    APIUrl = withoutTrailingSlash(baseUrl);
    // The tracker is derived from the new base, while TrackerAccess stays as it was.
    TrackerAPIUrl = APIUrl + trackerPath();
}
