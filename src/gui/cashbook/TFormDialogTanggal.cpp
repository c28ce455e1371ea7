/*
 * Builds the receipt dialog from a ReceiptDialog snapshot prepared by FundReceipt, which supplies
 * the date range, proposed date, tranche list and amounts. Changing the tranche combo asks
 * FundReceipt to update m_values for that tranche. showAmounts then copies the received text and
 * proposed amount back into the widgets. A locked snapshot disables the date, tranche and amount.
 * OK refuses an amount that is not above zero and asks a question when checkAmount returns one.
 * input() hands the tranche, date and amount to the caller.
 */
#include "gui/cashbook/TFormDialogTanggal.h"

#include "gui/app/Prompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/DialogButtons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormDialogTanggal::TFormDialogTanggal(FundReceipt& receipt, const ReceiptDialog& values, QWidget* parent)
    : QDialog(parent), m_receipt(receipt), m_values(values)
{
    setObjectName(QStringLiteral("FormDialogTanggal"));
    setWindowTitle(QStringLiteral("Tanggal Transaksi"));
    auto* outer = new QVBoxLayout(this);

    RzDateTimePicker1 = new QDateEdit(this);
    RzDateTimePicker1->setObjectName(QStringLiteral("RzDateTimePicker1"));
    RzDateTimePicker1->setCalendarPopup(true);
    RzDateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edJumlah = new CurrencyEdit(QStringLiteral("edJumlah"), this);
    cbTriwulan = new QComboBox(this);
    cbTriwulan->setObjectName(QStringLiteral("cbTriwulan"));
    lTahap = new QLabel(QStringLiteral("Triwulan"), this);
    lTahap->setObjectName(QStringLiteral("lTahap"));
    lSald = new QLabel(this);
    lSald->setObjectName(QStringLiteral("lSald"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tanggal Transaksi"), RzDateTimePicker1);
    form->addRow(lTahap, cbTriwulan);
    form->addRow(QStringLiteral("Sudah diterima"), lSald);
    form->addRow(QStringLiteral("Jumlah Transfer"), edJumlah);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    setMinimumWidth(420);

    // Public copies of values from the snapshot for code that reads the dialog's fields.
    selAnggaran = m_values.idAnggaran;
    idRefSumberDana = m_values.idRefSumberDana;
    aktifPeriode = m_values.openMonth;
    jumlahSalur = m_values.jumlahSalur;
    lTahap->setText(m_values.tahapLabel);
    RzDateTimePicker1->setDateRange(m_values.minDate, m_values.maxDate);
    RzDateTimePicker1->setDate(m_values.proposedDate);
    cbTriwulan->addItems(m_values.entries);
    // Set before currentIndexChanged is connected, so the initial selection does not call
    // selectTranche.
    cbTriwulan->setCurrentIndex(m_values.selectedIndex);
    showAmounts();
    // The server's tranche is booked as disbursed.
    for (QWidget* w :
         {static_cast<QWidget*>(RzDateTimePicker1), static_cast<QWidget*>(cbTriwulan), static_cast<QWidget*>(edJumlah)})
        w->setEnabled(!m_values.locked);

    connect(cbTriwulan, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        try {
            // m_values is handed to FundReceipt to update for the new tranche; an error is shown,
            // and the amounts are redrawn either way.
            m_receipt.selectTranche(m_values, index);
        } catch (const std::exception& e) {
            prompter().messageBox(MessageKind::Error, windowTitle(), QString::fromUtf8(e.what()));
        }
        showAmounts();
    });
    connect(btnOK, &QPushButton::clicked, this, &TFormDialogTanggal::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDialogTanggal::showAmounts()
{
    // dataSaldo mirrors the tranche's amounts, and the proposed amount replaces anything already
    // typed.
    dataSaldo = m_values.amounts;
    lSald->setText(m_values.receivedText());
    edJumlah->setValue(m_values.proposedAmount);
}

ReceiptInput TFormDialogTanggal::input() const
{
    // The tranche is taken from m_values rather than from the combo text, so it is the one
    // FundReceipt selected.
    return ReceiptInput{m_values.tranche(), RzDateTimePicker1->date(), edJumlah->value()};
}

void TFormDialogTanggal::selectTranche(int index)
{
    cbTriwulan->setCurrentIndex(index);
}

void TFormDialogTanggal::setDate(const QDate& date)
{
    RzDateTimePicker1->setDate(date);
}

void TFormDialogTanggal::setAmount(const Money& amount)
{
    // typeValue feeds the amount in the way typing does, instead of setting it directly.
    edJumlah->typeValue(amount);
}

void TFormDialogTanggal::okClick()
{
    const Money amount = edJumlah->value();
    // Money() is zero, so a zero or negative amount is refused and the dialog stays open.
    if (amount <= Money()) {
        prompter().messageBox(MessageKind::Error, windowTitle(), QStringLiteral("Jumlah Transfer belum diisi"));
        return;
    }
    // checkAmount returns a question only when the amount needs confirmation; answering No leaves
    // the dialog open, otherwise it is accepted.
    if (const std::optional<ReceiptMessage> question = checkAmount(m_values.amounts, amount))
        if (!prompter().question(question->caption, question->text, MessageKind::Warning))
            return;
    accept();
}
