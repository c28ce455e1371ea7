#pragma once

#include "core/TolipError.h"

// A request that did not get an answer: no connection, a time-out, a TLS failure, or a cancel.
class HttpError : public TolipError
{
public:
    HttpError(const QString& message, bool cancelled) : TolipError(message), m_cancelled(cancelled) {}
    bool cancelled() const { return m_cancelled; }

private:
    bool m_cancelled;
};
