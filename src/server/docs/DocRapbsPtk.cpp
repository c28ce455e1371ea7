/*
 * Builds the rapbs_ptk upload document, keeping per work-paper item only the row with the greatest
 * ptk_id.
 */
#include "server/docs/DocRapbsPtk.h"

namespace {

const DocColumn kRapbsPtkColumns[] = {
    {"id_rapbs", DocForm::Id, false},
    {"ptk_id", DocForm::Id, false},
    {"nama", DocForm::Text, true},
    {"create_date", DocForm::DateTime, false},
    {"last_update", DocForm::DateTime, false},
};

} // namespace

TFRapbsPtk::TFRapbsPtk(Database& db, int idSumberDana) : DocTable(db, "rapbs_ptk", kRapbsPtkColumns, idSumberDana)
{
    // The join with the per-item max(ptk_id) drops every other staff row of the same item before
    // the budget filter applies.
    open(QStringLiteral("rapbs_ptk t join (select id_rapbs, max(ptk_id) as ptk_id from rapbs_ptk group by id_rapbs) m "
                        "on m.id_rapbs = t.id_rapbs and m.ptk_id = t.ptk_id "
                        "where t.id_rapbs in (select id_rapbs from rapbs where id_anggaran in (%1))")
             .arg(budgetsSelect()));
}
