#pragma once

#include "server/docs/DocPages.h"

#include <QString>
#include <span>

class Database;
class Statement;

// How a column travels in an upload document.
enum class DocForm {
    Id,       // braced upper-case GUID text
    DateTime, // "yyyy-mm-ddThh:nn:ss"
    Money,    // number, decimals only where present
    Integer,  // whole number
    Text,     // string
    CodeText, // a whole number sent as its digits in a string (id_ref_bku)
};

struct DocColumn
{
    const char* key;
    DocForm form;
    bool nullable;                // NULL travels as null; otherwise as the form's empty value
    const char* column = nullptr; // when the table's column is named differently from the key
};

// An upload document over one table: the columns in the order the server expects them, and a
// selection that a subclass describes. The rows are read and rendered when the selection is opened.
class DocTable : public DocPages
{
public:
    int IdSumberDana() const { return m_idSumberDana; }

protected:
    DocTable(Database& db, const char* table, std::span<const DocColumn> columns, int idSumberDana);

    // Reads "select <columns> from <from>" in the stored order of the rows (the cash book is kept in
    // ledger order), whichever index the plan uses; the table is aliased t in `from`. The parameters
    // :source (the fund source) and :budget (a budget id) are bound where `from` uses them.
    void open(const QString& from, const QString& budget = QString());

    // "select id_anggaran from anggaran", narrowed to the fund source (unless 0) and to :budget when set.
    QString budgetsSelect(const QString& budget = QString()) const;

private:
    void renderRow(const Statement& st, int recordNumber);

    Database& m_db;
    const char* m_table;
    std::span<const DocColumn> m_columns;
    std::vector<std::string> m_keyTexts; // "\"key\":" of each column
    int m_idSumberDana;
};
