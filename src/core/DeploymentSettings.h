#pragma once

#include <QString>
#include <QStringList>

// Values that differ per deployment and must not live in source code: the database key, server and
// tracker addresses, and the accounts the program signs in with. They are read from "deployment.ini"
// in the installation folder.
struct DeploymentSettings
{
    QString dbKey;

    QString serverProductionUrl;
    QString serverStagingUrl;
    QStringList serverDevelopmentUrls; // probed in order in developer mode
    QString clientId;
    QString clientSecret;
    QString serviceUser;
    QString servicePassword;
    QString registrationUser;
    QString registrationPassword;

    QString trackerProductionUrl;
    QString trackerStagingUrl;
    QString trackerAccessProduction;
    QString trackerAccessStaging;

    // [network] connect_timeout and idle_timeout, in seconds: the time to open a connection, and how long a
    // request may go without a byte moving before it ends (a slow transfer that keeps moving is never cut).
    int connectTimeoutSeconds = 10;
    int idleTimeoutSeconds = 120;

    // [years] last_year: the last budget year this installation offers; 0 leaves it to the clock.
    int lastYear = 0;

    static QString fileName() { return QStringLiteral("deployment.ini"); }
    // Reads the file; throws TolipError when it is missing or has no database key.
    static DeploymentSettings load(const QString& path);
    // The installation's settings (read once per installation folder).
    static const DeploymentSettings& current();
};
