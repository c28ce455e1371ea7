#pragma once

#include "core/Money.h"

#include <QByteArray>
#include <QString>
#include <string_view>
#include <QVariant>

struct sqlite3_stmt;
class Database;

// A prepared statement: bind by position (1-based) or by name (":name"), step, read typed columns.
// Values from outside always go in through bind(), never into the SQL text.
class Statement
{
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    // Text that is already UTF-8 (bulk loads from JSON), without a round trip through QString.
    Statement& bindUtf8(int index, std::string_view utf8);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const Money& value);
    Statement& bindNull(int index);
    // Binds a value as read from another statement (keeps its storage class).
    Statement& bindVariant(int index, const QVariant& value);
    // Binds a column of another statement's current row as it is (same storage class, no conversion).
    Statement& bindColumnOf(int index, const Statement& source, int column);
    template <typename T> Statement& bind(const char* name, const T& value)
    {
        return bind(parameterIndex(name), value);
    }
    Statement& bindNull(const char* name) { return bindNull(parameterIndex(name)); }
    int parameterIndex(const char* name) const;
    int parameterCount() const;

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement without rows to the end.
    void execute();
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 int64(int column) const;
    int integer(int column) const { return static_cast<int>(int64(column)); }
    double real(int column) const;
    // Money from INTEGER, REAL or TEXT storage; NULL reads as zero.
    Money money(int column) const;
    // The value with its SQLite storage class (NULL, integer, real, text or blob).
    QVariant value(int column) const;

    const QString& sql() const { return m_sql; }
    // True when the statement cannot change the file (sqlite3_stmt_readonly): how files from outside are
    // held to reading.
    bool isReadOnly() const { return m_readOnly; }

private:
    void check(int rc, const char* what) const;

    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    bool m_readOnly = true;
};
