/*
 * Turns the rows of one table selection into JSON objects kept by DocPages. The constructor
 * precomputes each column's key text. open builds the select over the declared columns in rowid
 * order, binds :source and :budget where the text names them, and renders each stepped row.
 * renderRow writes every declared column, sending the stored value or, when there is none, null or
 * the form's empty value. Any failure clears the rows and rethrows with the table, row and column
 * named.
 */
#include "server/docs/DocTable.h"

#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "server/docs/DocJsonText.h"

#include <QStringList>
#include <cmath>
#include <optional>

namespace {

QString columnName(const DocColumn& c)
{
    // The override column name wins over the key, so the key has_pph22 reads column has_pph_22.
    return QLatin1String(c.column ? c.column : c.key);
}

// A whole number from whatever the column holds; a fraction or a word is an error, not a silent 0.
// An empty text holds no number.
std::optional<qint64> wholeNumber(const Statement& st, int i)
{
    const QVariant v = st.value(i);
    bool ok = false;
    qint64 n = 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A double passes only when it is finite, integral and below 9e15 in magnitude, where
        // doubles hold whole numbers exactly: 12.0 gives 12, and 12.5 throws.
        ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15;
        n = static_cast<qint64>(d);
        break;
    }
    default: {
        // The text is trimmed, so " 42 " gives 42, "4x" throws, and a blank text means no number.
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return std::nullopt;
        n = t.toLongLong(&ok);
    }
    }
    if (!ok)
        throw TolipError(QStringLiteral("\"%1\" is not a whole number").arg(v.toString()));
    return n;
}

// The value in its form; false when the column holds none (NULL, or an empty text in a column of
// identifiers, dates, amounts or numbers).
bool appendValue(std::string& out, const Statement& st, int i, const DocColumn& c)
{
    using namespace DocJsonText;
    // NULL holds no value in every form.
    if (st.isNull(i))
        return false;
    switch (c.form) {
    case DocForm::Text:
        appendString(out, st.text(i));
        return true;
    case DocForm::Id: {
        const QString t = st.text(i);
        if (t.isEmpty())
            return false;
        if (!appendGuid(out, t))
            throw TolipError(QStringLiteral("\"%1\" is not an identifier").arg(t));
        return true;
    }
    case DocForm::DateTime: {
        const QString t = st.text(i);
        if (t.isEmpty())
            return false;
        if (!appendDateTime(out, t))
            throw TolipError(QStringLiteral("\"%1\" is not a date or date-time").arg(t));
        return true;
    }
    case DocForm::Money:
        // A blank text in a money column counts as no value. Any other content goes to st.money.
        if (st.value(i).typeId() == QMetaType::QString && st.text(i).trimmed().isEmpty())
            return false;
        appendMoney(out, st.money(i));
        return true;
    case DocForm::Integer:
    // CodeText sends the digits as a string, so a stored 12 becomes "12".
    case DocForm::CodeText: {
        const std::optional<qint64> n = wholeNumber(st, i);
        if (!n)
            return false;
        if (c.form == DocForm::Integer)
            appendInteger(out, *n);
        else
            appendString(out, QString::number(*n));
        return true;
    }
    }
    return false;
}

// What a column that is not nullable sends when it holds nothing.
void appendEmptyValue(std::string& out, DocForm form)
{
    using namespace DocJsonText;
    // Non-nullable columns with no value send the zero GUID, the zero date-time, 0, or "".
    switch (form) {
    case DocForm::Id:
        out += '"';
        out += ZeroGuid;
        out += '"';
        break;
    case DocForm::DateTime:
        out += '"';
        out += ZeroDateTime;
        out += '"';
        break;
    case DocForm::Money:
    case DocForm::Integer:
        out += '0';
        break;
    case DocForm::Text:
    case DocForm::CodeText:
        out += "\"\"";
        break;
    }
}

} // namespace

DocTable::DocTable(Database& db, const char* table, std::span<const DocColumn> columns, int idSumberDana)
    : m_db(db), m_table(table), m_columns(columns), m_idSumberDana(idSumberDana)
{
    // Key texts are built once per document, not once per row: the key volume gives "volume": with
    // its quotes.
    m_keyTexts.reserve(columns.size());
    for (const DocColumn& c : columns)
        m_keyTexts.push_back('"' + std::string(c.key) + "\":");
}

// With fund source 2 and a budget, the text is "select id_anggaran from anggaran where
// id_ref_sumber_dana = :source and id_anggaran = :budget". With neither, there is no where clause.
QString DocTable::budgetsSelect(const QString& budget) const
{
    QStringList where;
    if (m_idSumberDana != 0)
        where << QStringLiteral("id_ref_sumber_dana = :source");
    if (!budget.isEmpty())
        where << QStringLiteral("id_anggaran = :budget");
    QString sql = QStringLiteral("select id_anggaran from anggaran");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return sql;
}

void DocTable::open(const QString& from, const QString& budget)
{
    // Clearing first makes a reopen replace the rows instead of appending to them.
    clearRows();
    QStringList select;
    for (const DocColumn& c : m_columns)
        select << QStringLiteral("t.") + columnName(c);
    const QString sql =
        QStringLiteral("select %1 from %2 order by t.rowid").arg(select.join(QStringLiteral(", ")), from);
    try {
        Statement st(m_db, sql);
        // Only the parameters that the assembled text names are bound.
        if (sql.contains(QLatin1String(":source")))
            st.bind(":source", m_idSumberDana);
        if (sql.contains(QLatin1String(":budget")))
            st.bind(":budget", budget);
        int recordNumber = 0;
        while (st.step())
            renderRow(st, ++recordNumber);
    } catch (const std::exception& e) {
        // A failed read leaves an empty document rather than a partial one.
        clearRows();
        throw TolipError::withContext(QStringLiteral("while reading %1 for upload").arg(QLatin1String(m_table)), e);
    }
}

void DocTable::renderRow(const Statement& st, int recordNumber)
{
    using namespace DocJsonText;
    std::string& out = beginRow();
    out += '{';
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const DocColumn& c = m_columns[i];
        if (i > 0)
            out += ',';
        out += m_keyTexts[i];
        try {
            // A failure while writing a value is rethrown with the record number, the row's
            // first-column value and the column name.
            if (!appendValue(out, st, i, c)) {
                // NULL, or an empty text where a value of another kind belongs
                if (c.nullable)
                    out += "null";
                else
                    appendEmptyValue(out, c.form);
            }
        } catch (const std::exception& e) {
            // The record number and the row's first column (its identifier) lead to the row.
            throw TolipError(
                QStringLiteral("row %1 (%2 %3), column %4: %5")
                    .arg(recordNumber)
                    .arg(columnName(m_columns[0]), st.text(0), columnName(c), QString::fromUtf8(e.what())));
        }
    }
    out += '}';
    endRow();
}
