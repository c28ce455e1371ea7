#include "cashbook/LedgerWrite.h"

#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/YearUpgrade.h"

#include <QStringList>

#include <utility>

namespace {

QString isoDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

const QStringList& taxFlagColumns()
{
    static const QStringList columns{QStringLiteral("is_ppn"),    QStringLiteral("is_pph_21"),
                                     QStringLiteral("is_pph_22"), QStringLiteral("is_pph_23"),
                                     QStringLiteral("is_pph_4"),  QStringLiteral("is_sspd")};
    return columns;
}

} // namespace

QString insertKasUmum(Database& db, const KasUmumRow& row, const QString& updaterId)
{
    if (!row.taxFlagColumn.isEmpty() && !taxFlagColumns().contains(row.taxFlagColumn))
        throw TolipError(QStringLiteral("unknown tax flag column %1").arg(row.taxFlagColumn));
    if (!row.tanggal_transaksi.isValid())
        throw TolipError(QStringLiteral("a ledger row needs a transaction date"));
    const QString id = row.id_kas_umum.isEmpty() ? UniqueId() : row.id_kas_umum;
    // The flag column comes from the fixed list above, never from input, so it may be part of the text.
    QString flags;
    for (const QString& column : taxFlagColumns())
        flags += QStringLiteral(", %1").arg(column == row.taxFlagColumn ? QStringLiteral("1") : QStringLiteral("0"));
    Statement& ins = db.cached(
        QStringLiteral(
            "insert into kas_umum (id_kas_umum, id_kas_nota, id_rapbs_periode, kode_rekening, id_ref_bku, "
            "id_anggaran, parent_id_kas_umum, tanggal_transaksi, no_bukti, uraian, saldo, status_bku, volume, "
            "is_ppn, is_pph_21, is_pph_22, is_pph_23, is_pph_4, is_sspd, is_lock, soft_delete, create_date, "
            "last_update, updater_id) values (:id, :nota, :rp, :rek, :code, :anggaran, :parent, :date, "
            ":bukti, :uraian, :saldo, :status, :volume") +
        flags + QStringLiteral(", 0, 0, :now, :now, :updater)"));
    const auto textOrNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    const auto named = [&ins](const char* name) { return ins.parameterIndex(name); };
    const QString now = Clock::nowText();
    ins.bind(":id", id)
        .bindVariant(named(":nota"), textOrNull(row.id_kas_nota))
        .bindVariant(named(":rp"), textOrNull(row.id_rapbs_periode))
        .bindVariant(named(":rek"), textOrNull(row.kode_rekening))
        .bind(":code", row.id_ref_bku)
        .bind(":anggaran", row.id_anggaran)
        .bindVariant(named(":parent"), textOrNull(row.parent_id_kas_umum))
        .bind(":date", isoDate(row.tanggal_transaksi))
        .bind(":bukti", row.no_bukti)
        .bind(":uraian", row.uraian)
        .bind(":saldo", row.saldo)
        .bindVariant(named(":status"), textOrNull(row.status_bku))
        .bindVariant(named(":volume"), row.volume ? QVariant(*row.volume) : QVariant())
        .bind(":now", now)
        .bind(":updater", updaterId);
    ins.execute();
    return id;
}

QString nextVoucherNumber(Database& db, int code, bool skipDeleted)
{
    QString prefix;
    {
        Statement st(db,
                     QStringLiteral("select kode_bku from ref_bku where id_ref_bku=:code and expired_date is null"));
        st.bind(":code", code);
        if (st.step())
            prefix = st.text(0);
    }
    int number = 1;
    // rowid breaks ties of rows written within the same second
    Statement st(db, QStringLiteral("select no_bukti from kas_umum where id_ref_bku=:code%1 "
                                    "order by create_date desc, rowid desc limit 1")
                         .arg(skipDeleted ? QStringLiteral(" and soft_delete = 0") : QString()));
    st.bind(":code", code);
    if (st.step()) {
        QString last = st.text(0);
        if (!prefix.isEmpty())
            last.replace(prefix, QString());
        bool ok = false;
        const int n = last.toInt(&ok);
        if (!ok)
            throw TolipError(QStringLiteral("'%1' is not a valid integer value").arg(last));
        number = n + 1;
    }
    return prefix + ZeroPad(number, 2);
}

std::optional<QDate> latestTransactionDate(Database& db, const QString& idAnggaran, int year, int month)
{
    const QDate first(year, month, 1);
    Statement st(db,
                 QStringLiteral("select max(substr(tanggal_transaksi, 1, 10)) from kas_umum where soft_delete=0 "
                                "and id_anggaran=:id and tanggal_transaksi >= :start and tanggal_transaksi < :end"));
    st.bind(":id", idAnggaran).bind(":start", isoDate(first)).bind(":end", isoDate(first.addMonths(1)));
    if (!st.step() || st.isNull(0))
        return std::nullopt;
    const QDate d = QDate::fromString(st.text(0), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

bool needsReSort(Database& db, const QString& idAnggaran, const QDate& entryDate)
{
    const std::optional<QDate> latest = latestTransactionDate(db, idAnggaran, entryDate.year(), entryDate.month());
    return latest && entryDate < *latest;
}

void dbReSortBKU(Database& db, const QString& idAnggaran, const QDate& start, const QDate& end)
{
    Savepoint sp(db, "resort_bku");
    EnsureScratchCopy(db, QStringLiteral("kas_umum"));
    // The end day counts whole: a row written with a time of day on the last day is moved too.
    const QString range =
        QStringLiteral(" where id_anggaran=:id and tanggal_transaksi >= :start and tanggal_transaksi < :after");
    const auto bindRange = [&](Statement& st) {
        st.bind(":id", idAnggaran).bind(":start", isoDate(start)).bind(":after", isoDate(end.addDays(1)));
    };

    // The rows only have to end in date order. Those whose key (date, then creation time) is not above the
    // smallest key that stands after a larger one are in order already and stay where they are; every row
    // above it moves behind them in key order. A back-dated entry thus moves the rows dated after it, not
    // the whole month.
    using Key = std::pair<QString, QString>;
    std::optional<Key> cut;
    {
        Statement st(db, QStringLiteral("select tanggal_transaksi, create_date from kas_umum") + range +
                             QStringLiteral(" order by rowid"));
        bindRange(st);
        std::optional<Key> largest;
        while (st.step()) {
            const Key key{st.text(0), st.text(1)};
            if (largest && key < *largest && (!cut || key < *cut))
                cut = key;
            if (!largest || key > *largest)
                largest = key;
        }
    }
    if (!cut) {
        sp.release();
        return;
    }
    const QString above =
        QStringLiteral(" and (tanggal_transaksi > :t or (tanggal_transaksi = :t and create_date > :c))");
    const auto run = [&](const QString& sql, bool ranged) {
        Statement st(db, sql);
        if (ranged) {
            bindRange(st);
            st.bind(":t", cut->first).bind(":c", cut->second);
        }
        st.execute();
    };
    run(QStringLiteral("insert into kas_umum_temp select * from kas_umum") + range + above +
            QStringLiteral(" order by tanggal_transaksi, create_date, rowid"),
        true);
    run(QStringLiteral("delete from kas_umum") + range + above, true);
    run(QStringLiteral("insert into kas_umum select * from kas_umum_temp order by rowid"), false);
    run(QStringLiteral("delete from kas_umum_temp"), false);
    sp.release();
}
