#pragma once

#include <QDate>
#include <QString>

#include <optional>

class Database;

// The open month of a budget in the ledger window: the one month that entries and deletions may touch.
struct LedgerMonth
{
    int idPeriode = 0; // 81 January ... 92 December
    QString periode;   // the month's name ("Maret")
    QDate start;       // its first day
    QDate end;         // its last day
    QDate nextStart;   // the first day of the next month

    int year() const { return start.year(); }
    int month() const { return start.month(); }
    bool contains(const QDate& d) const { return d.isValid() && d >= start && d <= end; }
};

// A budget whose fund source is above 30 is kept in the SiLPA window.
bool isSilpaBudget(Database& db, const QString& idAnggaran);

// The highest activated, live month of the budget whose closing balance is still empty (the SiLPA window looks
// at the SiLPA closing balance); nullopt when no month is open.
std::optional<LedgerMonth> openLedgerMonth(Database& db, const QString& idAnggaran, bool silpa);

// What the window says when a budget has no open month.
struct LedgerNotice
{
    QString caption;
    QString text;
};
LedgerNotice noOpenMonthNotice();
