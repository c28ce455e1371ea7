/*
 * Builds the rapbs_periode upload document: the per-period amounts of the work-paper items that
 * belong to the fund source's budgets. All rows are read and rendered in the constructor.
 */
#include "server/docs/DocRapbsPeriode.h"

namespace {

// id_periode is sent as a plain integer, and the amounts are sent as money numbers.
const DocColumn kRapbsPeriodeColumns[] = {
    {"id_rapbs_periode", DocForm::Id, false},
    {"id_rapbs", DocForm::Id, false},
    {"id_periode", DocForm::Integer, false},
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
    {"soft_delete", DocForm::Integer, false},
    {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false},
    {"updater_id", DocForm::Id, true},
};

} // namespace

TFRapbsPeriode::TFRapbsPeriode(Database& db, int idSumberDana)
    : DocTable(db, "rapbs_periode", kRapbsPeriodeColumns, idSumberDana)
{
    // Nested subqueries: the budget ids select rapbs items, and their id_rapbs values select the
    // period rows.
    open(QStringLiteral("rapbs_periode t where t.id_rapbs in (select id_rapbs from rapbs where id_anggaran in (%1))")
             .arg(budgetsSelect()));
}
