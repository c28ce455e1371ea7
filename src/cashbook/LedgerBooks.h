#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>

class Database;

// One line of a book as the ledger window shows it.
struct LedgerBookRow
{
    QString id_kas_umum;        // empty on a folded opening row of the regular window
    QString parent_id_kas_umum; // the spending row of a tax line
    int id_ref_bku = 0;
    QString tanggal_transaksi;
    QString kd_pro, kd_sub, kd_keg;
    QString kode_rekening;
    QString no_bukti;
    QString uraian;
    Money debit;
    Money credit;
    Money balance;
    QString id_kas_nota;
    QString belanja; // "Kenanga", "Non Kenanga" or empty; always empty in the SiLPA window
};

// The three books of one month: general (umum), cash (tunai) and bank, each with its running balance; and the
// tax lines of the month (pajak: tax withheld in, tax paid over out), which the window does not show.
struct LedgerBooks
{
    QList<LedgerBookRow> umum;
    QList<LedgerBookRow> tunai;
    QList<LedgerBookRow> bank;
    QList<LedgerBookRow> pajak;
    Money saldoTotal;
    Money saldoTunai;
    Money saldoBank;
    Money saldoPajak; // withheld and not yet paid over
};

// The ledger window's variant of the ledger: the regular window (fund source 30 and below) folds the
// SiLPA opening rows into the regular ones, the SiLPA window shows only SiLPA codes.
class LedgerBookReader
{
public:
    explicit LedgerBookReader(Database& db) : m_db(db) {}

    // The books of the month of year for the budget; silpa picks the SiLPA window's variant.
    LedgerBooks read(const QString& idAnggaran, int year, int month, bool silpa);

    // The ledger SQL of a variant: parameters :id_anggaran, :tanggal_start, :tanggal_end (half-open range).
    static QString ledgerSql(bool silpa);

private:
    Database& m_db;
};
