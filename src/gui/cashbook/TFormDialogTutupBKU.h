#pragma once

#include "cashbook/MonthBook.h"
#include "core/Money.h"

#include <QDialog>

class CurrencyEdit;
class QLabel;
class QPushButton;

// "Tutup BKU": the month's bank interest and its tax or bank charges. OK checks them against the month's bank
// balance; a refusal is shown through the prompter and the dialog stays open.
class TFormDialogTutupBKU : public QDialog
{
public:
    explicit TFormDialogTutupBKU(QWidget* parent = nullptr);

    void setLimits(const ClosingLimits& limits);
    const ClosingLimits& limits() const { return m_limits; }
    Money interest() const;
    Money tax() const;
    // As typing does: capped at the limits.
    void setInterest(const Money& value);
    void setTax(const Money& value);

    // The OK button's checks; accepts when they pass.
    void okClick();

    CurrencyEdit* edBunga;
    CurrencyEdit* edPajak;
    QLabel* lbSaldoBank;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The fields the checks read.
    Money saldoBank;
    Money saldoBankSisa;
    Money batasBunga;
    Money batasPajak;
    Money batasPajakSisa;
    Money batasBungaSisa;

private:
    ClosingLimits m_limits;
};
