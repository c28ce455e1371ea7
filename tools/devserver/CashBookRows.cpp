/*
 * Holds the row-level queries that the cash-book endpoints and the district decisions share. They
 * find a school's current budget for a fund source, check that a budget exists, and soft-delete a
 * budget's months from one period on. Deletion runs its three updates (receipts, ledger rows,
 * month activation rows) inside one Transaction that is committed only after all three have
 * executed.
 */
#include "CashBookRows.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace CashBookRows {

QString currentBudget(Database& db, const QString& npsn, int tahun, int source)
{
    Statement st(db, QStringLiteral("select id_anggaran from anggaran where npsn = ? and tahun = ? "
                                    "and id_ref_sumber_dana = ? and soft_delete = 0 "
                                    "order by is_revisi desc, create_date desc limit 1"));
    st.bind(1, npsn).bind(2, tahun).bind(3, source);
    // An empty text means the fund source has no live budget for that school and year.
    return st.step() ? st.text(0) : QString();
}

bool budgetExists(Database& db, const QString& npsn, int tahun, const QString& idAnggaran)
{
    Statement st(db, QStringLiteral("select 1 from anggaran where npsn = ? and tahun = ? and id_anggaran = ?"));
    st.bind(1, npsn).bind(2, tahun).bind(3, idAnggaran);
    return st.step();
}

void deleteMonthsFrom(Database& db, const QString& npsn, int tahun, const QString& idAnggaran, int periode)
{
    // Period 81 maps to month 1, so tahun 2023 with periode 83 gives "2023-03-01".
    // tanggal_transaksi is compared with it as text, which orders correctly for yyyy-mm-dd dates.
    const QString firstDay = QStringLiteral("%1-%2-01").arg(tahun).arg(periode - 80, 2, 10, QLatin1Char('0'));
    Transaction tx(db);
    // The numbered placeholders ?1 to ?4 let npsn and tahun be bound once and used in both the
    // update and its subquery.
    Statement notes(db, QStringLiteral("update kas_umum_nota set soft_delete = 1 where npsn = ?1 and tahun = ?2 "
                                       "and id_kas_nota in (select id_kas_nota from kas_umum where npsn = ?1 "
                                       "and tahun = ?2 and id_anggaran = ?3 and tanggal_transaksi >= ?4)"));
    notes.bind(1, npsn).bind(2, tahun).bind(3, idAnggaran).bind(4, firstDay).execute();
    Statement ledger(db, QStringLiteral("update kas_umum set soft_delete = 1 where npsn = ? and tahun = ? "
                                        "and id_anggaran = ? and tanggal_transaksi >= ?"));
    ledger.bind(1, npsn).bind(2, tahun).bind(3, idAnggaran).bind(4, firstDay).execute();
    Statement months(db, QStringLiteral("update aktivasi_bku set soft_delete = 1 where npsn = ? and tahun = ? "
                                        "and id_anggaran = ? and id_periode >= ?"));
    // Activation rows are matched by period number rather than date, so periode itself is bound
    // here.
    months.bind(1, npsn).bind(2, tahun).bind(3, idAnggaran).bind(4, periode).execute();
    tx.commit();
}

} // namespace CashBookRows
