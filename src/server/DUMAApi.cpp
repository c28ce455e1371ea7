/*
 * Prepares HttpClient and OAuthClient for talking to the server and obtains tokens. Each Setup
 * function copies the timeouts and user agent into the client. It then binds the OAuth client to
 * the server's /token endpoint with the deployment's client id and secret and an account, either
 * the registration account or a school's session account. The overloads without a deployment use
 * the current one and return false when it cannot be read. obtainToken then requests the token,
 * retrying once after a wait that can be cancelled.
 */
#include "server/DUMAApi.h"

#include "core/DeploymentSettings.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"

#include <chrono>
#include <thread>

// Always returns true; the bool only lets the Setup functions chain on it.
bool SetupHttpClient(HttpClient& client, const ServerSettings& server, ProgressObserver* progress)
{
    HttpClient::Settings s;
    s.timeoutMs = server.timeoutMs;
    s.connectTimeoutMs = server.connectTimeoutMs;
    s.userAgent = server.userAgent;
    client.setSettings(s);
    client.setProgressObserver(progress);
    return true;
}

namespace {

void bindOAuth(OAuthClient& oauth, const ServerSettings& server, const DeploymentSettings& deployment,
               const ServerAccount& account)
{
    oauth.setTokenUrl(server.APIUrl + QStringLiteral("/token"));
    oauth.setClientId(deployment.clientId);
    oauth.setClientSecret(deployment.clientSecret);
    oauth.setAccount(account);
}

// DeploymentSettings::current() reports failure by throwing; this turns that into nullptr so the
// overloads return false instead.
const DeploymentSettings* currentDeployment()
{
    try {
        return &DeploymentSettings::current();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

bool SetupRegistrationAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                           const DeploymentSettings& deployment, ProgressObserver* progress)
{
    if (!SetupHttpClient(client, server, progress))
        return false;
    bindOAuth(oauth, server, deployment, ServerAccount::registration(deployment));
    return true;
}

bool SetupRegistrationAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                           ProgressObserver* progress)
{
    const DeploymentSettings* deployment = currentDeployment();
    return deployment && SetupRegistrationAuth(client, oauth, server, *deployment, progress);
}

bool SetupSessionAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                      const SchoolAccountSource& school, const DeploymentSettings& deployment,
                      ProgressObserver* progress)
{
    if (!SetupHttpClient(client, server, progress))
        return false;
    bindOAuth(oauth, server, deployment, ServerAccount::forSession(school, deployment));
    return true;
}

bool SetupSessionAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                      const SchoolAccountSource& school, ProgressObserver* progress)
{
    const DeploymentSettings* deployment = currentDeployment();
    return deployment && SetupSessionAuth(client, oauth, server, school, *deployment, progress);
}

namespace {

// Returns empty text on success and the error's text on failure, with a fixed text when the
// exception carries none, so an empty message means success.
QString tryToken(OAuthClient& oauth)
{
    try {
        oauth.authorize();
        return QString();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? QStringLiteral("token request failed") : message;
    }
}

// Sleeps in slices of at most 50 ms and checks cancel before each one. A wait of 120 ms sleeps 50,
// 50 and 50, overrunning by up to one slice, while zero or a negative wait returns at once.
void waitOrCancel(int ms, const std::atomic_bool* cancel)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cancel && cancel->load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 50)));
    }
}

} // namespace

TokenResult obtainToken(OAuthClient& oauth, int retryDelayMs, const std::atomic_bool* cancel)
{
    TokenResult result;
    result.message = tryToken(oauth);
    // A negative delay means a single attempt. Otherwise one retry follows the wait, unless cancel
    // was set during it, in which case the first failure stands.
    if (!result.message.isEmpty() && retryDelayMs >= 0) {
        waitOrCancel(retryDelayMs, cancel);
        if (!(cancel && cancel->load()))
            result.message = tryToken(oauth);
    }
    result.ok = result.message.isEmpty();
    // message keeps the bare error text; failureText is the same text behind a fixed prefix.
    if (!result.ok)
        result.failureText = QStringLiteral("Error Token Sync : ") + result.message;
    return result;
}

bool IsServerReachable(const QString& candidate, int connectTimeoutMs, int timeoutMs)
{
    HttpClient::Settings s;
    s.connectTimeoutMs = connectTimeoutMs;
    s.timeoutMs = timeoutMs;
    // Uses a client of its own with only the two timeouts, so this check needs no ServerSettings.
    HttpClient client(s);
    try {
        // The trimmed body must read as a number above 0. Text that is not a number reads as 0, so
        // an error page counts as unreachable, as does any thrown error.
        return client.getText(candidate + QStringLiteral("/api/utils/infoconnection")).trimmed().toInt() > 0;
    } catch (const std::exception&) {
        return false;
    }
}
