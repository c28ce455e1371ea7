#pragma once

#include <QString>

struct DeploymentSettings;

// What the caller knows of the school account. The password is the one typed at login (or at the
// first configuration) and lives only in memory; nothing here is ever written to a file or a log.
struct SchoolAccountSource
{
    // The logged-in session: a user is logged in when sessionUser is not empty.
    QString sessionUser;
    QString sessionNpsn;
    QString sessionYear; // the session's budget year, four digits
    QString sessionPassword;

    // Nobody logged in: the school of the year file and the active year, with a password held in memory.
    QString configuredNpsn;
    QString activeYear;
    QString configuredPassword;
};

// One credential set of the password grant.
struct ServerAccount
{
    enum class Kind { sessionSchool, ConfiguredSchool, Service, Registration };

    Kind kind = Kind::Service;
    QString user;
    QString password;

    // The first matching set: the session's school account, the configured school account, the
    // service account.
    static ServerAccount forSession(const SchoolAccountSource& source, const DeploymentSettings& deployment);
    // The registration user of the first configuration.
    static ServerAccount registration(const DeploymentSettings& deployment);

    static QString kindName(Kind kind);
};
