#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

class Database;

// The four amounts a month opens with: the regular and the SiLPA money, each in the bank and in cash.
struct OpeningAmounts
{
    Money bank;
    Money tunai;
    Money bankSisa;
    Money tunaiSisa;
};

// What activating a month needs before it can be written.
struct ActivationPlan
{
    int idPeriode = 0;
    QDate start; // first and last day of the month
    QDate end;
    // January of a SiLPA budget, or of fund source 1 from 2023: the opening dialog asks how the SiLPA total
    // splits between bank and cash (it proposes bank = total, cash = 0).
    bool needsDialog = false;
    // Fund source 1 from 2023: the server's transfer data must be fetched before the dialog's total is read.
    bool needsServerData = false;
    Money dialogTotal;
    OpeningAmounts amounts; // the amounts to write when no dialog is needed
    QString question;       // "Apakah anda yakin bulan ... akan diaktifkan?"
    QString title;          // "Aktivasi Bulan" for January, "Aktvasi Bulan" for the other months
};

// The closing dialog's values: the month's bank balance and the limits of interest and tax.
struct ClosingLimits
{
    Money saldoBank;
    Money saldoBankSisa;
    Money batasBunga; // 0: no limit
    Money batasPajak; // 0: no limit, and the tax edit is disabled
    bool taxEnabled = false;
};

// A refusal or note as the window shows it.
struct MonthMessage
{
    QString caption;
    QString text;
    bool isEmpty() const { return text.isEmpty(); }
};

// The month's closing as written: its interest rows and closing balances.
struct ClosedMonth
{
    int idPeriode = 0;
    QDate start;
    QDate end;
    QString interestRowId;
    QString taxRowId;
    Money closingBank;
    Money closingTunai;
};

// Activation and closing of a budget's cash-book months on the open year file. Each write is one
// WriteTransaction that reads the months window's rule (MonthActivation) first and refuses (RefusedError, with
// the window's text) what the window does not offer; the month send and the questions are the caller's.
class MonthBook
{
public:
    MonthBook(Database& db, int budgetYear, QString updaterId);

    static QDate firstDay(int budgetYear, int idPeriode);
    static QDate lastDay(int budgetYear, int idPeriode);

    // The opening amounts of month idPeriode (81..92) of the budget, or that the dialog is needed. Refuses
    // (RefusedError) when the window does not offer the month for activation.
    ActivationPlan planActivation(const QString& idAnggaran, int idPeriode);
    // The dialog's total for fund source 1 from 2023, once the server's data is in the salur table: the net
    // SiLPA amount, 0 when there is none.
    Money silpaTransferTotal();
    // The two amounts of the opening dialog become the SiLPA amounts; bank and cash open at 0.
    static OpeningAmounts dialogAmounts(const Money& bankSisa, const Money& tunaiSisa);

    // Writes the month row and its four opening rows (also when 0). Refuses (RefusedError, "Bulan ... tidak
    // dapat diaktifkan sekarang", or the frozen source's text) unless the window offers the month for activation:
    // the previous month closed, the month within the budget's months.
    void activate(const QString& idAnggaran, int idPeriode, const OpeningAmounts& amounts);

    // December 2022 while the SiLPA 2022 budget's December is not closed: "Tutup BKU SiLPA 2022 belum selesai...".
    MonthMessage silpa2022Note(int idPeriode);
    // Refuses (RefusedError) unless the month is the budget's open month, as its button shows it.
    ClosingLimits closingLimits(const QString& idAnggaran, int idPeriode);
    // The closing dialog's OK checks, in order; empty when the amounts are accepted: no interest on an empty
    // bank, no tax above the bank balance, no tax above the interest.
    static MonthMessage checkClosing(const ClosingLimits& limits, const Money& interest, const Money& tax);
    // Writes the interest and tax rows (also when 0) and the closing balances. Inside its WriteTransaction it
    // reads the rule and the limits again and refuses (RefusedError) a month that is not open or amounts that
    // checkClosing refuses; then nothing is written.
    ClosedMonth close(const QString& idAnggaran, int idPeriode, const Money& interest, const Money& tax);

    // The undo of a closing whose send failed and was not to be kept: restores rows another writer parked at
    // soft_delete 2, removes the month's interest rows, and reopens the month (everything later goes). Each
    // statement runs on its own; the failures' texts come back.
    QStringList undoClosing(const QString& idAnggaran, int idPeriode);

    // The last month of the budget the server took ("bku_terkirim_" + budget id); 0 when none. A month
    // reopened or deleted lowers it, so that only months sent as they stand count as sent.
    static int sentThrough(Database& db, const QString& idAnggaran);
    static void markSent(Database& db, const QString& idAnggaran, int idPeriode);
    static void forgetSentFrom(Database& db, const QString& idAnggaran, int idPeriode);

    int budgetYear() const { return m_year; }

private:
    struct Budget
    {
        int source = 0;
        Money jumlah;
    };
    Budget budget(const QString& idAnggaran);

    Database& m_db;
    int m_year;
    QString m_updaterId;
};
