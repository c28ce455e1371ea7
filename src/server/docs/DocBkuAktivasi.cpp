/*
 * Builds the upload document of aktivasi_bku rows for the budgets of a fund source, optionally
 * narrowed to one budget. DocBudgetTable calls selection() again whenever IdAnggaran or IdPeriode
 * is set, and reopen binds :budget.
 */
#include "server/docs/DocBkuAktivasi.h"

namespace {

// Money columns send decimals only where present. Nullable balances send null when empty.
const DocColumn kAktivasiColumns[] = {
    {"id_anggaran", DocForm::Id, false},
    {"id_periode", DocForm::Integer, false},
    {"tanggal_aktivasi", DocForm::DateTime, false},
    {"tanggal_finish", DocForm::DateTime, true},
    {"saldo_awal_bank", DocForm::Money, true},
    {"saldo_awal_tunai", DocForm::Money, true},
    {"saldo_akhir_bank", DocForm::Money, true},
    {"saldo_akhir_tunai", DocForm::Money, true},
    {"saldo_awal_bank_sisa", DocForm::Money, true},
    {"saldo_awal_tunai_sisa", DocForm::Money, true},
    {"saldo_akhir_bank_sisa", DocForm::Money, true},
    {"saldo_akhir_tunai_sisa", DocForm::Money, true},
    {"soft_delete", DocForm::Integer, false},
    {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false},
    {"updater_id", DocForm::Id, false},
};

} // namespace

TFBkuAktivasi::TFBkuAktivasi(Database& db, int idSumberDana)
    : DocBudgetTable(db, "aktivasi_bku", kAktivasiColumns, idSumberDana)
{
    // Runs in this constructor, not in DocBudgetTable's, because selection() dispatches to this
    // class only once its constructor body runs. IdAnggaran is still empty, so the first read
    // covers every budget of the fund source.
    reopen();
}

QString TFBkuAktivasi::selection() const
{
    // budgetsSelect adds the :budget filter only when IdAnggaran is set, and reopen passes that id
    // for binding.
    return QStringLiteral("aktivasi_bku t where t.id_anggaran in (%1)").arg(budgetsSelect(IdAnggaran()));
}
