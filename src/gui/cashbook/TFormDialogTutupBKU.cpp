/*
 * Builds the month-closing dialog for the bank interest and the tax or bank charges on it.
 * setLimits stores the ClosingLimits, copies the balance and caps into public fields, shows the
 * balance, caps both edits and clears both amounts. okClick rebuilds a ClosingLimits from those
 * public fields and lets MonthBook::checkClosing judge the entered interest and tax. Any refusal
 * is shown and the dialog stays open.
 */
#include "gui/cashbook/TFormDialogTutupBKU.h"

#include "gui/app/Prompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/DialogButtons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormDialogTutupBKU::TFormDialogTutupBKU(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogTutupBKU"));
    setWindowTitle(QStringLiteral("Tutup BKU"));
    auto* outer = new QVBoxLayout(this);
    edBunga = new CurrencyEdit(QStringLiteral("edBunga"), this);
    edPajak = new CurrencyEdit(QStringLiteral("edPajak"), this);
    lbSaldoBank = new QLabel(this);
    lbSaldoBank->setObjectName(QStringLiteral("lbSaldoBank"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Saldo Bank"), lbSaldoBank);
    form->addRow(QStringLiteral("Bunga Bank / Jasa Giro"), edBunga);
    form->addRow(QStringLiteral("Pajak Bunga / Administrasi Bank"), edPajak);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, &TFormDialogTutupBKU::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
    // Default limits until the caller supplies real ones, so the label and both caps start from a
    // defined state.
    setLimits(ClosingLimits{});
}

void TFormDialogTutupBKU::setLimits(const ClosingLimits& limits)
{
    m_limits = limits;
    saldoBank = limits.saldoBank;
    saldoBankSisa = limits.saldoBankSisa;
    batasBunga = limits.batasBunga;
    batasPajak = limits.batasPajak;
    // The remaining-limit fields are reset to zero on every call.
    batasBungaSisa = Money();
    batasPajakSisa = Money();
    lbSaldoBank->setText(CurrencyEdit::display(saldoBank));
    edBunga->setMaximum(batasBunga);
    edPajak->setMaximum(batasPajak);
    // With tax disabled the field still holds the zero written just below.
    edPajak->setEnabled(limits.taxEnabled);
    edBunga->setValue(Money());
    edPajak->setValue(Money());
}

Money TFormDialogTutupBKU::interest() const
{
    return edBunga->value();
}

Money TFormDialogTutupBKU::tax() const
{
    return edPajak->value();
}

void TFormDialogTutupBKU::setInterest(const Money& value)
{
    edBunga->typeValue(value);
}

void TFormDialogTutupBKU::setTax(const Money& value)
{
    edPajak->typeValue(value);
}

void TFormDialogTutupBKU::okClick()
{
    // Starts from the stored limits but takes the four public fields over them, so changes made to
    // those fields after setLimits are what checkClosing sees.
    ClosingLimits limits = m_limits;
    limits.saldoBank = saldoBank;
    limits.saldoBankSisa = saldoBankSisa;
    limits.batasBunga = batasBunga;
    limits.batasPajak = batasPajak;
    const MonthMessage refusal = MonthBook::checkClosing(limits, interest(), tax());
    if (!refusal.isEmpty()) {
        prompter().messageBox(MessageKind::Error, refusal.caption, refusal.text);
        return;
    }
    accept();
}
