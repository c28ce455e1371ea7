#pragma once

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

struct SyntheticSchoolResult
{
    QString path;
    QStringList budgetIds; // one per budget row written
    int ledgerRows = 0;
    QString email;    // the user who can log in
    QString password;
};

// Replaces "DUMAClient" + year + ".db" in dataFolder. The same options give the same file content.
SyntheticSchoolResult GenerateSyntheticSchool(const SyntheticSchoolOptions& options, const QString& dataFolder);
