/*
 * Registers one token-protected GET route per reference table. Each route turns "last_update" into
 * a text stamp and collects the whole table when any of its rows is newer than that stamp. It then
 * answers with the compact JSON array zipped.
 */
#include "ReferenceEndpoints.h"

#include "ApiError.h"
#include "DevStore.h"
#include "Router.h"
#include "ServerIds.h"
#include "ZipAnswer.h"
#include "db/Statement.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

QString sinceStamp(const QString& text)
{
    // The date and time are parsed before the pattern is checked. Together they reject anything
    // that is not 14 digits, and also impossible dates or times such as month 13 or hour 25.
    static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
    const QDate day = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(8), QStringLiteral("HHmmss"));
    if (!digits.match(text).hasMatch() || !day.isValid() || !time.isValid())
        throw ApiError::badRequest(QStringLiteral("\"last_update\" must be a time stamp yyyymmddhhnnss"));
    // The result is rewritten into the "yyyy-MM-dd HH:mm:ss" text that the query compares
    // last_update against.
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(QStringLiteral("HH:mm:ss"));
}

Json rowsChangedSince(DevStore& store, const QString& table, const QString& since)
{
    Json rows = Json::array();
    Database& db = store.db();
    if (!db.tableExists(table))
        return rows;
    // The table name comes from this file's own list, never from the request.
    Statement changed(db, QStringLiteral("select 1 from %1 where last_update > ? limit 1").arg(table));
    changed.bind(1, since);
    // When no row is newer, the answer is an empty array, never a partial table.
    if (!changed.step())
        return rows;
    Statement st(db, QStringLiteral("select * from %1 order by rowid").arg(table));
    // Activity codes point at each other with row identifiers; they travel as GUID text.
    const bool codes = table == QLatin1String("ref_kode");
    while (st.step()) {
        Json row = RowJson::object(st);
        if (codes) {
            for (const char* key : {"id_ref_kode", "parent_kode"}) {
                // Only string values are converted; a NULL parent_kode stays null.
                if (row[key].is_string())
                    row[key] = ServerIds::fromRowId(QString::fromStdString(row[key].get<std::string>())).toStdString();
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void addTable(Router& router, DevStore& store, const char* path, const char* table)
{
    // The lambda keeps a reference to the store and the table's string literal, so the store must
    // outlive the router.
    router.get(path, Router::Access::Token, [&store, table](ApiExchange& ex) {
        const QString since = sinceStamp(ex.query({"last_update"}).value(QStringLiteral("last_update")));
        const Json rows = rowsChangedSince(store, QLatin1String(table), since);
        // Invalid UTF-8 in the stored text is replaced rather than thrown, so one bad row does not
        // fail the whole answer.
        ex.answerBytes(
            ZipAnswer::make(QByteArray::fromStdString(rows.dump(-1, ' ', false, Json::error_handler_t::replace))),
            "application/octet-stream");
    });
}

} // namespace

namespace ReferenceEndpoints {

void registerOn(Router& router, DevStore& store)
{
    addTable(router, store, "/api/referensi/kode", "ref_kode");
    addTable(router, store, "/api/referensi/rekening", "ref_rekening");
    addTable(router, store, "/api/referensi/barang", "ref_acuan_barang");
    addTable(router, store, "/api/referensi/transfer", "ref_rekening_transfer");
}

} // namespace ReferenceEndpoints
