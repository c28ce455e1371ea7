#pragma once

#include "ServerAccounts.h"
#include "TokenInfo.h"

#include <optional>
#include <string>

class DevStore;

// Checks the resource-owner credentials of the password grant, issues bearer tokens and recognises them.
// Only a digest of each token is stored.
class TokenBook
{
public:
    static constexpr int LifetimeSeconds = 86400;

    TokenBook(DevStore& store, ServerAccounts accounts);

    const ServerAccounts& accounts() const { return m_accounts; }

    // The account behind a user name and password, or nullopt when they do not match an account.
    std::optional<TokenInfo> authenticate(const QString& user, const QString& password) const;
    // Stores a new token for the account and returns it.
    QString issue(TokenInfo& info);
    // The account of an "Authorization: Bearer" header; throws ApiError 401 with a Bearer challenge.
    TokenInfo verify(const std::string& authorizationHeader) const;

    static QString digest(const QString& token);

private:
    DevStore& m_store;
    ServerAccounts m_accounts;
};
