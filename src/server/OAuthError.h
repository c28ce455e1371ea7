#pragma once

#include "core/TolipError.h"

// A token request that failed. The message is what operations show; the detail (the server's
// description or its whole answer) is kept for whoever investigates and never goes into the message.
class OAuthError : public TolipError
{
public:
    OAuthError(const QString& message, const QString& detail = QString(), int status = 0)
        : TolipError(message), m_detail(detail), m_status(status)
    {
    }
    const QString& detail() const { return m_detail; }
    int status() const { return m_status; }

private:
    QString m_detail;
    int m_status;
};
