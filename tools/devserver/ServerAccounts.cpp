#include "ServerAccounts.h"

#include "core/DeploymentSettings.h"

ServerAccounts ServerAccounts::fromSettings(const DeploymentSettings& s)
{
    ServerAccounts a;
    a.registrationUser = s.registrationUser;
    a.registrationPassword = s.registrationPassword;
    a.serviceUser = s.serviceUser;
    a.servicePassword = s.servicePassword;
    a.clientId = s.clientId;
    a.clientSecret = s.clientSecret;
    // The program uses the production credential in normal mode and the staging one in developer mode;
    // this tracker stands in for both.
    for (const QString& c : {s.trackerAccessProduction, s.trackerAccessStaging}) {
        if (!c.isEmpty() && !a.trackerCredentials.contains(c))
            a.trackerCredentials << c;
    }
    return a;
}
