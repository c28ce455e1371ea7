#pragma once

#include <QString>
#include <QtGlobal>
#include <QStringList>

class Database;

// What one pass over a ledger table (kas_umum or rpt_bku) in storage order finds. The upgrade of a file
// that is already current reads its cash book once, here, instead of once per step.
struct LedgerScan
{
    bool inLedgerOrder = true;
    // Rows whose rowid is one above the previous row's: no room for a row booked between them later.
    qint64 rows = 0;
    qint64 adjacentRows = 0;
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

// Rewrites the table in ledger order unless the scan (of the table as it still is) found it in order, and,
// for kas_umum, with room between most of its rowids.
bool resortLedgerTable(Database& db, const QString& table, const LedgerScan* scan);

// The cash-book checks of the upgrade (order, long identifiers, Kenanga income-tax rows, identifiers of
// the notes, tax rows of deleted payments) read the whole cash book. A file that passed them remembers it in app_config, and triggers
// in the file forget it on every write to the tables checked, whichever program writes: a missing or
// stale mark means the checks run again.
// Raised whenever a check is added or changed, so that marks written by older versions are stale.
// 2: the repair of tax rows of deleted payments joined the checks.
// 3: a cash book written without room between its rowids is rewritten with room.
constexpr int LedgerChecksVersion = 3;

// The triggers' CREATE statements (also in the schema of new files).
const QStringList& ledgerCheckTriggers();
// Makes any of the triggers that is missing (older files). Returns how many were made.
int ensureLedgerCheckTriggers(Database& db);
// The mark is present, of this version and budget year, and every trigger that would clear it exists.
bool ledgerChecksCurrent(Database& db, int year);
// Writes the mark; only after the checks ran and their repairs were written.
void rememberLedgerChecks(Database& db, int year);
