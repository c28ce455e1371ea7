#include "cashbook/LedgerWrite.h"

#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/YearUpgrade.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A month's rows stay in date order in the file. Rather than rewriting the rows that stand after a
// back-dated entry, the entry's rows are given rowids between their neighbours; rows written here leave a
// stretch of free rowids after themselves so that there is usually room. Only when there is none (rows
// written densely by an older version or a download) are the later rows moved behind, spaced apart again.
constexpr qint64 RowidStep = LedgerRowidStep;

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
            "insert into kas_umum (rowid, id_kas_umum, id_kas_nota, id_rapbs_periode, kode_rekening, id_ref_bku, "
            "id_anggaran, parent_id_kas_umum, tanggal_transaksi, no_bukti, uraian, saldo, status_bku, volume, "
            "is_ppn, is_pph_21, is_pph_22, is_pph_23, is_pph_4, is_sspd, is_lock, soft_delete, create_date, "
            "last_update, updater_id) values ((select ifnull(max(rowid), 0) from kas_umum) + :step, :id, :nota, :rp, "
            ":rek, :code, :anggaran, :parent, :date, "
            ":bukti, :uraian, :saldo, :status, :volume") +
        flags + QStringLiteral(", 0, 0, :now, :now, :updater)"));
    const auto textOrNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    const auto named = [&ins](const char* name) { return ins.parameterIndex(name); };
    const QString now = Clock::nowText();
    ins.bind(":step", RowidStep)
        .bind(":id", id)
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

namespace {

using LedgerKey = std::pair<QString, QString>; // tanggal_transaksi, create_date

struct PlacedRow
{
    qint64 rowid;
    LedgerKey key;
};

void moveRow(Database& db, qint64 from, qint64 to)
{
    Statement& st = db.cached(QStringLiteral("update kas_umum set rowid = :to where rowid = :from"));
    st.bind(":to", to).bind(":from", from);
    st.execute();
}

// The free rowids strictly between lo and hi, as the widest run [a+1, b-1] between rows of any budget.
std::pair<qint64, qint64> widestFreeRun(Database& db, qint64 lo, qint64 hi)
{
    Statement& st =
        db.cached(QStringLiteral("select rowid from kas_umum where rowid > :lo and rowid < :hi order by rowid"));
    st.bind(":lo", lo).bind(":hi", hi);
    std::pair<qint64, qint64> best{lo, lo};
    qint64 previous = lo;
    const auto consider = [&](qint64 next) {
        if (next - previous > best.second - best.first)
            best = {previous, next};
        previous = next;
    };
    while (st.step())
        consider(st.int64(0));
    st.reset();
    consider(hi);
    return best;
}

// Gives each row out of place a free rowid between the rows in place around it; false, with nothing
// changed, when some gap is too narrow.
bool placeIntoGaps(Database& db, const std::vector<PlacedRow>& inPlace, std::vector<PlacedRow> outOfPlace)
{
    std::stable_sort(outOfPlace.begin(), outOfPlace.end(),
                     [](const PlacedRow& a, const PlacedRow& b) { return a.key < b.key; });
    std::vector<std::pair<qint64, qint64>> moves;
    for (std::size_t i = 0; i < outOfPlace.size();) {
        // Behind every row in place whose key is not above, before the first whose key is.
        const auto after = std::upper_bound(inPlace.begin(), inPlace.end(), outOfPlace[i].key,
                                            [](const LedgerKey& k, const PlacedRow& r) { return k < r.key; });
        if (after == inPlace.begin() || after == inPlace.end())
            return false;
        std::size_t end = i;
        while (end < outOfPlace.size() &&
               std::upper_bound(inPlace.begin(), inPlace.end(), outOfPlace[end].key,
                                [](const LedgerKey& k, const PlacedRow& r) { return k < r.key; }) == after)
            ++end;
        const qint64 count = static_cast<qint64>(end - i);
        const auto [a, b] = widestFreeRun(db, (after - 1)->rowid, after->rowid);
        const qint64 step = (b - a) / (count + 1);
        if (step < 1)
            return false;
        for (qint64 k = 0; k < count; ++k)
            moves.emplace_back(outOfPlace[i + k].rowid, a + step * (k + 1));
        i = end;
    }
    for (const auto& [from, to] : moves)
        moveRow(db, from, to);
    return true;
}

} // namespace

void dbReSortBKU(Database& db, const QString& idAnggaran, const QDate& start, const QDate& end)
{
    Savepoint sp(db, "resort_bku");
    EnsureScratchCopy(db, QStringLiteral("kas_umum"));
    // The end day counts whole: a row written with a time of day on the last day is moved too.
    std::vector<PlacedRow> rows;
    {
        Statement st(db, QStringLiteral("select rowid, tanggal_transaksi, create_date from kas_umum where "
                                        "id_anggaran=:id and tanggal_transaksi >= :start and tanggal_transaksi < "
                                        ":after order by rowid"));
        st.bind(":id", idAnggaran).bind(":start", isoDate(start)).bind(":after", isoDate(end.addDays(1)));
        while (st.step())
            rows.push_back({st.int64(0), {st.text(1), st.text(2)}});
    }
    // A row is out of place when a row before it has a larger key (date, then creation time); the others
    // are in key order already and stay where they are.
    std::vector<PlacedRow> inPlace, outOfPlace;
    const LedgerKey* largest = nullptr;
    for (const PlacedRow& r : rows) {
        if (largest && r.key < *largest) {
            outOfPlace.push_back(r);
        } else {
            inPlace.push_back(r);
            largest = &r.key;
        }
    }
    if (outOfPlace.empty() || placeIntoGaps(db, inPlace, outOfPlace)) {
        sp.release();
        return;
    }
    // No room: every row whose key is above the smallest key out of place moves behind the rows of the
    // whole file, in key order, with room left between them for the next entries.
    const LedgerKey cut = std::min_element(outOfPlace.begin(), outOfPlace.end(), [](const auto& a, const auto& b) {
                              return a.key < b.key;
                          })->key;
    std::vector<PlacedRow> moving;
    for (const PlacedRow& r : rows)
        if (cut < r.key)
            moving.push_back(r);
    std::stable_sort(moving.begin(), moving.end(),
                     [](const PlacedRow& a, const PlacedRow& b) { return a.key < b.key; });
    qint64 next = 0;
    {
        Statement st(db, QStringLiteral("select ifnull(max(rowid), 0) from kas_umum"));
        st.step();
        next = st.int64(0);
    }
    for (const PlacedRow& r : moving) {
        next += RowidStep;
        moveRow(db, r.rowid, next);
    }
    sp.release();
}
