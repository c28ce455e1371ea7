#pragma once

#include "cashbook/LedgerMonth.h"
#include "cashbook/MonthActivation.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The ledger windows: the regular one (fund sources up to 30) and the SiLPA one (above 30). Both show only the
// open month of the chosen budget (openLedgerMonth); closed months are never changed from there.

// The budgets a ledger window offers: approved and active, one per fund source, of its kind.
QList<MonthBudget> ledgerBudgets(Database& db, int budgetYear, bool silpa);

// "Bulan Report Maret".
inline QString ledgerMonthCaption(const LedgerMonth& m)
{
    return QStringLiteral("Bulan Report ") + m.periode;
}

// The grid's titles of the three code columns: "Std", the fund label, "Sub" before 2020; then "Prog", "Sub",
// "Keg".
QStringList ledgerCodeTitles(int budgetYear, const QString& fundLabel);

// "Bank : Rp. 1.234.567,-" and its cash and total siblings.
QString ledgerBalanceText(const QString& place, const Money& amount);
