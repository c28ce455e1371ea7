#pragma once

#include <QDateTime>

// The program's idea of now. Several rules depend on today's date (the active year, tax rates, time
// stamps), so tests and demos can fix it: setFixed() in code, or the environment variable TOLIP_NOW
// ("yyyy-MM-dd hh:mm:ss" or "yyyy-MM-dd") for a whole process.
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // "yyyy-mm-dd hh:nn:ss", the form the database stores.
    static QString nowText();
    static void setFixed(const QDateTime& when);
    static void reset();
};
