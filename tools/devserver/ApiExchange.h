#pragma once

#include "RowJson.h"
#include "TokenInfo.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <initializer_list>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// One request and its answer, with the checks every endpoint shares. Every check throws ApiError, so an
// endpoint reads top to bottom: take what it needs, then answer.
class ApiExchange
{
public:
    using Names = std::initializer_list<const char*>;

    ApiExchange(const httplib::Request& request, httplib::Response& response);

    const httplib::Request& request() const { return m_request; }

    // The query parameters: each required name exactly once, optional names at most once, nothing else.
    QMap<QString, QString> query(Names required, Names optional = {}) const;
    void requireNoQuery() const { query({}); }
    // A form body ("application/x-www-form-urlencoded") with the same rules; the query must be empty unless
    // the endpoint takes both (queryToo).
    QMap<QString, QString> form(Names required, Names optional = {}, bool queryToo = false) const;
    // A JSON body sent as "application/json".
    Json jsonBody() const;
    // The finals are posted with an empty request.
    void requireEmptyBody() const;

    void setToken(const TokenInfo& token) { m_token = token; }
    const TokenInfo& token() const { return m_token; }

    // Answers are JSON texts: "1", "null", a quoted GUID, objects and arrays.
    void answer(const Json& value, int status = 200);
    void answerOne() { answer(1); }
    void answerNull() { answer(nullptr); }
    void answerBytes(const QByteArray& bytes, const char* contentType);
    void setHeader(const char* name, const QString& value);

    // The media type of the request without parameters, in lower case.
    QString mediaType() const;

private:
    const httplib::Request& m_request;
    httplib::Response& m_response;
    TokenInfo m_token;
};
