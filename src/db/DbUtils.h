#pragma once

#include <QString>

class Database;

// The newest change stamp of a table as "yyyymmddhhnnss" ("19010101000000" when the table is empty).
// The table name must be a table of the file; anything else raises.
QString MaxLastUpdate(Database& db, const QString& table);
