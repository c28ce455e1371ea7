#pragma once

#include "core/Refusal.h"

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

// The one rule of every write into a budget's ledger (spending, transfers, fund receipts, deleted entries): the
// entry's date lies in the open month of THAT budget, as openLedgerMonth finds it and the ledger window shows
// it. Pure; none when the write may go. No open month: the window's notice; another month: a short text.
std::optional<Refusal> ledgerWriteRefusal(const std::optional<LedgerMonth>& open, const QDate& date);

// Reads the budget's open month (its own kind of closing column) and applies ledgerWriteRefusal; throws
// RefusedError. Every ledger write calls it first inside its WriteTransaction, so the month cannot be closed
// between the check and the write.
LedgerMonth requireLedgerMonthOpen(Database& db, const QString& idAnggaran, const QDate& date);
