#pragma once

#include <QString>

// The display name of a budget version, shared by the plan windows, the dashboard and the reports.

// "BOS Reguler Revisi Ke 2", "... Perubahan", and "BOSP ..." when the year is later than 2022.
QString planBudgetName(const QString& sourceName, int isRevisi, int year);
// The same without the "BOSP" renaming of later years: the names of the quarterly plan.
QString planBudgetBaseName(const QString& sourceName, int isRevisi, int year);
