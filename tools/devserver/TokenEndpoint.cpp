/*
 * Implements the password grant at /token with Open access, so the Router checks no bearer token.
 * grant checks, in order: the media type, the absence of a query, form parsing, the known
 * parameters, client authentication, grant_type, the presence of username and password, and
 * finally the account. It stops at the first failure and answers through refuse in the RFC 6749
 * error shape. On success it issues a token from TokenBook and answers it with its type, lifetime
 * and user name, with caching turned off.
 */
#include "TokenEndpoint.h"

#include "FormText.h"
#include "PasswordHash.h"
#include "Router.h"
#include "TokenBook.h"

#include <httplib.h>

namespace {

// RFC 6749 5.2: errors are JSON objects with "error" and "error_description"; a failed client
// authentication is 401 with a challenge, everything else 400.
void refuse(ApiExchange& ex, const char* error, const QString& description, int status = 400)
{
    // Only invalid_client uses 401, and only a 401 carries the Basic challenge.
    if (status == 401)
        ex.setHeader("WWW-Authenticate", QStringLiteral("Basic realm=\"tolip\""));
    // Errors are sent with no-store and no-cache, the same as a successful answer.
    ex.setHeader("Cache-Control", QStringLiteral("no-store"));
    ex.setHeader("Pragma", QStringLiteral("no-cache"));
    ex.answer(Json{{"error", error}, {"error_description", description.toStdString()}}, status);
}

// Client authentication is optional for this grant. When the request carries it (HTTP Basic or the body's
// client_id and client_secret) it must be the deployment's client; the program also answers a Basic challenge
// with the resource owner's own pair, which is accepted as well.
bool clientAccepted(const ApiExchange& ex, const QMap<QString, QString>& form, const ServerAccounts& accounts)
{
    const QString header = QString::fromStdString(ex.request().get_header_value("Authorization"));
    // The Authorization header is optional. When it is present it must use the Basic scheme.
    if (!header.isEmpty()) {
        if (!header.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive))
            return false;
        // The six characters of "Basic " are skipped before decoding. For example, a header
        // carrying base64 of "u:p" is accepted when the form has username u and password p.
        const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6).trimmed().toLatin1()));
        const QString client = accounts.clientId + QLatin1Char(':') + accounts.clientSecret;
        const QString owner =
            form.value(QStringLiteral("username")) + QLatin1Char(':') + form.value(QStringLiteral("password"));
        if (!PasswordHash::sameSecret(pair, client) && !PasswordHash::sameSecret(pair, owner))
            return false;
    }
    // If either client field appears in the body, both must match the deployment's client, the
    // secret compared through sameSecret.
    if (form.contains(QStringLiteral("client_id")) || form.contains(QStringLiteral("client_secret"))) {
        return form.value(QStringLiteral("client_id")) == accounts.clientId &&
               PasswordHash::sameSecret(form.value(QStringLiteral("client_secret")), accounts.clientSecret);
    }
    // A request without any client authentication is accepted.
    return true;
}

void grant(ApiExchange& ex, TokenBook& tokens)
{
    if (ex.mediaType() != QLatin1String("application/x-www-form-urlencoded"))
        return refuse(ex, "invalid_request", QStringLiteral("The body must be application/x-www-form-urlencoded."));
    // Any '?' in the target is refused, even one followed by an empty query.
    if (ex.request().target.find('?') != std::string::npos)
        return refuse(ex, "invalid_request", QStringLiteral("Parameters belong in the body."));
    const auto parsed = FormText::parse(ex.request().body);
    // FormText::parse returns nothing when a name is repeated or empty.
    if (!parsed)
        return refuse(ex, "invalid_request", QStringLiteral("A parameter is repeated or has no name."));
    const QMap<QString, QString>& form = *parsed;
    static const QStringList known{QStringLiteral("grant_type"), QStringLiteral("username"),
                                   QStringLiteral("password"),   QStringLiteral("scope"),
                                   QStringLiteral("client_id"),  QStringLiteral("client_secret")};
    // Each name must be one of the six known parameters. scope is accepted but never read.
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        if (!known.contains(it.key()))
            return refuse(ex, "invalid_request", QStringLiteral("Unknown parameter \"%1\".").arg(it.key()));
    }
    // Client authentication is checked before grant_type, so a bad client answers 401 even when
    // the grant type is also wrong.
    if (!clientAccepted(ex, form, tokens.accounts()))
        return refuse(ex, "invalid_client", QStringLiteral("Client authentication failed."), 401);
    if (!form.contains(QStringLiteral("grant_type")))
        return refuse(ex, "invalid_request", QStringLiteral("The grant_type parameter is missing."));
    if (form.value(QStringLiteral("grant_type")) != QLatin1String("password"))
        return refuse(ex, "unsupported_grant_type", QStringLiteral("Only the password grant is supported."));
    // The username must be non-empty, while the password only has to be present. authenticate
    // decides whether an empty password matches.
    if (form.value(QStringLiteral("username")).isEmpty() || !form.contains(QStringLiteral("password")))
        return refuse(ex, "invalid_request", QStringLiteral("The username and password parameters are required."));
    auto account = tokens.authenticate(form.value(QStringLiteral("username")), form.value(QStringLiteral("password")));
    if (!account)
        return refuse(ex, "invalid_grant", QStringLiteral("The user name or password is incorrect."));
    const QString token = tokens.issue(*account);
    ex.setHeader("Cache-Control", QStringLiteral("no-store"));
    ex.setHeader("Pragma", QStringLiteral("no-cache"));
    // expires_in is 86399, one second under the lifetime stored for the token.
    ex.answer(Json{{"access_token", token.toStdString()},
                   {"token_type", "bearer"},
                   {"expires_in", TokenBook::LifetimeSeconds - 1},
                   {"userName", account->account.toStdString()}});
}

} // namespace

namespace TokenEndpoint {

void registerOn(Router& router, TokenBook& tokens)
{
    // Router::post registers the handler both with and without body reading, so grant sees the
    // form body in ex.request().
    router.post("/token", Router::Access::Open, [&tokens](ApiExchange& ex) { grant(ex, tokens); });
}

} // namespace TokenEndpoint
