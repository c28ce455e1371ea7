#pragma once

#include "cashbook/LedgerMonth.h"
#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The ledger window's bank and cash transfer ("Tarik Bank": dialog "Input Bank") without its dialog: what the
// dialog offers and refuses, and the booking of the transfer row with its counter-row.

enum class TransferKind { Tarik = 0, Setor = 1 }; // the entries of "Jenis Penarikan", in their order

// A refusal, a notice or a question, as the dialog shows it.
struct TransferMessage
{
    QString caption;
    QString title;
    QString text;
};

struct TransferDialog
{
    QString idAnggaran;
    bool silpa = false;
    LedgerMonth month;
    QStringList entries{QStringLiteral("Tarik Tunai"), QStringLiteral("Setor Tunai")};
    TransferKind kind = TransferKind::Tarik;
    Money saldoBank;                  // the month's bank balance; in the SiLPA window the SiLPA money left in the bank
    Money saldoTunai;                 // the month's cash balance
    bool statusRekBankKosong = false; // no bank balance: only "Setor Tunai" can be chosen
    QDate edDateStart;                // the proposed date
    QDate minDate;
    QDate maxDate;
    QDate date;
    QString noBukti;
    Money maxSaldoDB; // the amount's maximum for the choice and date
    bool amountEnabled = true;

    QString kindText() const { return entries.value(static_cast<int>(kind)); }
    // 3 or 5 (SiLPA 23 or 25), and the counter-row's 12 or 13 (SiLPA 32 or 33).
    int code() const;
    int counterCode() const;
};

struct TransferOpening
{
    std::optional<TransferMessage> refusal; // the dialog does not open
    TransferDialog dialog;
    QList<TransferMessage> notices; // shown while the dialog prepares itself
};

struct TransferInput
{
    TransferKind kind = TransferKind::Tarik;
    QDate date;
    Money amount;
    QString noBukti; // the dialog's voucher number; empty: the next one
};

struct WrittenTransferRow
{
    QString idKasUmum;
    QString parentIdKasUmum;
    int idRefBku = 0;
    QDate tanggalTransaksi;
    QString noBukti;
    QString uraian;
    Money saldo;
};

struct WrittenTransfer
{
    WrittenTransferRow transfer;
    WrittenTransferRow counter;
    bool reSorted = false; // the date lay before the month's latest transaction
};

class BankTransfer
{
public:
    BankTransfer(Database& db, int budgetYear, QString updaterId);

    // Opening the dialog for the budget's open month, with its first preparation (voucher number and maximum).
    TransferOpening open(const QString& idAnggaran);
    // The choice changed; returns what the dialog shows, in order. A refused choice falls back to "Setor Tunai".
    QList<TransferMessage> choose(TransferDialog& d, TransferKind kind);
    // The date changed; it must lie inside the open month (TolipError otherwise).
    QList<TransferMessage> changeDate(TransferDialog& d, const QDate& date);
    // The maximum of a transfer on a day of the open month: the balance up to the day (B) and the change after it
    // until the month's end (L) of the bank for a withdrawal, of the cash for a deposit: B + L when B >= L, else
    // B; never below 0.
    Money maximumOn(const TransferDialog& d, TransferKind kind, const QDate& date);

    // OK: the refusal of an amount of 0 or less, or none.
    static std::optional<TransferMessage> checkAmount(const Money& amount);
    // OK: the question asked before the dialog closes.
    static TransferMessage confirmation();

    // Books the transfer and its counter-row in one write transaction and re-sorts the month when the date lies
    // before its latest transaction. Inside it the budget's open month is read first (RefusedError when the date
    // lies outside it); then the input is checked again (the choice, 0 < amount <= the maximum on the day) and
    // TolipError thrown when it lies outside what the dialog allows. Either way nothing is written.
    WrittenTransfer save(const TransferDialog& d, const TransferInput& in);

private:
    Money silpaBankLeft(const QString& idAnggaran, const LedgerMonth& m);
    void prepare(TransferDialog& d, QList<TransferMessage>& notices, bool first);

    Database& m_db;
    int m_year;
    QString m_updaterId;
};
