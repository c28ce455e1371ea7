/*
 * Builds the rapbs upload document: the work-paper items of every budget of the fund source, or of
 * every budget when the fund source is 0. All rows are read and rendered in the constructor.
 */
#include "server/docs/DocRapbs.h"

namespace {

// Most columns are not nullable and send the form's empty value when they hold nothing. The paired
// v/s columns and keterangan are nullable and send null.
const DocColumn kRapbsColumns[] = {
    {"id_rapbs", DocForm::Id, false},
    {"sekolah_id", DocForm::Id, false},
    {"id_anggaran", DocForm::Id, false},
    {"id_ref_kode", DocForm::Id, false},
    {"id_ref_tahun_anggaran", DocForm::Integer, false},
    {"kode_rekening", DocForm::Text, false},
    {"id_barang", DocForm::Text, true},
    {"urutan", DocForm::Text, true},
    {"uraian", DocForm::Text, false},
    {"uraian_text", DocForm::Text, true},
    {"volume", DocForm::Integer, false},
    {"satuan", DocForm::Text, false},
    {"harga_satuan", DocForm::Money, false},
    {"jumlah", DocForm::Money, false},
    {"v1", DocForm::Integer, true},
    {"s1", DocForm::Text, true},
    {"v2", DocForm::Integer, true},
    {"s2", DocForm::Text, true},
    {"v3", DocForm::Integer, true},
    {"s3", DocForm::Text, true},
    {"v4", DocForm::Integer, true},
    {"s4", DocForm::Text, true},
    {"keterangan", DocForm::Text, true},
    {"soft_delete", DocForm::Integer, false},
    {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false},
    {"updater_id", DocForm::Id, true},
};

} // namespace

TFRapbs::TFRapbs(Database& db, int idSumberDana) : DocTable(db, "rapbs", kRapbsColumns, idSumberDana)
{
    // budgetsSelect is called without a budget, so no :budget filter is added. Only :source may
    // need binding, and open finds it in the pasted subquery.
    open(QStringLiteral("rapbs t where t.id_anggaran in (%1)").arg(budgetsSelect()));
}
