/*
 * Makes and checks stored password strings. make draws a fresh 16-byte salt and derives a 32-byte
 * PBKDF2-SHA256 digest. verify takes the iteration count and the salt from the stored string,
 * derives the digest again and compares it with sameSecret.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
constexpr int Iterations = 20000;
constexpr int DigestBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              DigestBytes);
}
} // namespace

namespace PasswordHash {

QString make(const QString& password)
{
    QByteArray salt(16, '\0');
    // The 16 salt bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(Iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(password, salt, Iterations).toBase64()));
}

bool verify(const QString& password, const QString& stored)
{
    // A well-formed string has exactly four "$"-separated fields. Base64 never contains "$", so
    // the split is unambiguous.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    // The count is read from the stored text rather than taken from Iterations, so strings made
    // with another count still verify.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return sameSecret(derive(password, salt, iterations), expected);
}

bool sameSecret(const QByteArray& a, const QByteArray& b)
{
    // A length mismatch sets a difference bit up front, but the loop still runs over the shared
    // length, so the time taken does not depend on where the bytes first differ.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace PasswordHash
