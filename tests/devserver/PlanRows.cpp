/*
 * Builds the JSON rows that tests upload as plan data: budgets, plan items, their monthly parts,
 * staff links, period activations, ledger entries, notes and officials. Each function returns one
 * object with every column present, fixed values for the columns tests do not vary, and the same
 * creation and update stamp. School, code and staff identifiers pass through braced, so any GUID
 * form becomes braced upper case, while a row's own identifier and its links to other rows go in
 * as given. newId supplies fresh identifiers where a row needs an updater.
 */
#include "PlanRows.h"

#include <QUuid>

namespace {
// An empty id becomes JSON null; any other id is copied as given, without going through braced.
Json idOrNull(const QString& id)
{
    return id.isEmpty() ? Json(nullptr) : Json(id.toStdString());
}
// Shared by every row's create_date and last_update, in the yyyy-mm-ddThh:nn:ss form the rows use.
const char* const Stamp = "2023-03-01T09:00:00";
} // namespace

namespace PlanRows {

// QUuid renders lower case in braces; braced turns that into the upper-case form the rows use.
QString newId()
{
    return braced(QUuid::createUuid().toString());
}

// Every brace is removed wherever it sits before upper-casing and wrapping, so "abc", "{abc}" and
// "{ABC}" all give "{ABC}".
QString braced(const QString& guid)
{
    QString bare = guid;
    bare.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return QLatin1Char('{') + bare.toUpper() + QLatin1Char('}');
}

// The totals agree with each other: jumlah 216000000 is volume 240 times harga_satuan 900000.
// source and revisi go into id_ref_sumber_dana and is_revisi unchanged. An empty updaterId is
// replaced by a fresh newId, so this row's updater_id is never null, unlike month's.
Json budget(const QString& id, int source, const QString& sekolahId, int revisi, const QString& updaterId)
{
    return Json{{"id_anggaran", id.toStdString()},
                {"id_ref_sumber_dana", source},
                {"sekolah_id", braced(sekolahId).toStdString()},
                {"volume", 240},
                {"harga_satuan", 900000},
                {"jumlah", 216000000},
                {"sisa_anggaran", 0},
                {"is_pengesahan", 0},
                {"tanggal_pengajuan", nullptr},
                {"tanggal_pengesahan", nullptr},
                {"is_approve", 0},
                {"is_revisi", revisi},
                {"alasan_penolakan", nullptr},
                {"is_aktif", 1},
                {"soft_delete", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"updater_id", idOrNull(updaterId.isEmpty() ? newId() : updaterId)},
                {"id_penjab", nullptr}};
}

// Volume is fixed at 2, so jumlah is twice the price: price 75000 gives harga_satuan 75000 and
// jumlah 150000. An empty goods sets id_barang to null; id and budgetId are used as given while
// sekolahId and codeId are braced.
Json item(const QString& id, const QString& budgetId, const QString& sekolahId, const QString& codeId,
          const QString& account, const QString& goods, double price)
{
    return Json{{"id_rapbs", id.toStdString()},
                {"sekolah_id", braced(sekolahId).toStdString()},
                {"id_anggaran", budgetId.toStdString()},
                {"id_ref_kode", braced(codeId).toStdString()},
                {"id_ref_tahun_anggaran", 2023},
                {"kode_rekening", account.toStdString()},
                {"id_barang", goods.isEmpty() ? Json(nullptr) : Json(goods.toStdString())},
                {"urutan", "1"},
                {"uraian", "Belanja"},
                {"uraian_text", nullptr},
                {"volume", 2},
                {"satuan", "Paket"},
                {"harga_satuan", RowJson::amount(price)},
                {"jumlah", RowJson::amount(price * 2)},
                {"v1", 2},
                {"s1", "Paket"},
                {"v2", nullptr},
                {"s2", nullptr},
                {"v3", nullptr},
                {"s3", nullptr},
                {"v4", nullptr},
                {"s4", nullptr},
                {"keterangan", nullptr},
                {"soft_delete", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"updater_id", nullptr}};
}

// amount is the month's total spread over the fixed volume of 2: amount 150000 gives harga_satuan
// 75000 and jumlah 150000. An empty updaterId leaves updater_id null.
Json month(const QString& id, const QString& itemId, int periode, double amount, const QString& updaterId)
{
    return Json{{"id_rapbs_periode", id.toStdString()},
                {"id_rapbs", itemId.toStdString()},
                {"id_periode", periode},
                {"volume", 2},
                {"satuan", "Paket"},
                {"harga_satuan", RowJson::amount(amount / 2)},
                {"jumlah", RowJson::amount(amount)},
                {"v1", 2},
                {"s1", "Paket"},
                {"v2", nullptr},
                {"s2", nullptr},
                {"v3", nullptr},
                {"s3", nullptr},
                {"v4", nullptr},
                {"s4", nullptr},
                {"soft_delete", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"updater_id", idOrNull(updaterId)}};
}

// Only ptkId is normalised; itemId must already be in the form the item row carries.
Json staffLink(const QString& itemId, const QString& ptkId)
{
    return Json{{"id_rapbs", itemId.toStdString()},
                {"ptk_id", braced(ptkId).toStdString()},
                {"nama", "Guru"},
                {"create_date", Stamp},
                {"last_update", Stamp}};
}

// The activation month is periode minus 80, zero-padded to two digits: periode 81 gives
// "2023-01-01T00:00:00" and periode 92 gives "2023-12-01T00:00:00". Without closingBank both
// closing balances are null; with it, the bank balance takes the amount and cash is 0. Opening
// balances are always 0 and every call gets a fresh updater_id.
Json activation(const QString& budgetId, int periode, std::optional<double> closingBank)
{
    const QString start = QStringLiteral("2023-%1-01T00:00:00").arg(periode - 80, 2, 10, QLatin1Char('0'));
    return Json{{"id_anggaran", budgetId.toStdString()},
                {"id_periode", periode},
                {"tanggal_aktivasi", start.toStdString()},
                {"tanggal_finish", nullptr},
                {"saldo_awal_bank", 0},
                {"saldo_awal_tunai", 0},
                {"saldo_akhir_bank", closingBank ? Json(RowJson::amount(*closingBank)) : Json(nullptr)},
                {"saldo_akhir_tunai", closingBank ? Json(0) : Json(nullptr)},
                {"saldo_awal_bank_sisa", nullptr},
                {"saldo_awal_tunai_sisa", nullptr},
                {"saldo_akhir_bank_sisa", nullptr},
                {"saldo_akhir_tunai_sisa", nullptr},
                {"soft_delete", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"updater_id", newId().toStdString()}};
}

// date is a bare day to which midnight is appended, so "2023-02-14" becomes "2023-02-14T00:00:00".
// An empty monthId leaves the row unlinked from any monthly part, and code goes into id_ref_bku as
// text.
Json ledger(const QString& id, const QString& budgetId, const QString& date, const QString& code, double amount,
            const QString& monthId)
{
    return Json{{"id_kas_umum", id.toStdString()},
                {"id_kas_nota", nullptr},
                {"id_rapbs_periode", idOrNull(monthId)},
                {"kode_rekening", nullptr},
                {"id_ref_bku", code.toStdString()},
                {"id_anggaran", budgetId.toStdString()},
                {"parent_id_kas_umum", nullptr},
                {"tanggal_transaksi", (date + QStringLiteral("T00:00:00")).toStdString()},
                {"no_bukti", nullptr},
                {"uraian", "Transaksi"},
                {"uraian_pajak", nullptr},
                {"saldo", RowJson::amount(amount)},
                {"status_bku", nullptr},
                {"volume", nullptr},
                {"is_ppn", 0},
                {"is_pph_21", 0},
                {"is_pph_22", 0},
                {"is_pph_23", 0},
                {"is_pph_4", 0},
                {"is_sspd", 0},
                {"is_lock", nullptr},
                {"tanggal_lock", nullptr},
                {"soft_delete", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"updater_id", nullptr}};
}

// Everything but the identifier is fixed, including a total of 150000.
Json note(const QString& id)
{
    return Json{{"id_kas_nota", id.toStdString()},
                {"no_bukti", "BNU01"},
                {"tanggal_nota", Stamp},
                {"no_nota", "N-1"},
                {"nama_toko", "Toko Maju"},
                {"alamat_toko", nullptr},
                {"npwp", nullptr},
                {"total", 150000},
                {"kode_rekening", "5.1.02.01.01.0024"},
                {"id_ref_kode", nullptr},
                {"has_ppn", 0},
                {"has_pph22", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"soft_delete", 0},
                {"updater_id", nullptr}};
}

// The officials cover the whole of 2023, and the updater is the school's own braced identifier.
Json penjab(const QString& id, const QString& sekolahId)
{
    return Json{{"id_penjab", id.toStdString()},
                {"sekolah_id", braced(sekolahId).toStdString()},
                {"tanggal_mulai", "2023-01-01T00:00:00"},
                {"tanggal_selesai", "2023-12-31T00:00:00"},
                {"ks", "Sri Wahyuni, S.Pd."},
                {"nip_ks", "197003151995122001"},
                {"email_ks", nullptr},
                {"telp_ks", nullptr},
                {"bendahara", "Agus Salim"},
                {"nip_bendahara", nullptr},
                {"email_bendahara", nullptr},
                {"telp_bendahara", nullptr},
                {"komite", "H. Sutrisno"},
                {"nip_komite", nullptr},
                {"soft_delete", 0},
                {"create_date", Stamp},
                {"last_update", Stamp},
                {"updater_id", braced(sekolahId).toStdString()}};
}

} // namespace PlanRows
