/*
 * Decides which month of a budget's ledger is open for writing and refuses writes dated elsewhere.
 * isSilpaBudget finds the kind of budget, and openLedgerMonth finds the open month from the
 * activation rows using that kind's closing column. ledgerWriteRefusal turns a month and a date
 * into a refusal or none, and requireLedgerMonthOpen chains the three and throws.
 */
#include "cashbook/LedgerMonth.h"

#include "cashbook/DUMAHelper.h"
#include "core/DateText.h"
#include "core/IndonesianFormat.h"
#include "core/TolipError.h"
#include "db/Statement.h"

bool isSilpaBudget(Database& db, const QString& idAnggaran)
{
    Statement st(db, QStringLiteral("select id_ref_sumber_dana from anggaran where id_anggaran=:id"));
    st.bind(":id", idAnggaran);
    // An unknown budget throws rather than counting as either kind.
    if (!st.step())
        throw TolipError(QStringLiteral("anggaran %1 tidak ditemukan").arg(idAnggaran));
    return DUMAHelper::isSilpaSource(st.integer(0));
}

std::optional<LedgerMonth> openLedgerMonth(Database& db, const QString& idAnggaran, bool silpa)
{
    // The closing column is one of two constants, never input.
    Statement st(db,
                 QStringLiteral("select a.id_periode, r.periode, a.tanggal_aktivasi from aktivasi_bku a "
                                "join ref_periode r on a.id_periode = r.id_periode "
                                "where a.id_anggaran=:id and a.%1 is null and a.soft_delete=0 and a.id_periode > 80 "
                                "order by a.id_periode desc limit 1")
                     .arg(silpa ? QStringLiteral("saldo_akhir_bank_sisa") : QStringLiteral("saldo_akhir_bank")));
    st.bind(":id", idAnggaran);
    // When several months are still open, the one with the highest id_periode wins.
    if (!st.step())
        return std::nullopt;
    LedgerMonth m;
    m.idPeriode = st.integer(0);
    m.periode = st.text(1);
    const QDate activated = DUMAHelper::ParseIsoDate(st.text(2).left(10));
    if (!activated.isValid())
        throw TolipError(QStringLiteral("aktivasi_bku %1 of %2 has no valid tanggal_aktivasi: '%3'")
                             .arg(m.idPeriode)
                             .arg(idAnggaran, st.text(2)));
    // Only the activation's year and month count: an activation on 2024-03-15 gives 2024-03-01 to
    // 2024-03-31, with nextStart 2024-04-01.
    m.start = QDate(activated.year(), activated.month(), 1);
    m.nextStart = m.start.addMonths(1);
    m.end = m.nextStart.addDays(-1);
    return m;
}

LedgerNotice noOpenMonthNotice()
{
    return {QStringLiteral("Informasi Bulan Aktif"),
            QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi ")};
}

std::optional<Refusal> ledgerWriteRefusal(const std::optional<LedgerMonth>& open, const QDate& date)
{
    if (!open) {
        const LedgerNotice n = noOpenMonthNotice();
        return Refusal{n.caption, QString(), n.text};
    }
    // Past this, three refusals remain: no open month; a date in another month of the open year,
    // which names that month (open March, date in May names May); or any other date, an invalid
    // one shown as (kosong).
    if (open->contains(date))
        return std::nullopt;
    const QString caption = noOpenMonthNotice().caption;
    if (date.isValid() && date.year() == open->year())
        return Refusal{caption, QString(),
                       QStringLiteral("BKU bulan %1 tidak dapat diubah, bulan aktif BKU adalah %2")
                           .arg(IndonesianFormat::longMonthName(date.month()), open->periode)};
    return Refusal{caption, QString(),
                   QStringLiteral("Tanggal %1 di luar bulan aktif BKU %2")
                       .arg(date.isValid() ? isoDate(date) : QStringLiteral("(kosong)"), open->periode)};
}

LedgerMonth requireLedgerMonthOpen(Database& db, const QString& idAnggaran, const QDate& date)
{
    const std::optional<LedgerMonth> open = openLedgerMonth(db, idAnggaran, isSilpaBudget(db, idAnggaran));
    if (const std::optional<Refusal> r = ledgerWriteRefusal(open, date))
        throw RefusedError(*r);
    // open is set here, since an empty one always returns a refusal above.
    return *open;
}
