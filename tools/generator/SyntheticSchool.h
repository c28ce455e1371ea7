#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// Writes a configured year file of an invented but realistic school.
struct SyntheticSchoolOptions
{
    int year = 2023;
    int items = 100;       // spending items (rapbs) over all budgets
    int ledgerRows = 1000; // rows of kas_umum
    std::uint64_t seed = 1;
};

struct SyntheticBudget
{
    QString id;
    int source = 0; // id_ref_sumber_dana
    int isRevisi = 0;
    bool hasLedger = false; // the cash book books against it
    int months = 0;         // activated months from January
    bool lastMonthOpen = false;
};

struct SyntheticSchoolResult
{
    QString path;
    QStringList budgetIds;          // one per budget row written
    QList<SyntheticBudget> budgets; // the same rows with their fund source
    int ledgerRows = 0;
    QString email; // the user who can log in
    QString password;
};

// Replaces "DUMAClient" + year + ".db" in dataFolder. The same options give the same file content.
// Throws TolipError when the options are too small for a consistent school (at least 8 items and a
// few hundred ledger rows) or the template is missing.
SyntheticSchoolResult generateSyntheticSchool(const SyntheticSchoolOptions& options, const QString& dataFolder);
