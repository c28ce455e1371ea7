/*
 * Checks password-grant credentials, issues bearer tokens and resolves them again. A user name
 * matches the configured registration account, then the service account, and otherwise a school
 * account written as NPSN plus year. An issued token is 32 random bytes in base64url. Only its
 * SHA-256 hex digest is stored in table token, with the account and an expiry time. verify parses
 * a Bearer header, hashes the token and loads the stored account, refusing with 401 when the token
 * is unknown or expired.
 */
#include "TokenBook.h"

#include "ApiError.h"
#include "DevStore.h"
#include "PasswordHash.h"
#include "SchoolAccounts.h"
#include "db/Statement.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
qint64 epochNow()
{
    return QDateTime::currentSecsSinceEpoch();
}
} // namespace

TokenBook::TokenBook(DevStore& store, ServerAccounts accounts) : m_store(store), m_accounts(std::move(accounts)) {}

std::optional<TokenInfo> TokenBook::authenticate(const QString& user, const QString& password) const
{
    TokenInfo info;
    info.account = user;
    // An account without a configured password accepts nobody.
    if (!m_accounts.registrationUser.isEmpty() && user == m_accounts.registrationUser) {
        if (m_accounts.registrationPassword.isEmpty() ||
            !PasswordHash::sameSecret(password, m_accounts.registrationPassword))
            return std::nullopt;
        info.kind = TokenInfo::Kind::Registration;
        return info;
    }
    if (!m_accounts.serviceUser.isEmpty() && user == m_accounts.serviceUser) {
        if (m_accounts.servicePassword.isEmpty() || !PasswordHash::sameSecret(password, m_accounts.servicePassword))
            return std::nullopt;
        info.kind = TokenInfo::Kind::Service;
        return info;
    }
    // School account: the NPSN directly followed by one of the school's budget years.
    static const QRegularExpression school(QStringLiteral("^(.+)(\\d{4})$"));
    const auto m = school.match(user);
    if (!m.hasMatch())
        return std::nullopt;
    const QString npsn = m.captured(1);
    const int tahun = m.captured(2).toInt();
    // The year must be one of the school's years before the password is checked.
    if (!m_store.schoolYears(npsn).contains(tahun) || !SchoolAccounts(m_store).verify(npsn, password))
        return std::nullopt;
    info.kind = TokenInfo::Kind::School;
    info.npsn = npsn;
    info.tahun = tahun;
    return info;
}

QString TokenBook::issue(TokenInfo& info)
{
    QByteArray raw(32, '\0');
    // The 32 bytes are filled as eight 32-bit words. Base64url without padding turns them into 43
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), raw.size() / 4);
    const QString token =
        QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The caller's TokenInfo receives the digest, and only the digest is written to the table.
    info.tokenHash = digest(token);
    // Expired rows are deleted each time a token is issued. Until then, verify refuses them by
    // comparing expires_at.
    Statement purge(m_store.db(), QStringLiteral("delete from token where expires_at < ?"));
    purge.bind(1, epochNow()).execute();
    Statement st(m_store.db(), QStringLiteral("insert into token (token_hash, kind, account, npsn, tahun, expires_at) "
                                              "values (?, ?, ?, ?, ?, ?)"));
    st.bind(1, info.tokenHash).bind(2, static_cast<int>(info.kind)).bind(3, info.account);
    // Tokens that are not school tokens store NULL for the NPSN and year.
    if (info.isSchool())
        st.bind(4, info.npsn).bind(5, info.tahun);
    else
        st.bindNull(4).bindNull(5);
    st.bind(6, epochNow() + LifetimeSeconds).execute();
    return token;
}

TokenInfo TokenBook::verify(const std::string& header) const
{
    // The scheme name is matched without regard to case, one or more spaces may follow it, and
    // trailing spaces are allowed. A missing header is an empty string and fails here.
    static const QRegularExpression bearer(QStringLiteral("^[Bb][Ee][Aa][Rr][Ee][Rr] +([A-Za-z0-9._~+/=-]+) *$"));
    const auto m = bearer.match(QString::fromStdString(header));
    if (!m.hasMatch())
        throw ApiError(401, QStringLiteral("Authorization has been denied for this request."),
                       QStringLiteral("Bearer realm=\"tolip\""));
    Statement st(m_store.db(),
                 QStringLiteral("select kind, account, npsn, tahun, expires_at from token where token_hash = ?"));
    const QString hash = digest(m.captured(1));
    st.bind(1, hash);
    // An unknown or expired token gets the invalid_token challenge. A malformed header gets the
    // plain challenge.
    if (!st.step() || st.int64(4) < epochNow())
        throw ApiError(401, QStringLiteral("Authorization has been denied for this request."),
                       QStringLiteral("Bearer realm=\"tolip\", error=\"invalid_token\""));
    TokenInfo info;
    info.kind = static_cast<TokenInfo::Kind>(st.integer(0));
    info.account = st.text(1);
    info.npsn = st.text(2);
    info.tahun = st.integer(3);
    info.tokenHash = hash;
    return info;
}

QString TokenBook::digest(const QString& token)
{
    // The digest is 64 lower-case hex characters computed over the token's UTF-8 bytes.
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}
