#pragma once

#include "server/ServerSettings.h"

#include <QString>
#include <atomic>

// The synchronous probe of the data download and the status check: it knows the maintenance answers
// and refuses a second call while one runs (isCheckCon, a flag the caller owns so that the main
// window can skip its own probe meanwhile).
class ServerConnectionCheck
{
public:
    struct Result
    {
        bool connected = false;
        // "Terhubung dengan server", "Server sedang maintenance" or "Tidak terhubung dengan server";
        // empty when the call was refused because another one runs (the label stays as it is).
        QString text;
        bool maintenance = false;
    };

    explicit ServerConnectionCheck(std::atomic_bool& isCheckCon) : m_isCheckCon(isCheckCon) {}

    Result check(const ServerSettings& server);

    static QString connectedText() { return QStringLiteral("Terhubung dengan server"); }
    static QString maintenanceText() { return QStringLiteral("Server sedang maintenance"); }
    static QString notConnectedText() { return QStringLiteral("Tidak terhubung dengan server"); }
    // The answer of "/api/utils/infoconnection" read with the maintenance codes.
    static Result fromBody(const QString& body);

private:
    std::atomic_bool& m_isCheckCon;
};
