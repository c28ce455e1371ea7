#pragma once

#include <QString>
#include <QStringList>

class Database;

// Scripts of many statements that are run one statement at a time, so that each can be counted, checked
// for cancellation and answered on its own.
namespace SqlScript {

// The statements of a script in order, each with its text as written (its ";" kept, surrounding blanks
// trimmed). A statement ends where SQLite itself sees the end of one, so semicolons inside quotes, comments
// and trigger bodies stay where they are. Pieces holding only blanks and comments are left out; a last
// statement without ";" is kept.
QStringList statements(const QString& script);

// Runs one statement on the connection; an empty text when it succeeded, else SQLite's message (or the
// connection's refusal to write). Rows a statement returns are read and dropped.
QString tryExec(Database& db, const QString& statement);

} // namespace SqlScript
