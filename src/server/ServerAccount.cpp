/*
 * Chooses the password-grant credentials from what the caller knows. forSession tries the
 * logged-in session, then the configured school, then the deployment's service account.
 * registration always gives the registration user.
 */
#include "server/ServerAccount.h"

#include "core/DeploymentSettings.h"

ServerAccount ServerAccount::forSession(const SchoolAccountSource& s, const DeploymentSettings& deployment)
{
    // A logged-in session wins even when its password is empty. A school user name is the NPSN
    // followed directly by the four-digit year, with no separator.
    if (!s.sessionUser.isEmpty())
        return {Kind::sessionSchool, s.sessionNpsn + s.sessionYear, s.sessionPassword};
    // The configured school is used only when both the NPSN and the password are present.
    if (!s.configuredNpsn.isEmpty() && !s.configuredPassword.isEmpty())
        return {Kind::ConfiguredSchool, s.configuredNpsn + s.activeYear, s.configuredPassword};
    return {Kind::Service, deployment.serviceUser, deployment.servicePassword};
}

ServerAccount ServerAccount::registration(const DeploymentSettings& deployment)
{
    return {Kind::Registration, deployment.registrationUser, deployment.registrationPassword};
}

QString ServerAccount::kindName(Kind kind)
{
    switch (kind) {
    case Kind::sessionSchool:
        return QStringLiteral("school account (session)");
    case Kind::ConfiguredSchool:
        return QStringLiteral("school account (configuration)");
    case Kind::Service:
        return QStringLiteral("service account");
    case Kind::Registration:
        return QStringLiteral("registration user");
    }
    // Reached only for a value outside the four enumerators, and gives an empty name.
    return QString();
}
