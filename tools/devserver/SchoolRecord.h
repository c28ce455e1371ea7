#pragma once

#include <QString>

// The identity of a school as the server's endpoints need it.
struct SchoolRecord
{
    QString sekolahId; // server form of the GUID
    QString npsn;
    QString nama;
    int bentukPendidikanId = 0;
    QString kodeWilayah;
};
