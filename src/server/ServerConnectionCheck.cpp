/*
 * Probes "/api/utils/infoconnection" with one call at a time and turns the answer into a label.
 * "1" means connected and "2" or "3" means maintenance. Anything else, including the empty body
 * used after a failed request, means not connected.
 */
#include "server/ServerConnectionCheck.h"

#include "server/DUMAApi.h"
#include "server/HttpClient.h"

ServerConnectionCheck::Result ServerConnectionCheck::fromBody(const QString& body)
{
    Result r;
    if (body == QLatin1String("1")) {
        r.connected = true;
        r.text = connectedText();
    } else if (body == QLatin1String("2") || body == QLatin1String("3")) {
        r.maintenance = true;
        r.text = maintenanceText();
    } else {
        r.text = notConnectedText();
    }
    return r;
}

ServerConnectionCheck::Result ServerConnectionCheck::check(const ServerSettings& server)
{
    bool idle = false;
    // The shared flag is set only when it was false. A concurrent call gets a default Result with
    // empty text. Because failures are caught, the flag is cleared after every run that started.
    if (!m_isCheckCon.compare_exchange_strong(idle, true))
        return Result();
    Result r;
    try {
        HttpClient client;
        SetupHttpClient(client, server);
        r = fromBody(client.getText(server.APIUrl + QStringLiteral("/api/utils/infoconnection")));
    } catch (const std::exception&) {
        r = fromBody(QString());
    }
    m_isCheckCon.store(false);
    return r;
}
