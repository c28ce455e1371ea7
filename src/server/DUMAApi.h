#pragma once

#include "server/ServerAccount.h"
#include "server/ServerSettings.h"

#include <QString>
#include <atomic>

class HttpClient;
class ProgressObserver;
class OAuthClient;
struct DeploymentSettings;

// Client preparation, token and reachability shared by every server operation. The setup routines
// answer false when a setting could not be applied (for example the deployment settings are missing).

// Time-outs, user agent and send progress of the server settings.
bool SetupHttpClient(HttpClient& client, const ServerSettings& server, ProgressObserver* progress = nullptr);
// The client settings, then the OAuth object with the registration user (the first configuration only).
bool SetupRegistrationAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                           ProgressObserver* progress = nullptr);
bool SetupRegistrationAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                           const DeploymentSettings& deployment, ProgressObserver* progress = nullptr);
// The client settings, then the OAuth object with the first matching credential set: the session's
// school account, the configured school account, the service account.
bool SetupSessionAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                      const SchoolAccountSource& school, ProgressObserver* progress = nullptr);
bool SetupSessionAuth(HttpClient& client, OAuthClient& oauth, const ServerSettings& server,
                      const SchoolAccountSource& school, const DeploymentSettings& deployment,
                      ProgressObserver* progress = nullptr);

// Waits before the one repeated token request of the operations that retry.
constexpr int TokenRetryDelayMs = 2000;           // submission, first configuration, cash-book months
constexpr int StatusCheckTokenRetryDelayMs = 500; // approval status check
constexpr int NoTokenRetry = -1;

struct TokenResult
{
    bool ok = false;
    QString message;     // the error's message; never holds a credential or the token
    QString failureText; // "Error Token Sync : " + message, the one text an operation shows
};

// Obtains the token and sets it on the client. With a retry delay, a first failure is followed by
// one more request after that delay and only the second failure is reported. A set cancel flag ends
// the wait early and reports the first failure.
TokenResult obtainToken(OAuthClient& oauth, int retryDelayMs = NoTokenRetry, const std::atomic_bool* cancel = nullptr);

// The candidate base address answers "/api/utils/infoconnection" with a number above 0.
bool IsServerReachable(const QString& candidate, int connectTimeoutMs = 600000, int timeoutMs = 600000);
