#pragma once

#include "server/ServerAccount.h"

#include <QString>

class HttpClient;
struct HttpResponse;

// The OAuth 2.0 resource-owner password grant, bound to one client. Each operation asks for a fresh
// token; nothing is cached or refreshed.
class OAuthClient
{
public:
    explicit OAuthClient(HttpClient& client) : m_client(client) {}

    void setTokenUrl(const QString& url) { m_tokenUrl = url; }
    const QString& tokenUrl() const { return m_tokenUrl; }
    // Kept with the settings but never sent: the password grant as the server takes it carries neither.
    void setClientId(const QString& id) { m_clientId = id; }
    void setClientSecret(const QString& secret) { m_clientSecret = secret; }
    void setAccount(const ServerAccount& account) { m_account = account; }
    const ServerAccount& account() const { return m_account; }

    // Requests a token and makes its authorization value the Authorization header of the client.
    // Throws OAuthError (the server refused, or answered something else than a token) or HttpError.
    void authorize();
    // The token type of the last success ("bearer" and so on); the token itself is never handed out.
    const QString& tokenType() const { return m_tokenType; }

    // "Bearer " or "OAuth " + the access token of a token endpoint answer; throws OAuthError.
    static QString authorizationFromAnswer(const HttpResponse& answer, QString* tokenType = nullptr);

private:
    HttpClient& m_client;
    QString m_tokenUrl;
    QString m_clientId;
    QString m_clientSecret;
    ServerAccount m_account;
    QString m_tokenType;
};
