#pragma once

#include "TestSupport.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// Runs a statement with its parameters ?1, ?2, ... bound as text.
void exec(Database& db, const QString& sql, const QStringList& values = {});
// The same with each value bound by its own type: integers as integers, a null QVariant as NULL.
void execTyped(Database& db, const QString& sql, const QVariantList& values);

// The rows of a query as text: cells joined by "|", rows by line breaks, SQL NULL as "NULL".
// Handy for comparing whole tables before and after an operation.
QString queryRowsText(Database& db, const QString& sql);

// Every row of every table of the file, table by table in name order, rows in rowid order (queryRowsText's
// form). Two equal dumps mean an operation left the file byte-for-byte as it was, row for row.
QString dumpTables(Database& db);

// The first value of a query as text: "NULL" for SQL NULL, "<none>" when no row comes back.
QString firstValue(Database& db, const QString& sql);

// Adds count spending rows of the fixture school's budget to the cash book of the year file at path, enough
// to span many pages (3,000 rows fill about 400 pages of 1 KiB).
void addCashBookRows(const QString& path, int count);

// Writes garbage over pages near the end of the file, where the cash-book rows written last lie: those pages
// no longer pass their check when they are decrypted. The file must span more than 400 pages.
void damageTailPages(const QString& path);
