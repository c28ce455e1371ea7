/*
 * Builds the kas_umum_nota upload document: the receipts whose id_kas_nota appears on cash-book
 * rows of the selected budgets. It reads on construction and again whenever a DocBudgetTable
 * setter runs.
 */
#include "server/docs/DocBkuKasUmumNota.h"

namespace {

// Every column is nullable, so an empty value sends null. The key has_pph22 is read from the table
// column has_pph_22.
const DocColumn kNotaColumns[] = {
    {"id_kas_nota", DocForm::Id, true},
    {"no_bukti", DocForm::Text, true},
    {"tanggal_nota", DocForm::DateTime, true},
    {"no_nota", DocForm::Text, true},
    {"nama_toko", DocForm::Text, true},
    {"alamat_toko", DocForm::Text, true},
    {"npwp", DocForm::Text, true},
    {"total", DocForm::Money, true},
    {"kode_rekening", DocForm::Text, true},
    {"id_ref_kode", DocForm::Id, true},
    {"has_ppn", DocForm::Integer, true},
    {"has_pph22", DocForm::Integer, true, "has_pph_22"},
    {"create_date", DocForm::DateTime, true},
    {"last_update", DocForm::DateTime, true},
    {"soft_delete", DocForm::Integer, true},
    {"updater_id", DocForm::Id, true},
};

} // namespace

TFBkuKasUmumNota::TFBkuKasUmumNota(Database& db, int idSumberDana)
    : DocBudgetTable(db, "kas_umum_nota", kNotaColumns, idSumberDana)
{
    // Placed in this constructor so that selection() dispatches to this class.
    reopen();
}

QString TFBkuKasUmumNota::selection() const
{
    // Two levels: the budget ids select cash-book rows, and their id_kas_nota values select the
    // receipts.
    return QStringLiteral("kas_umum_nota t where t.id_kas_nota in (select id_kas_nota from kas_umum "
                          "where id_anggaran in (%1))")
        .arg(budgetsSelect(IdAnggaran()));
}
