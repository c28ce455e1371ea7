#pragma once

#include <QString>
#include <stdexcept>

// A request the server refuses. The router answers it with the status and {"Message": text}, the way the
// central server's web framework reports errors; a challenge adds a WWW-Authenticate header.
class ApiError : public std::runtime_error
{
public:
    ApiError(int status, const QString& message, const QString& challenge = QString())
        : std::runtime_error(message.toStdString()), m_status(status), m_challenge(challenge)
    {
    }

    int status() const { return m_status; }
    QString message() const { return QString::fromStdString(what()); }
    const QString& challenge() const { return m_challenge; }

    static ApiError badRequest(const QString& message) { return ApiError(400, message); }
    static ApiError notFound(const QString& message) { return ApiError(404, message); }

private:
    int m_status;
    QString m_challenge;
};
