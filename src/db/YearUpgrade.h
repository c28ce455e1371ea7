#pragma once

#include "core/Money.h"

#include <QString>

class Database;
class TDM;

// Brings a year file up to date: reference rows that newer versions need, identifiers in the current
// form, missing tables, impossible values and cash-book rows that older versions wrote wrongly. Which
// steps run depends only on the budget year and on what the file holds; every step is written so that
// running it again changes nothing more.

// What one run of UpgradeYearFile did (rows changed per step; zero for steps not due or with nothing to do).
struct UpgradeReport
{
    int year = 0;
    bool uniScript31 = false;
    bool uniScript32 = false;
    int teacherLinks = 0;      // rapbs_ptk rows written for teacher items
    int clearedAmounts = 0;    // impossible amounts of deleted items set to 0
    int convertedIds = 0;      // 36-character identifiers converted
    int skippedIds = 0;        // identifiers that are not GUIDs, left as they are
    int shortenedIds = 0;      // identifiers cut to 22 characters
    int removedEmptyRows = 0;  // aktivasi_bku and anggaran rows without budget or school
    bool salurCreated = false; // salur (re)created
    bool trackerCreated = false;
    int ledgerIndexesMade = 0;  // cash-book indexes a file from an older version lacked
    int addedColumns = 0;       // columns of pengguna and mst_sekolah a file from an older version lacked
    int repairedUpdaterIds = 0; // budgets whose updater_id was no identifier (set to the user's id, or cleared)
    int closedSilpaBudgets = 0; // budgets of "SiLPA BOS Reguler" closed
    int kenangaTaxRows = 0;     // VAT or regional-tax rows added
    int kenangaIncomeTaxRowsDeleted = 0;
    int taxRowsOfDeletedPayments = 0; // tax rows deleted with their deleted payment (the login's repair)
    bool kasUmumResorted = false;     // kas_umum rewritten (false: already in ledger order, or not due)
    // The file's mark said its cash book had passed the checks since its last write: they were not run.
    bool ledgerChecksSkipped = false;
    // upgradeYearFileIfDue only: the upgrade had already run on this open file in this process.
    bool alreadyDone = false;
};

// Runs every step due for the budget year, in order, then commits. Each step is written in its own
// transaction (or the caller's, when one is open): a failing step stops the run, and the steps before
// it stay written. A missing upgrade script raises an error naming the file.
// The cash-book checks run only when the file's mark of the last check is missing or stale (see
// UpgradeLedgerScan.h); a current file costs a few small reads.
UpgradeReport UpgradeYearFile(TDM& dm, int year);

// UpgradeYearFile unless it already ran, in this process, on the file open on Con1 for that year (the
// start ran it; the login need not). Returns at once with alreadyDone set then.
UpgradeReport upgradeYearFileIfDue(TDM& dm, int year);

struct KenangaFix
{
    int taxRowsAdded = 0;
    int incomeTaxRowsDeleted = 0;
};

// Payments bought through Kenanga (status_bku 'S') carry VAT or regional tax instead of income tax: adds
// the VAT or regional-tax pair where an income-tax pair stands, and deletes the income-tax rows of
// every live Kenanga payment.
KenangaFix FixKenangaTaxRows(Database& db);

// The distance between the rowids of consecutive ledger rows as written by this program.
constexpr qint64 LedgerRowidStep = qint64(1) << 16;

// Rewrites kas_umum or rpt_bku (no other table) in ledger order: per budget, by day, by creation time and
// by the rank of the transaction code. The table's indexes and triggers are made again after the
// rewrite; its rows get rowids LedgerRowidStep apart, so that a row booked later between two of them can
// take a rowid between theirs instead of moving them. A table already in that order (kas_umum: with room
// between most of its rowids) is left alone.
// Returns whether the table was rewritten.
bool ResortTable(Database& db, const QString& table);

// Makes table + "_temp" an empty table with the columns of the table, in their order, so that
// "insert into t select * from t_temp" copies rows back unchanged. Only kas_umum and rpt_bku have one.
void EnsureScratchCopy(Database& db, const QString& table);

// The cash book's indexes that the ledger windows and entry dialogs read through, made where a file lacks them.
// Returns how many were made.
int EnsureLedgerIndexes(Database& db);

// Closing balances of one month of a budget's cash book, from its live rows.
struct BKUMonthBalance
{
    Money SaldoAkhirBank;
    Money SaldoAkhirTunai;
    Money SaldoAkhirBankSisa;
    Money SaldoAkhirTunaiSisa;
};

BKUMonthBalance CalcBKUMonth(Database& db, const QString& IDAnggaran, int Bulan, int Tahun);

struct Repair2021
{
    QString idAnggaran; // the budget repaired; empty when none needed it
    int monthsRecomputed = 0;
};

// One-time repair of 2021 cash books whose August closing balances were lost: recomputes the closing
// balances from August on and carries them into the following openings. Does nothing for other years.
Repair2021 Repair2021Balances(TDM& dm, int year);

struct UnitCostFix
{
    bool warningDue = false; // the window shows title and text as a warning
    QString title;
    QString text;
    int budgetsUpdated = 0;
};

// Budget year 2020: the unit cost per pupil of BOS Reguler (source 1) was fixed per form of education.
// Budgets with another unit cost are set to it, and their submission and approval are cancelled.
// bentukPendidikan is the session's form of education. Does nothing for other years.
UnitCostFix Fix2020UnitCost(TDM& dm, int year, int bentukPendidikan);
