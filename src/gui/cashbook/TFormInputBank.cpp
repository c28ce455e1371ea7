/*
 * Builds the bank-transfer dialog from a TransferDialog snapshot that the dialog owns and
 * BankTransfer keeps up to date. Choosing a kind or a date hands m_values to BankTransfer and
 * shows each message it returns. showValues then redraws the kind, date, voucher number and amount
 * limit from the updated snapshot. The combo, date and OK handlers run inside dialogGuard. OK
 * refuses an amount that BankTransfer::checkAmount rejects, asks for confirmation and accepts on
 * Yes. input() returns the kind, date, amount and trimmed voucher number.
 */
#include "gui/cashbook/TFormInputBank.h"

#include "gui/app/Prompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/DialogButtons.h"
#include "gui/cashbook/DialogGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormInputBank::TFormInputBank(BankTransfer& transfer, const TransferDialog& values, QWidget* parent)
    : QDialog(parent), m_transfer(transfer), m_values(values)
{
    setObjectName(QStringLiteral("FormInputBank"));
    setWindowTitle(QStringLiteral("Input Bank"));
    auto* outer = new QVBoxLayout(this);

    RzComboBox1 = new QComboBox(this);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    // Item order must follow TransferKind, since indexes are cast to it in both directions.
    RzComboBox1->addItems(m_values.entries);
    CurrencyEdit1 = new CurrencyEdit(QStringLiteral("CurrencyEdit1"), this);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setMaxLength(30);
    edDate = new QDateEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    edDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edDate->setDateRange(m_values.minDate, m_values.maxDate);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Jenis Penarikan"), RzComboBox1);
    form->addRow(QStringLiteral("Jumlah "), CurrencyEdit1);
    form->addRow(QStringLiteral("No Bukti"), RzEdit1);
    form->addRow(QStringLiteral("Tanggal Transaksi"), edDate);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    setMinimumWidth(400);
    // Runs before the handlers below are connected, so the initial state does not call into
    // BankTransfer.
    showValues();

    connect(RzComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            dialogGuard(windowTitle(), [&] { chooseKind(index); });
    });
    connect(edDate, &QDateEdit::dateChanged, this,
            [this](const QDate& d) { dialogGuard(windowTitle(), [&] { setDate(d); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { dialogGuard(windowTitle(), [this] { okClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each message gets its own box, in the order BankTransfer returned them.
void TFormInputBank::show(const QList<TransferMessage>& messages)
{
    for (const TransferMessage& m : messages)
        prompter().messageBox(MessageKind::Information, m.caption, m.text);
}

void TFormInputBank::showValues()
{
    // Blocked so redrawing the kind and date does not call chooseKind or setDate again, which
    // would loop back here.
    const QSignalBlocker b1(RzComboBox1);
    const QSignalBlocker b2(edDate);
    RzComboBox1->setCurrentIndex(static_cast<int>(m_values.kind));
    edDate->setDate(m_values.date);
    RzEdit1->setText(m_values.noBukti);
    CurrencyEdit1->setLimit(m_values.maxSaldoDB);
    CurrencyEdit1->setEnabled(m_values.amountEnabled);
    // A disabled amount is cleared; an enabled one above the new maximum is cut down, so 500
    // against a maximum of 300 becomes 300.
    if (!m_values.amountEnabled)
        CurrencyEdit1->setValue(Money());
    else if (CurrencyEdit1->value() > m_values.maxSaldoDB)
        CurrencyEdit1->setValue(m_values.maxSaldoDB);
}

void TFormInputBank::chooseKind(int index)
{
    try {
        // An error is shown, but the redraw below still runs, so the widgets follow whatever
        // m_values now holds.
        show(m_transfer.choose(m_values, static_cast<TransferKind>(index)));
    } catch (const std::exception& e) {
        prompter().messageBox(MessageKind::Error, windowTitle(), QString::fromUtf8(e.what()));
    }
    showValues();
}

void TFormInputBank::setDate(const QDate& date)
{
    try {
        show(m_transfer.changeDate(m_values, date));
    } catch (const std::exception& e) {
        prompter().messageBox(MessageKind::Error, windowTitle(), QString::fromUtf8(e.what()));
    }
    showValues();
}

void TFormInputBank::setAmount(const Money& amount)
{
    CurrencyEdit1->typeValue(amount);
}

TransferInput TFormInputBank::input() const
{
    TransferInput in;
    in.kind = m_values.kind;
    // Kind and date come from m_values, the values BankTransfer last accepted, not from the
    // widgets.
    in.date = m_values.date;
    in.amount = CurrencyEdit1->value();
    // Surrounding spaces are dropped from the voucher number.
    in.noBukti = RzEdit1->text().trimmed();
    return in;
}

void TFormInputBank::okClick()
{
    // The refusal is shown as information and the dialog stays open.
    if (const std::optional<TransferMessage> refusal = BankTransfer::checkAmount(CurrencyEdit1->value())) {
        prompter().messageBox(MessageKind::Information, refusal->caption, refusal->text);
        return;
    }
    // The confirmation text comes from BankTransfer; answering No leaves the dialog open.
    const TransferMessage q = BankTransfer::confirmation();
    if (prompter().question(q.caption, q.text, MessageKind::Warning))
        accept();
}
