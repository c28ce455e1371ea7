/*
 * Reads the newest last_update of a table that exists in the file and rewrites its text date as a
 * digit string, for example "2023-04-05 07:08:09" becomes "20230405070809".
 */
#include "db/DbUtils.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QRegularExpression>

QString MaxLastUpdate(Database& db, const QString& table)
{
    // The name goes into SQL text, so it must be one of the file's own tables.
    if (!db.tableExists(table))
        throw db.error(QStringLiteral("MaxLastUpdate: no table %1").arg(table), 0);
    Statement st(db, QStringLiteral("select max(last_update) from \"%1\"").arg(table));
    if (!st.step() || st.isNull(0))
        return QStringLiteral("19010101000000");
    const QString text = st.text(0).trimmed();
    // The time part is optional, and so are its seconds and fraction; the fraction is dropped.
    // Missing parts capture as empty text, which toInt turns into 0, so "2023-4-5" gives
    // "20230405000000".
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d+)?)?)?$"));
    const auto m = form.match(text);
    const QDateTime when = m.hasMatch()
                               ? QDateTime(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                                           QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()))
                               : QDateTime();
    // A stamp that fits the pattern but names no real day, such as month 13, gives an invalid
    // QDateTime and raises like an unmatched text.
    if (!when.isValid())
        throw db.error(QStringLiteral("MaxLastUpdate: %1 holds the stamp \"%2\", which is not a date").arg(table, text),
                       0);
    return when.toString(QStringLiteral("yyyyMMddhhmmss"));
}
