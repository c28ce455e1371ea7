#pragma once

#include "TestSupport.h"

#include <QString>

class Database;

// The rows of a query as text: cells joined by "|", rows by line breaks, SQL NULL as "NULL".
// Handy for comparing whole tables before and after an operation.
QString queryRowsText(Database& db, const QString& sql);

// The first value of a query as text: "NULL" for SQL NULL, "<none>" when no row comes back.
QString firstValue(Database& db, const QString& sql);
