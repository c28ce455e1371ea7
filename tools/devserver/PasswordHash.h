#pragma once

#include <QByteArray>
#include <QString>

// School account passwords are kept as salted PBKDF2-SHA256 digests, never as the password itself.
namespace PasswordHash {

// "pbkdf2-sha256$iterations$salt$digest" with base64 salt and digest.
QString make(const QString& password);
bool verify(const QString& password, const QString& stored);
// Compares secrets without stopping at the first difference.
bool sameSecret(const QByteArray& a, const QByteArray& b);
inline bool sameSecret(const QString& a, const QString& b)
{
    return sameSecret(a.toUtf8(), b.toUtf8());
}

} // namespace PasswordHash
