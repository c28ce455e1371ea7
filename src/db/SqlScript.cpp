/*
 * Splits a script into statements with sqlite3_complete and runs single statements on the
 * connection's raw handle, returning errors as text instead of raising. The splitting works on
 * UTF-8 bytes, the encoding SQLite reads. tryExec checks the connection's write refusal itself
 * before it steps a statement.
 */
#include "db/SqlScript.h"

#include "db/Database.h"

#include <sqlcipher/sqlite3.h>

namespace {

// Only blanks, comments and semicolons: SQLite prepares nothing from such a piece.
bool isBlank(const QByteArray& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ';') {
            ++i;
        } else if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            // A line comment runs to the newline, or to the end of the text when there is none.
            const qsizetype end = text.indexOf('\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            // An unclosed block comment runs to the end of the text.
            const qsizetype end = text.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

QStringList SqlScript::statements(const QString& script)
{
    const QByteArray utf8 = script.toUtf8();
    QStringList result;
    auto keep = [&result](const QByteArray& piece) {
        if (!isBlank(piece))
            result << QString::fromUtf8(piece).trimmed();
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != ';')
            continue;
        // The piece always runs from the last cut through this semicolon. When a semicolon inside
        // a quote makes it incomplete, the next semicolon tests a longer piece.
        const QByteArray piece = utf8.mid(start, i + 1 - start);
        // A semicolon inside a quote, a comment or a trigger body leaves the statement incomplete.
        if (sqlite3_complete(piece.constData())) {
            keep(piece);
            start = i + 1;
        }
    }
    // Text after the last complete statement is kept as it is, for example "select 1" without its
    // semicolon.
    if (start < utf8.size())
        keep(utf8.mid(start));
    return result;
}

QString SqlScript::tryExec(Database& db, const QString& statement)
{
    if (!db.handle())
        return QStringLiteral("no open database");
    const QByteArray utf8 = statement.toUtf8();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), static_cast<int>(utf8.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db.lastErrorText();
        sqlite3_finalize(st);
        return message;
    }
    // Preparing succeeds with a null statement when the text holds only blanks or comments.
    if (!st)
        return QString(); // a comment
    // sqlite3_stmt_readonly lets read-only statements through while writes are refused.
    if (!db.writeRefusal().isEmpty() && !sqlite3_stmt_readonly(st)) {
        sqlite3_finalize(st);
        return QStringLiteral("%1 is not written to: %2").arg(db.path(), db.writeRefusal());
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    QString message;
    // Any final step result other than SQLITE_DONE, such as SQLITE_BUSY, returns the connection's
    // error text.
    if (rc != SQLITE_DONE)
        message = db.lastErrorText();
    sqlite3_finalize(st);
    return message;
}
