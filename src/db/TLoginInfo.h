#pragma once

#include <QString>
#include <QUuid>

// The session record: filled at login, cleared at logout. CompName and IPAddr are kept across logouts.
struct TLoginInfo
{
    QString Username;   // the e-mail address typed at login
    QUuid SessionID;    // null when no session row could be written
    QString CompName;   // computer name, lower case
    QString IPAddr;     // last address in the machine's list of IP addresses
    bool Login = false; // a user is logged in
    bool AppActive = false;
    QString TempLoc;    // the user folder's query/
    QString sekolah_id;
    QString id_anggaran;
    QString tahun_anggaran;
    QString tahun_aktif;
    QString pengguna_id;
    unsigned bentuk_pendidikan = 0;
    QString email;
    QString NPSN;

    // Logout: everything but the machine's name and address.
    void clearSession()
    {
        const QString comp = CompName;
        const QString ip = IPAddr;
        const QString temp = TempLoc;
        *this = TLoginInfo();
        CompName = comp;
        IPAddr = ip;
        TempLoc = temp;
    }
};
