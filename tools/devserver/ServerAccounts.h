#pragma once

#include <QString>
#include <QStringList>

struct DeploymentSettings;

// The accounts of a deployment that the server accepts besides the school accounts: the registration user
// of the first configuration, the service account, the OAuth client and the tracker credentials
// ("user:password"). They come from the deployment settings file, never from source code.
struct ServerAccounts
{
    QString registrationUser;
    QString registrationPassword;
    QString serviceUser;
    QString servicePassword;
    QString clientId;
    QString clientSecret;
    QStringList trackerCredentials;

    static ServerAccounts fromSettings(const DeploymentSettings& settings);
};
