#pragma once

#include <QString>
#include <functional>

struct DeploymentSettings;

// Where the server and the activity tracker are, held for the whole run and chosen again when the
// developer mode changes. TrackerAccess is a credential ("user:password"): never log or show it.
struct ServerSettings
{
    QString APIUrl; // without a trailing slash
    QString TrackerAPIUrl;
    QString TrackerAccess;
    bool DevMode = false;
    QString userAgent = QStringLiteral("TOLIP Agent");
    int ChunkSize = 25;
    // Time-outs of every client of the run, from the deployment settings (tests use short ones): timeoutMs is
    // the idle time-out (no data moving for that long ends a request), connectTimeoutMs the connect time-out.
    int timeoutMs = 120000;
    int connectTimeoutMs = 10000;

    using Reachability = std::function<bool(const QString& candidate)>;

    // Normal mode: the production server and tracker.
    static ServerSettings normal(const DeploymentSettings& deployment);
    // Developer mode: the first development server that answers (in the configured order), else the
    // staging server without asking it; the staging tracker.
    static ServerSettings developer(const DeploymentSettings& deployment, const Reachability& isReachable);
    static ServerSettings choose(const DeploymentSettings& deployment, bool devMode, const Reachability& isReachable);
    // The mode of config.ini (App/DevMode = "1") with the installation's deployment settings, probing
    // with IsServerReachable.
    static ServerSettings fromConfig();
    static bool devModeFromConfig();

    // Another base address (tolip-cli --server, tests); the tracker then lives on the same server.
    void useServer(const QString& baseUrl);

    // The deployment's time-outs (seconds there, milliseconds here).
    void useTimeouts(const DeploymentSettings& deployment);

    static QString trackerPath() { return QStringLiteral("/event-tracker/api/v1/events"); }
    static QString withoutTrailingSlash(QString url);
};
