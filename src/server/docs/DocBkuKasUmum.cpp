/*
 * Builds the kas_umum upload document from the cash-book rows of the fund source's budgets, or of
 * one budget once IdAnggaran is set. The selection does not filter on soft_delete, so deleted rows
 * are sent too. Reading happens in the constructor and again on each DocBudgetTable setter.
 */
#include "server/docs/DocBkuKasUmum.h"

namespace {

// Two columns per line. id_ref_bku is CodeText, so a stored 12 travels as the string "12".
// tanggal_transaksi and uraian are not nullable, so when they are empty they send the zero
// date-time and "".
const DocColumn kKasUmumColumns[] = {
    {"id_kas_umum", DocForm::Id, false},       {"id_kas_nota", DocForm::Id, true},
    {"id_rapbs_periode", DocForm::Id, true},   {"kode_rekening", DocForm::Text, true},
    {"id_ref_bku", DocForm::CodeText, false},  {"id_anggaran", DocForm::Id, false},
    {"parent_id_kas_umum", DocForm::Id, true}, {"tanggal_transaksi", DocForm::DateTime, false},
    {"no_bukti", DocForm::Text, true},         {"uraian", DocForm::Text, false},
    {"uraian_pajak", DocForm::Text, true},     {"saldo", DocForm::Money, false},
    {"status_bku", DocForm::Text, true},       {"volume", DocForm::Integer, true},
    {"is_ppn", DocForm::Integer, false},       {"is_pph_21", DocForm::Integer, false},
    {"is_pph_22", DocForm::Integer, false},    {"is_pph_23", DocForm::Integer, false},
    {"is_pph_4", DocForm::Integer, false},     {"is_sspd", DocForm::Integer, false},
    {"is_lock", DocForm::Integer, true},       {"tanggal_lock", DocForm::DateTime, true},
    {"soft_delete", DocForm::Integer, false},  {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false}, {"updater_id", DocForm::Id, true},
};

} // namespace

TFBkuKasUmum::TFBkuKasUmum(Database& db, int idSumberDana)
    : DocBudgetTable(db, "kas_umum", kKasUmumColumns, idSumberDana)
{
    // Must follow construction of this class so that the virtual selection() resolves here. It
    // reads every budget of the fund source, because IdAnggaran starts empty.
    reopen();
}

QString TFBkuKasUmum::selection() const
{
    // Rows are matched by id_anggaran, and the :budget filter appears only when IdAnggaran is set.
    return QStringLiteral("kas_umum t where t.id_anggaran in (%1)").arg(budgetsSelect(IdAnggaran()));
}
