#pragma once

#include "ApiExchange.h"

#include <functional>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

class DevStore;
class FaultInjector;
class TokenBook;

// Registers the endpoints. Every handler runs behind the same steps: the path's injected fault, the token
// check its access level asks for, the store lock, and one translation of errors into answers.
class Router
{
public:
    enum class Access {
        Open,   // no token
        Token,  // any valid bearer token
        School, // a token of a school account: the server knows school and year from it
    };
    using Handler = std::function<void(ApiExchange&)>;

    Router(httplib::Server& http, DevStore& store, TokenBook& tokens, FaultInjector& faults);

    void get(const char* path, Access access, Handler handler);
    void post(const char* path, Access access, Handler handler);
    void del(const char* path, Access access, Handler handler);

    static void answerError(httplib::Response& response, int status, const QString& message,
                            const QString& challenge = QString());

private:
    std::function<void(const httplib::Request&, httplib::Response&)> wrap(Access access, Handler handler);

    httplib::Server& m_http;
    DevStore& m_store;
    TokenBook& m_tokens;
    FaultInjector& m_faults;
};
