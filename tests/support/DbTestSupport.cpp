/*
 * Helpers for tests that work on a year file directly: they run SQL with bound values, read
 * results back as text, dump every table for before-and-after comparison, and fill or damage a
 * file to test page failures. Everything goes through Statement, except damageTailPages, which
 * writes to the raw file.
 */
#include "DbTestSupport.h"

#include "Builders.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

void exec(Database& db, const QString& sql, const QStringList& values)
{
    Statement st(db, sql);
    // Parameters are numbered from 1, so values[0] binds to ?1.
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    st.execute();
}

void execTyped(Database& db, const QString& sql, const QVariantList& values)
{
    Statement st(db, sql);
    for (int i = 0; i < values.size(); ++i)
        st.bindVariant(i + 1, values[i]);
    st.execute();
}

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

QString dumpTables(Database& db)
{
    QStringList tables;
    {
        Statement st(db, QStringLiteral("select name from sqlite_master where type='table' and "
                                        "name not like 'sqlite_%' order by name"));
        while (st.step())
            tables << st.text(0);
    }
    QString dump;
    for (const QString& table : tables) {
        // WITHOUT ROWID tables have none: their primary key orders them instead
        Statement sql(db, QStringLiteral("select sql from sqlite_master where name=?1"));
        sql.bind(1, table);
        // If no row comes back, rowid is false and the dump orders by the first column.
        const bool rowid = sql.step() && !sql.text(0).contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
        const QString order = rowid ? QStringLiteral("rowid") : QStringLiteral("1");
        dump += QStringLiteral("== %1\n").arg(table);
        dump += queryRowsText(db, QStringLiteral("select * from \"%1\" order by %2").arg(table, order));
        dump += QLatin1Char('\n');
    }
    return dump;
}

QString firstValue(Database& db, const QString& sql)
{
    Statement st(db, sql);
    return st.step() ? (st.isNull(0) ? QStringLiteral("NULL") : st.text(0)) : QStringLiteral("<none>");
}

void addCashBookRows(const QString& path, int count)
{
    Database db;
    db.open(path, TolipTest::dbKey(), true);
    QList<LedgerRow> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows << LedgerRow()
                    .id(QStringLiteral("K%1").arg(i, 21, 10, QLatin1Char('0')))
                    .uraian(QStringLiteral("Belanja nomor %1 untuk kegiatan sekolah").arg(i));
    LedgerRow::insertAll(db, rows);
}

void damageTailPages(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Counts the file in 1 KiB pages.
    const qint64 pages = f.size() / 1024;
    ASSERT_GT(pages, 400);
    // Every seventh page of the last 300 is overwritten with 400 bytes starting at offset 100
    // within the page. With 500 pages, that is pages 200, 207 and so on up to 494.
    for (qint64 page = pages - 300; page < pages; page += 7) {
        f.seek(page * 1024 + 100);
        f.write(QByteArray(400, '\x5a'));
    }
}
