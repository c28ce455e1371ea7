#pragma once

#include "core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The fund-receipt command of the months window ("Penerimaan Transfer") without its dialog: what the dialog
// offers for a budget, the question about the amount, and the booking of the receipt. Regular budgets only
// (fund source below 30).

// A refusal or a question, as the window shows it.
struct ReceiptMessage
{
    QString caption;
    QString title;
    QString text;
};

// Planned and received amount of one tranche.
struct ReceiptAmounts
{
    Money planned;
    Money received;

    Money remainder() const { return planned - received; }
    // What the amount field proposes.
    Money proposed() const { return remainder().isNegative() ? Money() : remainder(); }
};

// The dialog's values ("Tanggal Transaksi").
struct ReceiptDialog
{
    QString idAnggaran;
    int idRefSumberDana = 0;
    Money jumlah;
    int openMonth = 0; // 1..12
    QDate minDate;     // the open month
    QDate maxDate;
    QDate proposedDate;
    QStringList entries; // the tranche list
    int selectedIndex = 0;
    // Tranche number of each entry; an entry of its own (Afirmasi, Kinerja) books into the month's quarter.
    QList<int> tranches;
    QString tahapLabel;
    Money jumlahSalur;   // the server's net amount of the tranche; zero when none
    bool locked = false; // tranche, date and amount come from the server and cannot be changed
    ReceiptAmounts amounts;
    Money proposedAmount;

    int tranche() const { return tranches.value(selectedIndex); }
    // lSald: "Rp. 1.234.567".
    QString receivedText() const;
};

struct ReceiptPreparation
{
    std::optional<ReceiptMessage> refusal;
    ReceiptDialog dialog; // valid when there is no refusal
};

// What the user confirmed in the dialog.
struct ReceiptInput
{
    int tranche = 0;
    QDate date;
    Money amount;
};

struct WrittenReceipt
{
    QString idKasUmum;
    QString noBukti;
    QString uraian;
    QDate date;
    Money amount;
    int tranche = 0;
};

struct BookedReceipt
{
    QString idKasUmum;
    QString date; // "yyyy-mm-dd"
    QString noBukti;
    QString uraian;
    Money amount;
    int tranche = 0; // from the text; 0 when it names none
};

// A tranche total (aktivasi_bku, id_periode below 5).
struct TrancheTotal
{
    int tranche = 0;
    QString firstDate;
    Money received;
};

struct ReceiptList
{
    QList<BookedReceipt> receipts;
    QList<TrancheTotal> tranches;
};

// The text of a receipt row: "Terima dana BOSP Tahap 1 2023", ..., ending in the budget year.
QString receiptText(int budgetYear, int idRefSumberDana, int bentukPendidikan, int tranche);
// The tranche of a receipt text by character position (24-25 after 2022, else 22-23); 0 when none.
int trancheOfUraian(const QString& uraian);
// The tranche of a receipt row as listed: by position, or the quarter its text names; 0 when none.
int trancheOfReceipt(const QString& uraian);
// The tranche index of an open month (1..12) for a budget that does not take its tranche from the server.
int trancheIndexOfMonth(int budgetYear, int idRefSumberDana, int month);
// The planned share of the budget amount for a tranche of fund source 1 (before the server's amount).
Money plannedShare(int budgetYear, int bentukPendidikan, int tranche, const Money& jumlah);
// The "Kelebihan Batas" question for the amount, or none when the amount is accepted at once.
std::optional<ReceiptMessage> checkAmount(const ReceiptAmounts& amounts, const Money& amount);

class FundReceipt
{
public:
    FundReceipt(Database& db, int budgetYear, QString updaterId, int bentukPendidikan);

    // For budget years from 2023 and fund source 1 the local salur table must have been refreshed from the
    // server before (and the command stopped when that failed).
    ReceiptPreparation prepare(const QString& idAnggaran);
    // Selects another entry of the tranche list and recomputes its amounts and the proposed amount.
    void selectTranche(ReceiptDialog& dialog, int index);
    ReceiptAmounts amountsOf(const ReceiptDialog& dialog, int tranche);
    // Books the receipt in one write transaction: the tranche total and the ledger row. Inside it reads the
    // months window's rule first and refuses (RefusedError, the window's texts) a frozen source, a budget without
    // an open month, or a date outside that month. Throws TolipError when the input lies outside what the dialog
    // allows or the last voucher number is not a number. Either way nothing is written.
    WrittenReceipt save(const ReceiptDialog& dialog, const ReceiptInput& input);
    ReceiptList list(const QString& idAnggaran);

    // The next voucher number of a receipt: "BBU01", "BBU02", ...
    QString nextVoucher();

private:
    Database& m_db;
    int m_year;
    QString m_updaterId;
    int m_bentuk;
};
