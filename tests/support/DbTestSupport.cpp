#include "DbTestSupport.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <QStringList>

QString queryRowsText(Database& db, const QString& sql)
{
    Statement st(db, sql);
    QStringList rows;
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("NULL") : st.text(i));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n'));
}

QString firstValue(Database& db, const QString& sql)
{
    Statement st(db, sql);
    return st.step() ? (st.isNull(0) ? QStringLiteral("NULL") : st.text(0)) : QStringLiteral("<none>");
}
