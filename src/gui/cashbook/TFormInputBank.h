#pragma once

#include "cashbook/BankTransfer.h"

#include <QDialog>

class CurrencyEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// "Input Bank": a cash withdrawal from the bank or a deposit of cash into it. The choices, the voucher number
// and the maximum of each day come from BankTransfer; the ledger window books what the dialog confirms.
class TFormInputBank : public QDialog
{
public:
    TFormInputBank(BankTransfer& transfer, const TransferDialog& values, QWidget* parent = nullptr);

    const TransferDialog& values() const { return m_values; }
    TransferInput input() const;

    // As the user does it.
    void chooseKind(int index);
    void setDate(const QDate& date);
    void setAmount(const Money& amount);
    // OK: the Rp. 0 refusal, else the warning question; accepts on Yes.
    void okClick();

    QComboBox* RzComboBox1;
    CurrencyEdit* CurrencyEdit1;
    QLineEdit* RzEdit1;
    QDateEdit* edDate;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void show(const QList<TransferMessage>& messages);
    void showValues();

    BankTransfer& m_transfer;
    TransferDialog m_values;
};
