#pragma once

#include <QString>

class Database;

// What one pass over a ledger table (kas_umum or rpt_bku) in storage order finds. The upgrade of a file
// that is already current reads its cash book once, here, instead of once per step.
struct LedgerScan
{
    bool inLedgerOrder = true;
    // kas_umum only:
    bool longRapbsPeriodeIds = false;  // id_rapbs_periode longer than 22 characters
    bool kenangaIncomeTaxRows = false; // live income-tax rows of live Kenanga payments
};

LedgerScan scanLedgerTable(Database& db, const QString& table);

// The sort key of the ledger order for a table aliased k: budget, day, creation time, rank of the code.
QString ledgerOrderKey();

// The step that deletes the income-tax rows of Kenanga payments selects rows a of kas_umum by both.
QString kenangaIncomeTaxRow(const QString& alias);
QString kenangaParentExists(const QString& alias);

// Rewrites the table in ledger order unless the scan (of the table as it still is) found it in order.
bool resortLedgerTable(Database& db, const QString& table, const LedgerScan* scan);
