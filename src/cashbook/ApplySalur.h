#pragma once

#include "core/SalurData.h"

#include <QString>

class Database;

// What applySalur changed, for the caller's status line and for tests.
struct SalurApplied
{
    bool januaryCorrected = false; // the January SiLPA opening now matches the server's SiLPA
    int receiptsCorrected = 0;     // receipt rows whose amount and date follow the server's tranche
    bool balancesCarried = false;  // the months' balances were carried again
};

// Stores the server's disbursement answer for the budget (fund source 1) and corrects the cash book to it: the
// local salur table is replaced, the January SiLPA opening follows the server's SiLPA (plus carry-over) when
// the previous year's report is finished, and every receipt row of a tranche takes the tranche's amount and
// date. The months are carried again when anything in the cash book changed. All in one transaction.
SalurApplied applySalur(Database& db, int budgetYear, QString updaterId, const QString& idAnggaran,
                        const SalurData& data);
