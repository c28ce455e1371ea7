#pragma once

#include <QString>

class Database;

// The school's uploaded budgets and cash book as the server's decisions touch them.
namespace CashBookRows {

// The work paper a fund source currently uses: its live budget with the highest revision (then the
// newest); empty when the school uploaded none.
QString currentBudget(Database& db, const QString& npsn, int tahun, int source);
bool budgetExists(Database& db, const QString& npsn, int tahun, const QString& idAnggaran);
// Marks deleted the months from "periode" (81 = January) on: their activation rows, the ledger rows dated
// from the first day of that month and the receipts they use.
void deleteMonthsFrom(Database& db, const QString& npsn, int tahun, const QString& idAnggaran, int periode);

} // namespace CashBookRows
