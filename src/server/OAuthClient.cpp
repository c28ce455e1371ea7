/*
 * Performs the password grant. authorize() posts the account to the token URL, with the same pair
 * set as challenge credentials for that one request. authorizationFromAnswer() turns the answer
 * into an Authorization value, which is then set on the shared HttpClient. Error answers become
 * OAuthError: the message comes from the server's "error" member or the status text, and the
 * description or body is kept as detail. Messages built from a successful answer carry none of its
 * content.
 */
#include "server/OAuthClient.h"

#include "server/HttpClient.h"
#include "server/OAuthError.h"

#include <nlohmann/json.hpp>

namespace {

// A missing or null member gives an empty text and a string gives its value; any other JSON value
// gives its dump, so 5 gives "5" and true gives "true".
QString textMember(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// An error answer: the message is shown, the detail kept.
OAuthError errorFromAnswer(const HttpResponse& answer)
{
    const QString body = answer.text();
    if (answer.contentType().contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        // Parsed without exceptions; a body that is not JSON, or an object with an empty "error",
        // falls back to the status text, such as "Unauthorized" or "HTTP 500".
        const auto json = nlohmann::json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(),
                                                nullptr, false);
        if (json.is_object()) {
            const QString message = textMember(json, "error").trimmed();
            const QString description = textMember(json, "error_description");
            if (!message.isEmpty())
                return OAuthError(message, description.isEmpty() ? body : description, answer.status);
        }
    }
    return OAuthError(answer.statusText, body, answer.status);
}

} // namespace

QString OAuthClient::authorizationFromAnswer(const HttpResponse& answer, QString* tokenType)
{
    // Any status of 400 or more counts as a refusal whatever the body holds; lower statuses must
    // carry the token JSON.
    if (answer.status >= 400)
        throw errorFromAnswer(answer);
    // The answer holds the token: no part of it goes into a message.
    const auto json =
        nlohmann::json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
    if (json.is_discarded())
        throw OAuthError(QStringLiteral("OAuth response is not JSON"), QString(), answer.status);
    if (!json.is_object())
        throw OAuthError(QStringLiteral("OAuth JSON response is invalid"), QString(), answer.status);
    const auto token = json.find("access_token");
    // A present access_token that is neither null nor a string is refused here, since textMember
    // would otherwise dump a number or object as the token.
    if (token != json.end() && !token->is_null() && !token->is_string())
        throw OAuthError(QStringLiteral("OAuth JSON response has an invalid access token"), QString(), answer.status);
    const QString accessToken = textMember(json, "access_token");
    const QString type = textMember(json, "token_type");
    if (accessToken.isEmpty())
        throw OAuthError(QStringLiteral("OAuth JSON response has no access token"), QString(), answer.status);
    if (tokenType)
        *tokenType = type;
    // A token_type of "bearer" in any case gives "Bearer <token>"; any other or empty type gives
    // "OAuth <token>".
    const bool bearer = type.compare(QLatin1String("bearer"), Qt::CaseInsensitive) == 0;
    return (bearer ? QStringLiteral("Bearer ") : QStringLiteral("OAuth ")) + accessToken;
}

void OAuthClient::authorize()
{
    // The same pair answers an HTTP challenge of the token endpoint, and only of this request.
    m_client.setAuthorization(QString());
    m_client.setChallengeCredentials(m_account.user, m_account.password);
    HttpResponse answer;
    try {
        answer = m_client.postForm(m_tokenUrl, {{QStringLiteral("grant_type"), QStringLiteral("password")},
                                                {QStringLiteral("username"), m_account.user},
                                                {QStringLiteral("password"), m_account.password}});
    } catch (...) {
        // The credentials are cleared on the failing path as on the normal one, so no later
        // request answers a challenge with them.
        m_client.clearChallengeCredentials();
        throw;
    }
    m_client.clearChallengeCredentials();
    QString type;
    const QString authorization = authorizationFromAnswer(answer, &type);
    // The answer's body is zeroed once the token is out; m_tokenType changes only after success,
    // so a failure keeps the earlier type.
    answer.body.fill('\0');
    m_tokenType = type;
    m_client.setAuthorization(authorization);
}
