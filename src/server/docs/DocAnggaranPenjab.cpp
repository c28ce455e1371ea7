/*
 * Builds the upload document of sekolah_penjab rows, keeping only the persons in charge that some
 * budget names through id_penjab. The budgets can be narrowed to one fund source.
 */
#include "server/docs/DocAnggaranPenjab.h"

namespace {

// id_penjab leads the list, so errors name the row by it. Text columns are nullable and send null
// when empty.
const DocColumn kPenjabColumns[] = {
    {"id_penjab", DocForm::Id, false},
    {"sekolah_id", DocForm::Id, false},
    {"tanggal_mulai", DocForm::DateTime, false},
    {"tanggal_selesai", DocForm::DateTime, false},
    {"ks", DocForm::Text, true},
    {"nip_ks", DocForm::Text, true},
    {"email_ks", DocForm::Text, true},
    {"telp_ks", DocForm::Text, true},
    {"bendahara", DocForm::Text, true},
    {"nip_bendahara", DocForm::Text, true},
    {"email_bendahara", DocForm::Text, true},
    {"telp_bendahara", DocForm::Text, true},
    {"komite", DocForm::Text, true},
    {"nip_komite", DocForm::Text, true},
    {"soft_delete", DocForm::Integer, false},
    {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false},
    {"updater_id", DocForm::Id, false},
};

} // namespace

TFAnggaranPenjab::TFAnggaranPenjab(Database& db, int idSumberDana)
    : DocTable(db, "sekolah_penjab", kPenjabColumns, idSumberDana)
{
    // The budget subquery is built first, so the fund-source filter applies to the budgets and not
    // to sekolah_penjab, which has no such column.
    QString budgets = QStringLiteral("select distinct id_penjab from anggaran");
    if (idSumberDana != 0)
        budgets += QStringLiteral(" where id_ref_sumber_dana = :source");
    // The subquery is pasted into the from part, so open sees :source in the full text and binds
    // it as for any other document.
    open(QStringLiteral("sekolah_penjab t where t.id_penjab in (%1)").arg(budgets));
}
