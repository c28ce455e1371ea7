/*
 * Wraps one SQLite prepared statement of a Database: the constructor compiles the SQL, the bind
 * methods fill its parameters, step() walks the result rows and the column readers convert the
 * current row into Qt and Money values. Every failing SQLite call goes through check() or the
 * Database's error helpers, which add the statement's SQL, cut to 200 characters, to the message.
 * A cached statement keeps its bindings after reset(), so callers rebind before each run or call
 * clearBindings(). Writes are refused on every step while the Database reports a write refusal,
 * unless SQLite judged the statement read-only.
 */
#include "db/Statement.h"

#include "db/Database.h"

#include <sqlcipher/sqlite3.h>

Statement::Statement(Database& db, const QString& sql) : m_db(db), m_sql(sql)
{
    // A connection without a handle is reported as SQLITE_MISUSE before anything is prepared,
    // naming the database path.
    if (!db.handle())
        throw DbError(QStringLiteral("no open database (while preparing: %1)").arg(sql.left(200)), SQLITE_MISUSE,
                      db.path());
    const QByteArray utf8 = sql.toUtf8();
    // Passing the byte length lets SQLite read the text without a trailing NUL; only the first SQL
    // statement in the text is compiled and the rest is ignored.
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), utf8.size(), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        db.raise(QStringLiteral("cannot prepare \"%1\"").arg(sql.left(200)), rc);
    // m_readOnly is read once here; step() relies on it to let read-only statements run while
    // writes are refused.
    m_readOnly = sqlite3_stmt_readonly(m_stmt) != 0;
}

Statement::~Statement()
{
    // Finalizing a null statement handle is a no-op in SQLite.
    sqlite3_finalize(m_stmt);
}

void Statement::check(int rc, const char* what) const
{
    // Any result other than SQLITE_OK is passed on with the name of the call that produced it,
    // such as "bind".
    if (rc != SQLITE_OK)
        m_db.raise(QStringLiteral("%1 failed in \"%2\"").arg(QLatin1String(what), m_sql.left(200)), rc);
}

Statement& Statement::bindUtf8(int index, std::string_view utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive this call.
    check(sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    if (value.isNull()) // a null QString is an empty text, not SQL NULL
        check(sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_STATIC), "bind");
    else {
        const QByteArray utf8 = value.toUtf8();
        // The temporary QByteArray dies at the end of this block, which is why SQLITE_TRANSIENT is
        // needed here too.
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT), "bind");
    }
    return *this;
}

Statement& Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

Statement& Statement::bind(int index, const Money& value)
{
    // Stored the way the column affinity would store the decimal text: whole amounts as integers.
    if (value.raw() % Money::Scale == 0)
        return bind(index, static_cast<qint64>(value.raw() / Money::Scale));
    // Any other amount goes in as a double.
    return bind(index, value.toDouble());
}

Statement& Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

Statement& Statement::bindVariant(int index, const QVariant& value)
{
    // Both an invalid and a null variant become SQL NULL.
    if (!value.isValid() || value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    // Int and Bool widen to a 64-bit integer; true binds as 1.
    case QMetaType::Bool:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
        return bind(index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        check(sqlite3_bind_blob(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT), "bind");
        return *this;
    }
    default:
        // Every other type, dates included, binds as its string form.
        return bind(index, value.toString());
    }
}

Statement& Statement::bindColumnOf(int index, const Statement& source, int column)
{
    // The source must be positioned on a row, that is, its last step() returned true; SQLite binds
    // a copy of the value, so the source may step on afterwards.
    check(sqlite3_bind_value(m_stmt, index, sqlite3_column_value(source.m_stmt, column)), "bind");
    return *this;
}

int Statement::parameterIndex(const char* name) const
{
    // The name must include its prefix, as in ":name"; SQLite returns 0 when no parameter has that
    // name.
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    if (index == 0)
        throw m_db.error(QStringLiteral("no parameter %1 in \"%2\"").arg(QLatin1String(name), m_sql.left(200)),
                         SQLITE_RANGE);
    return index;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

bool Statement::step()
{
    // Checked on every step: a cached statement may have been prepared before writes were refused.
    if (!m_readOnly && !m_db.writeRefusal().isEmpty())
        m_db.raiseWriteRefused(m_sql);
    // Without the refusal check above, a read-only statement would still run here.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error text is read before sqlite3_reset, and the statement is reset so that a cached one
    // can be used again after the exception.
    const QString text = m_db.lastErrorText();
    sqlite3_reset(m_stmt);
    throw m_db.error(QStringLiteral("%1 (while running: %2)").arg(text, m_sql.left(200)), rc);
}

void Statement::execute()
{
    // Any rows produced are discarded; an error thrown by step() has already reset the statement.
    while (step()) {
    }
    // Resetting releases the statement for its next use; bindings stay in place.
    sqlite3_reset(m_stmt);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

void Statement::clearBindings()
{
    // Clearing sets every parameter back to NULL, so values from an earlier row cannot leak into
    // the next.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes so the byte count matches the
    // UTF-8 text just produced.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // SQL NULL gives a null pointer and so a null QString, which differs from an empty one.
    if (!p)
        return QString();
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column));
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

Money Statement::money(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return Money();
    case SQLITE_INTEGER:
        // INTEGER storage is taken as whole rupiah, the form bind(Money) writes for whole amounts.
        return Money::fromRupiah(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return Money::fromDouble(sqlite3_column_double(m_stmt, column));
    default: {
        // TEXT and BLOB storage are parsed as amount text; blank text reads as zero and unparsable
        // text raises SQLITE_MISMATCH naming the column.
        const QString t = text(column).trimmed();
        if (t.isEmpty())
            return Money();
        const auto parsed = Money::parse(t);
        if (!parsed)
            throw m_db.error(
                QStringLiteral("column %1 holds \"%2\", which is not an amount").arg(columnName(column), t),
                SQLITE_MISMATCH);
        return *parsed;
    }
    }
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        // TEXT storage, the only remaining class, is read through text().
        return QVariant(text(column));
    }
}
