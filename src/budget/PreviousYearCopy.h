#pragma once

#include "core/Money.h"

#include <QString>

class Database;
class ProgressObserver;

// The new work paper a previous year's approved one is copied into.
struct PreviousYearCopyInput
{
    int source = 1;
    int budgetYear = 0; // the year of the file written to
    QString schoolId;
    QString userId;
    qint64 volume = 0;
    Money unitPrice;
    Money total;
    QString januaryPenjab; // id_penjab of the new row before 2021 (later years keep the old row's)
};

struct PreviousYearCopyResult
{
    enum class Result {
        Copied,
        NoApprovedWorkPaper, // the old file holds no approved work paper of the source
        Cancelled,
    };
    Result result = Result::NoApprovedWorkPaper;
    QString budgetId; // the new anggaran row
    qint64 items = 0; // items copied
};

// Copies the approved work paper of the source from the previous year's file (old) into current: the new
// anggaran row, every item whose activity and account are still valid in current (in 2021 through the account
// transfer table, with the quarters becoming their first months), their period rows and staff links, and then
// rewrites items whose total differs from their period rows. Writes into the caller's transaction; throws on
// errors.
PreviousYearCopyResult copyPreviousYearWorkPaper(Database& current, Database& old, const PreviousYearCopyInput& input,
                                                 ProgressObserver* observer);

// Rewrites every item of the budget whose jumlah differs from the sum of its live period rows from those rows:
// volume, v1..v4 and jumlah as sums, harga_satuan as jumlah / volume. Returns the items rewritten.
int repairItemsFromPeriods(Database& db, const QString& budgetId);
