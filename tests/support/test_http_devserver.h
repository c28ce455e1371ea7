#pragma once

#include "DevServerProcess.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/DeploymentSettings.h"
#include "core/Ids.h"
#include "server/ServerSettings.h"

#include <QString>

// The password of the fixture school's user on the shared server, which also opens the school's accounts.
inline const QString SchoolPassword = QStringLiteral("Sandi-Sekolah-1");

// Tests against the shared server: no fault left from an earlier test, short time-outs.
class ServerTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        server().clearFaults();
    }
    static DevServerProcess& server() { return devServer(); }
    // The school's user on the shared server with the id of the local file; its password also opens the school's
    // accounts. Another suite of the same program may have added it already: then the exit status is 2.
    static int addSchoolUser(const SchoolFixture& school, const QString& password)
    {
        return server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                        "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                       password.toUtf8() + '\n');
    }
    static const DeploymentSettings& deployment()
    {
        static const DeploymentSettings d =
            DeploymentSettings::load(TolipTest::installDir() + DeploymentSettings::fileName());
        return d;
    }
    static ServerSettings settings()
    {
        ServerSettings s = ServerSettings::normal(deployment());
        s.useServer(server().url());
        s.timeoutMs = 5000;
        s.connectTimeoutMs = 2000;
        return s;
    }
};
