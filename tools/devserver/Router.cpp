/*
 * Registers endpoint handlers on the HTTP server and wraps each one in the same sequence of steps.
 * First the fault injector may answer. Then the store's mutex is taken, the bearer token is
 * checked against the access level, and the handler runs with an ApiExchange. An ApiError or any
 * std::exception is turned into a JSON error answer by answerError. POST and DELETE paths are
 * registered twice: once with a reader that copies the body into the request, and once plain.
 * Because the lock spans authentication and the handler, requests run one at a time against the
 * store.
 */
#include "Router.h"

#include "ApiError.h"
#include "DevStore.h"
#include "FaultInjector.h"
#include "TokenBook.h"

#include <httplib.h>

namespace {

using PlainHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// The library refuses form bodies over 8 KiB when it reads a body itself, a limit compiled into it; a handler
// that reads the body through the content reader is held to the server's own body limit only.
httplib::Server::HandlerWithContentReader readingBody(PlainHandler handler)
{
    // The incoming request is const, so the body is appended to a copy. The handler always
    // receives that copy, never the original.
    return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader& reader) {
        // A multipart body is read and every part is discarded, so the copy's body stays as it
        // arrived.
        httplib::Request full = req;
        const bool read = req.is_multipart_form_data() ? reader([](const httplib::MultipartFormData&) { return true; },
                                                                [](const char*, size_t) { return true; })
                                                       : reader([&full](const char* data, size_t size) {
                                                             full.body.append(data, size);
                                                             return true;
                                                         });
        // The reader returns false when reading stops early, for example when the body exceeds the
        // server's limit.
        if (!read) {
            // The library has set 413 for a body over the limit, else 400; the error handler writes the answer.
            if (res.status < 400)
                res.status = 400;
            return;
        }
        handler(full, res);
    };
}

} // namespace

Router::Router(httplib::Server& http, DevStore& store, TokenBook& tokens, FaultInjector& faults)
    : m_http(http), m_store(store), m_tokens(tokens), m_faults(faults)
{
}

void Router::get(const char* path, Access access, Handler handler)
{
    m_http.Get(path, wrap(access, std::move(handler)));
}

void Router::post(const char* path, Access access, Handler handler)
{
    // Requests that carry a body reach the reading registration, and the plain one serves the
    // rest. Both use the same wrapped handler.
    auto wrapped = wrap(access, std::move(handler));
    m_http.Post(path, readingBody(wrapped));
    m_http.Post(path, std::move(wrapped));
}

void Router::del(const char* path, Access access, Handler handler)
{
    // A DELETE without a body skips the content readers.
    auto wrapped = wrap(access, std::move(handler));
    m_http.Delete(path, readingBody(wrapped));
    m_http.Delete(path, std::move(wrapped));
}

std::function<void(const httplib::Request&, httplib::Response&)> Router::wrap(Access access, Handler handler)
{
    // The lambda captures this, so the Router must outlive every request the server dispatches to
    // it.
    return [this, access, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // The fault injector runs before the lock and the token check. When it answers, neither of
        // them runs.
        if (m_faults.apply(req, res))
            return;
        // The lock is taken before verify because the token check reads the store.
        std::lock_guard lock(m_store.mutex());
        try {
            ApiExchange exchange(req, res);
            if (access != Access::Open) {
                // verify throws a 401 ApiError that carries a Bearer challenge. The catch below
                // turns it into the answer.
                exchange.setToken(m_tokens.verify(req.get_header_value("Authorization")));
                if (access == Access::School && !exchange.token().isSchool())
                    throw ApiError(403, QStringLiteral("This request needs the token of a school account."));
            }
            handler(exchange);
        } catch (const ApiError& e) {
            // The challenge is passed along so that a 401 answer carries WWW-Authenticate.
            answerError(res, e.status(), e.message(), e.challenge());
        } catch (const std::exception& e) {
            answerError(res, 500, QStringLiteral("An error has occurred: %1").arg(QString::fromUtf8(e.what())));
        }
    };
}

void Router::answerError(httplib::Response& response, int status, const QString& message, const QString& challenge)
{
    response.status = status;
    // Any challenge already set on the response is removed, so only this error's challenge, if
    // there is one, is sent.
    response.headers.erase("WWW-Authenticate");
    if (!challenge.isEmpty())
        response.set_header("WWW-Authenticate", challenge.toStdString());
    const Json body = {{"Message", message.toStdString()}};
    // The replace handler turns invalid UTF-8 in the message into U+FFFD instead of letting dump
    // throw.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}
