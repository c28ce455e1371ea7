#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <optional>

class Database;

// One kas_umum row as the entry commands write it; the empty texts are stored as null except no_bukti,
// which the ledger shows and is stored as written.
struct KasUmumRow
{
    QString id_kas_umum; // a new UniqueId() when empty
    QString id_kas_nota;
    QString id_rapbs_periode;
    QString kode_rekening;
    int id_ref_bku = 0;
    QString id_anggaran;
    QString parent_id_kas_umum;
    QDate tanggal_transaksi;
    QString no_bukti;
    QString uraian;
    Money saldo;
    QString status_bku;        // 'S' Kenanga, 'N' Non Kenanga, empty when not asked
    std::optional<int> volume; // spending rows only
    QString taxFlagColumn;     // is_ppn, is_pph_21, is_pph_23, is_pph_4 or is_sspd set to 1 on a tax row
};

// Writes the row with is_lock 0, soft_delete 0, both timestamps now and the user as updater; returns its id.
QString insertKasUmum(Database& db, const KasUmumRow& row, const QString& updaterId);

// The next voucher number of a code: the code's prefix in ref_bku ("BPU", "BNU", "BBU", ...) followed by the
// number of the code's newest voucher + 1, at least two digits. skipDeleted leaves rows marked deleted out
// of the search. A newest voucher that holds no number after its prefix throws TolipError.
QString nextVoucherNumber(Database& db, int code, bool skipDeleted);

// The latest tanggal_transaksi of the budget's live rows in the month, or nullopt when it has none.
std::optional<QDate> latestTransactionDate(Database& db, const QString& idAnggaran, int year, int month);

// An entry dated before the month's latest transaction makes the month's rows be re-sorted.
bool needsReSort(Database& db, const QString& idAnggaran, const QDate& entryDate);

// Puts the budget's rows dated from start to end (both days included) in date order, then creation order, in
// the file: the rows out of place are rewritten behind the others through the scratch table kas_umum_temp,
// which is made when missing and left empty. All or nothing.
void dbReSortBKU(Database& db, const QString& idAnggaran, const QDate& start, const QDate& end);
