#pragma once

#include "DevServerProcess.h"
#include "TestSupport.h"
#include "core/DeploymentSettings.h"
#include "server/ServerSettings.h"

#include <QString>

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
