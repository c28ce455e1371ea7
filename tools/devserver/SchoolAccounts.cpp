/*
 * Keeps one password hash per NPSN in table sekolah_akun. Setting a password writes a row, and
 * both checks look the row up by NPSN.
 */
#include "SchoolAccounts.h"

#include "DevStore.h"
#include "PasswordHash.h"
#include "core/Clock.h"
#include "db/Statement.h"

void SchoolAccounts::setPassword(const QString& npsn, const QString& password)
{
    Statement st(m_store.db(),
                 QStringLiteral("insert or replace into sekolah_akun (npsn, password_hash, set_at) values (?, ?, ?)"));
    // The hash comes from PasswordHash::make and is stored with the current time, so the plain
    // password is never stored.
    st.bind(1, npsn).bind(2, PasswordHash::make(password)).bind(3, Clock::nowText()).execute();
}

bool SchoolAccounts::hasPassword(const QString& npsn) const
{
    Statement st(m_store.db(), QStringLiteral("select 1 from sekolah_akun where npsn = ?"));
    st.bind(1, npsn);
    return st.step();
}

bool SchoolAccounts::verify(const QString& npsn, const QString& password) const
{
    Statement st(m_store.db(), QStringLiteral("select password_hash from sekolah_akun where npsn = ?"));
    st.bind(1, npsn);
    // When no row exists for the NPSN, step is false and the answer is false without any hash
    // check.
    return st.step() && PasswordHash::verify(password, st.text(0));
}
