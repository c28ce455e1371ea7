/*
 * Writes the test builders' rows into the anggaran, rapbs, rapbs_periode, kas_umum and
 * aktivasi_bku tables, one prepared INSERT per row, with every value bound as a parameter.
 * Optional fields become SQL NULL through bindOptional, and a created date fills both create_date
 * and last_update because the SQL uses the same parameter number twice. LedgerRow keeps binding
 * apart from executing, so insertAll can reuse one statement for many rows inside one transaction.
 */
#include "Builders.h"

#include "SchoolFixture.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

// Binds the value when it is set and NULL when it is empty, so an unset optional column is stored
// as NULL.
template <typename T> void bindOptional(Statement& st, int index, const std::optional<T>& value)
{
    if (value)
        st.bind(index, *value);
    else
        st.bindNull(index);
}

} // namespace

// The school defaults to the fixture school's id, read from a fresh SchoolFixture.
BudgetRow::BudgetRow() : m_school(SchoolFixture().sekolahId) {}

void BudgetRow::insert(Database& db) const
{
    // ?15 appears twice, so create_date and last_update both take m_created; 16 parameters fill 17
    // columns.
    Statement st(db, QStringLiteral("insert into anggaran (id_anggaran, id_ref_sumber_dana, sekolah_id, volume, "
                                    "harga_satuan, jumlah, is_pengesahan, tanggal_pengajuan, tanggal_pengesahan, "
                                    "is_approve, is_revisi, alasan_penolakan, is_aktif, soft_delete, create_date, "
                                    "last_update, updater_id) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                                    "?12, ?13, ?14, ?15, ?15, ?16)"));
    st.bind(1, m_id).bind(2, m_source).bind(3, m_school);
    bindOptional(st, 4, m_volume);
    bindOptional(st, 5, m_unitPrice);
    bindOptional(st, 6, m_total);
    st.bind(7, m_ratified);
    bindOptional(st, 8, m_submittedOn);
    bindOptional(st, 9, m_approvedOn);
    st.bind(10, m_approve).bind(11, m_revision);
    bindOptional(st, 12, m_rejection);
    st.bind(13, m_active).bind(14, m_deleted).bind(15, m_created);
    bindOptional(st, 16, m_updater);
    st.execute();
}

ItemRow::ItemRow() : m_school(SchoolFixture().sekolahId) {}

void ItemRow::insert(Database& db) const
{
    // id_ref_tahun_anggaran is written as the literal 1, not as a parameter, and ?13 fills both
    // dates.
    Statement st(db, QStringLiteral("insert into rapbs (id_rapbs, sekolah_id, id_anggaran, id_ref_kode, "
                                    "id_ref_tahun_anggaran, kode_rekening, uraian, uraian_text, volume, satuan, "
                                    "harga_satuan, jumlah, soft_delete, create_date, last_update) values (?1, ?2, ?3, "
                                    "?4, 1, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)"));
    st.bind(1, m_id).bind(2, m_school).bind(3, m_budget).bind(4, m_activity).bind(5, m_account).bind(6, m_uraian);
    bindOptional(st, 7, m_uraianText);
    st.bind(8, m_volume).bind(9, m_unit).bind(10, m_unitPrice).bind(11, m_total).bind(12, m_deleted);
    st.bind(13, m_created);
    st.execute();
}

void ItemMonthRow::insert(Database& db) const
{
    // ?8 fills both create_date and last_update.
    Statement st(db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode, id_rapbs, id_periode, volume, "
                                    "satuan, harga_satuan, jumlah, create_date, last_update) values (?1, ?2, ?3, ?4, "
                                    "?5, ?6, ?7, ?8, ?8)"));
    st.bind(1, m_id).bind(2, m_item).bind(3, m_period).bind(4, m_volume).bind(5, m_unit).bind(6, m_unitPrice);
    st.bind(7, m_total).bind(8, m_created);
    st.execute();
}

namespace {

// Shared by insert and insertAll, so both write the same columns in the same parameter order.
const QString LedgerInsert = QStringLiteral(
    "insert into kas_umum (id_kas_umum, id_rapbs_periode, kode_rekening, id_ref_bku, id_anggaran, "
    "parent_id_kas_umum, tanggal_transaksi, no_bukti, uraian, saldo, status_bku, is_pph_23, soft_delete, "
    "create_date, last_update, updater_id, id_kas_nota) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
    "?13, ?14, ?15, ?16, ?17)");

} // namespace

void LedgerRow::bindTo(Statement& st) const
{
    st.bind(1, m_id);
    bindOptional(st, 2, m_itemMonth);
    bindOptional(st, 3, m_account);
    st.bind(4, m_code).bind(5, m_budget);
    bindOptional(st, 6, m_parent);
    st.bind(7, m_date);
    bindOptional(st, 8, m_receipt);
    st.bind(9, m_uraian).bind(10, m_amount);
    bindOptional(st, 11, m_status);
    // last_update falls back to create_date when updated() was not called.
    st.bind(12, m_pph23).bind(13, m_deleted).bind(14, m_created).bind(15, m_updated.value_or(m_created));
    bindOptional(st, 16, m_updater);
    bindOptional(st, 17, m_note);
}

void LedgerRow::insert(Database& db) const
{
    Statement st(db, LedgerInsert);
    bindTo(st);
    st.execute();
}

void LedgerRow::insertAll(Database& db, const QList<LedgerRow>& rows)
{
    // All rows go into one transaction, and commit is reached only after every row has executed.
    Transaction tx(db);
    Statement st(db, LedgerInsert);
    for (const LedgerRow& row : rows) {
        // Every one of the 17 parameters is bound again for each row, with bindOptional binding
        // NULL for unset fields, so no value from the previous row carries into this one.
        row.bindTo(st);
        st.execute();
    }
    tx.commit();
}

// The updater defaults to the fixture's user id.
LedgerMonthRow::LedgerMonthRow() : m_updater(SchoolFixture().penggunaId) {}

void LedgerMonthRow::insert(Database& db) const
{
    // The balances of a SiLPA budget's months live in their own columns.
    const QString balances = m_silpa ? QStringLiteral("saldo_awal_bank_sisa, saldo_awal_tunai_sisa, "
                                                      "saldo_akhir_bank_sisa, saldo_akhir_tunai_sisa")
                                     : QStringLiteral("saldo_awal_bank, saldo_awal_tunai, saldo_akhir_bank, "
                                                      "saldo_akhir_tunai");
    // %1 is the set of four balance columns chosen above. That gives 11 columns, filled by ?1 to
    // ?10 with ?8 used twice for both dates.
    Statement st(db, QStringLiteral("insert into aktivasi_bku (id_anggaran, id_periode, tanggal_aktivasi, %1, "
                                    "create_date, last_update, updater_id, soft_delete) values (?1, ?2, ?3, ?4, ?5, "
                                    "?6, ?7, ?8, ?8, ?9, ?10)")
                         .arg(balances));
    st.bind(1, m_budget).bind(2, m_period).bind(3, m_activated);
    // A balance that was never set is stored as NULL.
    bindOptional(st, 4, m_openBank);
    bindOptional(st, 5, m_openCash);
    bindOptional(st, 6, m_closeBank);
    bindOptional(st, 7, m_closeCash);
    st.bind(8, m_created).bind(9, m_updater).bind(10, m_deleted);
    st.execute();
}
