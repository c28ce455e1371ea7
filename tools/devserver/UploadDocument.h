#pragma once

#include "RowJson.h"

#include <QString>
#include <vector>

class Database;

// One kind of upload page ("/api/rapbs", "/api/bku/kasumum", ...): the keys every row carries, in order,
// with their value forms, and the keys that identify a row. Rows are kept in a table of the same name
// as the program's, extended by the school (npsn) and the year (tahun).
struct UploadDocument
{
    enum class Kind { Id, DateTime, Money, Integer, Text };

    struct Column
    {
        const char* name;
        Kind kind;
        bool nullable;
    };

    const char* endpoint;
    const char* table;
    std::vector<Column> columns;
    std::vector<const char*> keys;

    static const std::vector<UploadDocument>& all();
    static const UploadDocument& byTable(const char* table);
    static void createTables(Database& db);

    // Checks and stores the rows of a page in one transaction, by key: a refused page leaves nothing behind
    // and a page sent again changes nothing. Throws ApiError 400 (403 for another school's rows) naming the
    // first row and key at fault. Identifier values are kept in the server's GUID form and date-times as
    // "yyyy-mm-dd hh:nn:ss".
    int storePage(Database& db, const Json& page, const QString& npsn, int tahun, const QString& sekolahId) const;
};
