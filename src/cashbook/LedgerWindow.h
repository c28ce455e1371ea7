#pragma once

#include "cashbook/MonthActivation.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The ledger windows: the regular one (fund sources up to 30) and the SiLPA one (above 30). Both show only the
// open month of the chosen budget; closed months are never changed from there.

inline const QString NoOpenMonthText = QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi ");
inline const QString NoOpenMonthCaption = QStringLiteral("Informasi Bulan Aktif");

// The budgets a ledger window offers: approved and active, one per fund source, of its kind.
QList<MonthBudget> ledgerBudgets(Database& db, int budgetYear, bool silpa);

// The open month of a budget and what the window derives from it.
struct LedgerMonth
{
    int activePeriode = 0; // 81 (January) .. 92 (December)
    QString periode;       // the month's name as ref_periode holds it
    QDate startPeriode;    // first day of the month
    QDate endPeriode;      // last day
    QDate endPeriodeNew;   // first day of the next month
    // Approval date of the previous year's report (regular window; 1 January 1901 when there is none).
    QDate tanggalLaporanSebelum{1901, 1, 1};

    int year() const { return startPeriode.year(); }
    int month() const { return startPeriode.month(); }
    QString caption() const { return QStringLiteral("Bulan Report ") + periode; }
};

// The budget's open month, or false when no month is open (the window then shows NoOpenMonthText).
bool readLedgerMonth(Database& db, const QString& idAnggaran, bool silpa, int budgetYear, LedgerMonth& out);

// The grid's titles of the three code columns: "Std", the fund label, "Sub" before 2020; then "Prog", "Sub",
// "Keg".
QStringList ledgerCodeTitles(int budgetYear, const QString& fundLabel);

// "Bank : Rp. 1.234.567,-" and its cash and total siblings.
QString ledgerBalanceText(const QString& place, const Money& amount);
