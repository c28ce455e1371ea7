#pragma once

#include "cashbook/FundReceipt.h"
#include "core/Money.h"

#include <QDialog>

class CurrencyEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

// "Tanggal Transaksi": one transfer received into the open month. The tranche list, the date range and the
// proposed amount come from FundReceipt; choosing another tranche recomputes what is planned and received. A
// tranche the server disbursed keeps its tranche, date and amount.
class TFormDialogTanggal : public QDialog
{
public:
    TFormDialogTanggal(FundReceipt& receipt, const ReceiptDialog& values, QWidget* parent = nullptr);

    const ReceiptDialog& values() const { return m_values; }
    // What the user confirmed: tranche, date and amount.
    ReceiptInput input() const;
    // As the user does it.
    void selectTranche(int index);
    void setDate(const QDate& date);
    void setAmount(const Money& amount);
    // The OK button: the "Kelebihan Batas" question when the amount is above what is left; accepts on Yes.
    void okClick();

    QDateEdit* RzDateTimePicker1;
    CurrencyEdit* edJumlah;
    QComboBox* cbTriwulan;
    QLabel* lTahap;
    QLabel* lSald;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    QString selAnggaran;
    int idRefSumberDana = 0;
    int aktifPeriode = 0;
    ReceiptAmounts dataSaldo; // received and planned of the chosen tranche
    Money jumlahSalur;

private:
    void showAmounts();

    FundReceipt& m_receipt;
    ReceiptDialog m_values;
};
