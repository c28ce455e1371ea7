#pragma once

#include "reports/engine/ReportData.h"

#include <QString>

// Writes the data sets as a workbook: one sheet per data set, a header row of column names, money as numbers
// shown "#,##0", dates as dates, text as text. Throws TolipError when the file cannot be written.
void exportXlsx(const ReportData& data, const QString& path);
