#include "Router.h"

#include "ApiError.h"
#include "DevStore.h"
#include "FaultInjector.h"
#include "TokenBook.h"

#include <httplib.h>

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
    m_http.Post(path, wrap(access, std::move(handler)));
}

void Router::del(const char* path, Access access, Handler handler)
{
    m_http.Delete(path, wrap(access, std::move(handler)));
}

std::function<void(const httplib::Request&, httplib::Response&)> Router::wrap(Access access, Handler handler)
{
    return [this, access, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        if (m_faults.apply(req, res))
            return;
        std::lock_guard lock(m_store.mutex());
        try {
            ApiExchange exchange(req, res);
            if (access != Access::Open) {
                exchange.setToken(m_tokens.verify(req.get_header_value("Authorization")));
                if (access == Access::School && !exchange.token().isSchool())
                    throw ApiError(403, QStringLiteral("This request needs the token of a school account."));
            }
            handler(exchange);
        } catch (const ApiError& e) {
            answerError(res, e.status(), e.message(), e.challenge());
        } catch (const std::exception& e) {
            answerError(res, 500, QStringLiteral("An error has occurred: %1").arg(QString::fromUtf8(e.what())));
        }
    };
}

void Router::answerError(httplib::Response& response, int status, const QString& message, const QString& challenge)
{
    response.status = status;
    response.headers.erase("WWW-Authenticate");
    if (!challenge.isEmpty())
        response.set_header("WWW-Authenticate", challenge.toStdString());
    const Json body = {{"Message", message.toStdString()}};
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json; charset=utf-8");
}
