#pragma once

#include <QString>
#include <stdexcept>

// Errors inside services carry their context ("while loading ref_kode: ...") and are caught once,
// at the outer level of an operation, where the documented message is shown.
class TolipError : public std::runtime_error
{
public:
    explicit TolipError(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromStdString(what()); }

    // Wraps an error with the step that was running when it happened.
    static TolipError withContext(const QString& context, const std::exception& inner)
    {
        return TolipError(context + QStringLiteral(": ") + QString::fromStdString(inner.what()));
    }
};
