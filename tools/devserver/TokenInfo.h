#pragma once

#include <QString>

// What a bearer token stands for. A school token names the school and the budget year the server serves.
struct TokenInfo
{
    enum class Kind { Registration = 1, Service = 2, School = 3 };

    Kind kind = Kind::Service;
    QString account;
    QString npsn;
    int tahun = 0;
    QString tokenHash; // the key of the token's synchronisation sessions

    bool isSchool() const { return kind == Kind::School; }
};
