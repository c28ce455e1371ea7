/*
 * Builds the upload document for the anggaran (budget) table. It reads every budget row, or only
 * the rows of one fund source, and renders each row into a JSON object when the document is
 * constructed.
 */
#include "server/docs/DocAnggaran.h"

namespace {

// Key, form and nullability of each column, in the order the server receives them. id_anggaran
// comes first, so a rendering error names the row by it.
const DocColumn kAnggaranColumns[] = {
    {"id_anggaran", DocForm::Id, false},
    {"id_ref_sumber_dana", DocForm::Integer, false},
    {"sekolah_id", DocForm::Id, false},
    {"volume", DocForm::Integer, true},
    {"harga_satuan", DocForm::Money, true},
    {"jumlah", DocForm::Money, true},
    {"sisa_anggaran", DocForm::Money, true},
    {"is_pengesahan", DocForm::Integer, true},
    {"tanggal_pengajuan", DocForm::DateTime, true},
    {"tanggal_pengesahan", DocForm::DateTime, true},
    {"is_approve", DocForm::Integer, false},
    {"is_revisi", DocForm::Integer, false},
    {"alasan_penolakan", DocForm::Text, true},
    {"is_aktif", DocForm::Integer, false},
    {"soft_delete", DocForm::Integer, false},
    {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false},
    {"updater_id", DocForm::Id, true},
    {"id_penjab", DocForm::Id, true},
};

} // namespace

TFAnggaran::TFAnggaran(Database& db, int idSumberDana) : DocTable(db, "anggaran", kAnggaranColumns, idSumberDana)
{
    // Zero selects every fund source. Otherwise open finds :source in the text and binds it to the
    // fund source given here, so idSumberDana 3 reads only budgets with id_ref_sumber_dana = 3.
    open(idSumberDana == 0 ? QStringLiteral("anggaran t")
                           : QStringLiteral("anggaran t where t.id_ref_sumber_dana = :source"));
}
