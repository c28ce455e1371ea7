/*
 * Wraps one httplib request and its response so an endpoint can take checked query, form or JSON
 * input and then write its answer. Query and form input both go through FormText::parse and then
 * checkNames, which throws ApiError 400 for repeated, nameless, missing or unknown parameters. The
 * body readers first demand an empty query (form skips this when queryToo is set), then the
 * Content-Type that mediaType reduces, so a stray query is reported before a wrong media type.
 * Answers write status and content through the stored response reference, which must outlive the
 * exchange.
 */
#include "ApiExchange.h"

#include "ApiError.h"
#include "FormText.h"
#include "JsonDepth.h"

#include <httplib.h>

namespace {

// A null map means FormText::parse refused the text, which the message reports as a repeated or
// nameless parameter. Required names are checked before unknown ones, so a text that lacks one
// name and also carries a stray gets the missing-name error.
QMap<QString, QString> checkNames(const std::optional<QMap<QString, QString>>& values, const char* what,
                                  ApiExchange::Names required, ApiExchange::Names optional)
{
    if (!values)
        throw ApiError::badRequest(
            QStringLiteral("the %1 repeats a parameter or has one without a name").arg(QLatin1String(what)));
    for (const char* name : required) {
        if (!values->contains(QLatin1String(name)))
            throw ApiError::badRequest(
                QStringLiteral("the %1 lacks the parameter \"%2\"").arg(QLatin1String(what), QLatin1String(name)));
    }
    // Each key must be in one of the two lists. With both lists empty, as requireNoQuery passes
    // them, any parameter at all is refused.
    for (auto it = values->cbegin(); it != values->cend(); ++it) {
        const auto known = [&](ApiExchange::Names names) {
            return std::any_of(names.begin(), names.end(), [&](const char* n) { return it.key() == QLatin1String(n); });
        };
        if (!known(required) && !known(optional))
            throw ApiError::badRequest(
                QStringLiteral("unknown parameter \"%1\" in the %2").arg(it.key(), QLatin1String(what)));
    }
    return *values;
}

// The query is everything after the first '?' of the raw target, still undecoded. A target without
// '?' gives an empty text, which still goes through FormText::parse and checkNames.
std::string queryText(const httplib::Request& request)
{
    const auto q = request.target.find('?');
    return q == std::string::npos ? std::string() : request.target.substr(q + 1);
}

} // namespace

ApiExchange::ApiExchange(const httplib::Request& request, httplib::Response& response)
    : m_request(request), m_response(response)
{
}

QMap<QString, QString> ApiExchange::query(Names required, Names optional) const
{
    // The raw query text is parsed here rather than httplib's parameter map, so checkNames sees a
    // repeated name and refuses it.
    return checkNames(FormText::parse(queryText(m_request)), "query", required, optional);
}

QMap<QString, QString> ApiExchange::form(Names required, Names optional, bool queryToo) const
{
    if (!queryToo)
        requireNoQuery();
    // A missing Content-Type header gives an empty media type and so a 415.
    if (mediaType() != QLatin1String("application/x-www-form-urlencoded"))
        throw ApiError(415, QStringLiteral("the body must be \"application/x-www-form-urlencoded\""));
    return checkNames(FormText::parse(m_request.body), "form", required, optional);
}

Json ApiExchange::jsonBody() const
{
    // jsonBody and requireEmptyBody always refuse a query; only form can be told to take one.
    requireNoQuery();
    if (mediaType() != QLatin1String("application/json"))
        throw ApiError(415, QStringLiteral("the body must be \"application/json\""));
    // Depth is checked on the raw text before parsing, so an overly nested body never reaches
    // Json::parse.
    if (!JsonDepth::within(m_request.body))
        throw ApiError::badRequest(
            QStringLiteral("the body nests arrays and objects deeper than %1 levels").arg(JsonDepth::Limit));
    try {
        return Json::parse(m_request.body);
    } catch (const Json::exception& e) {
        throw ApiError::badRequest(QStringLiteral("the body is not JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

void ApiExchange::requireEmptyBody() const
{
    requireNoQuery();
    if (!m_request.body.empty())
        throw ApiError::badRequest(QStringLiteral("this request takes no body"));
}

void ApiExchange::answer(const Json& value, int status)
{
    m_response.status = status;
    // dump(-1) writes compact text with no indentation, and error_handler_t::replace turns invalid
    // UTF-8 inside strings into U+FFFD instead of throwing.
    m_response.set_content(value.dump(-1, ' ', false, Json::error_handler_t::replace),
                           "application/json; charset=utf-8");
}

void ApiExchange::answerBytes(const QByteArray& bytes, const char* contentType)
{
    m_response.status = 200;
    // Byte answers always go out with status 200.
    m_response.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), contentType);
}

void ApiExchange::setHeader(const char* name, const QString& value)
{
    m_response.set_header(name, value.toStdString());
}

QString ApiExchange::mediaType() const
{
    const QString type = QString::fromStdString(m_request.get_header_value("Content-Type"));
    // Only the text before the first ';' counts, trimmed and lower-cased, so "Application/JSON;
    // charset=UTF-8" becomes "application/json".
    return type.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}
