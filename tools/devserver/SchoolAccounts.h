#pragma once

#include <QString>

class DevStore;

// The school accounts: user name NPSN followed by a budget year of the school, one password per school,
// set when a user registers for the school (the password typed at registration).
class SchoolAccounts
{
public:
    explicit SchoolAccounts(DevStore& store) : m_store(store) {}

    void setPassword(const QString& npsn, const QString& password);
    bool hasPassword(const QString& npsn) const;
    bool verify(const QString& npsn, const QString& password) const;

private:
    DevStore& m_store;
};
