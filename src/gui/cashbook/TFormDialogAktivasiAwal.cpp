/*
 * Builds the dialog that splits an opening balance into a bank part and a cash part, shown under a
 * read-only total. The caller must call setTotal first: it stores the total, caps both editable
 * fields at it and puts all of it in the bank. Editing either part rewrites the other as the total
 * minus the edited value, so the two parts keep adding up to the total. total, bank and tunai read
 * the three fields back once the dialog closes.
 */
#include "gui/cashbook/TFormDialogAktivasiAwal.h"

#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/DialogButtons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormDialogAktivasiAwal::TFormDialogAktivasiAwal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogAktivasiAwal"));
    setWindowTitle(QStringLiteral("Aktivasi BKU Awal"));
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Sisa Saldo Tahun Sebelumnya (SiLPA)"), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    heading->setFont(font);
    outer->addWidget(heading);

    edTotal = new CurrencyEdit(QStringLiteral("edTotal"), this);
    // The total is never typed; only setTotal fills it.
    edTotal->setReadOnly(true);
    edBank = new CurrencyEdit(QStringLiteral("edBank"), this);
    edTunai = new CurrencyEdit(QStringLiteral("edTunai"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Total SiLPA"), edTotal);
    form->addRow(QStringLiteral("SiLPA Bank"), edBank);
    form->addRow(QStringLiteral("SiLPA Tunai"), edTunai);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Each edit writes the remainder into the other field: with a total of 1,000 and 300 typed
    // into edBank, edTunai becomes 700, and typing 250 into edTunai then sets edBank to 750.
    connect(edBank, &CurrencyEdit::valueEdited, this, [this](const Money& bank) { edTunai->setValue(total() - bank); });
    connect(edTunai, &CurrencyEdit::valueEdited, this,
            [this](const Money& tunai) { edBank->setValue(total() - tunai); });
    setMinimumWidth(380);
}

void TFormDialogAktivasiAwal::setTotal(const Money& total)
{
    edTotal->setValue(total);
    // Both parts are capped at the total itself, which is the same value the handlers subtract
    // from.
    edBank->setLimit(total);
    edTunai->setLimit(total);
    edBank->setValue(total);
    edTunai->setValue(Money());
}

// Reads the field, so it returns whatever setTotal last stored there.
Money TFormDialogAktivasiAwal::total() const
{
    return edTotal->value();
}

Money TFormDialogAktivasiAwal::bank() const
{
    return edBank->value();
}

Money TFormDialogAktivasiAwal::tunai() const
{
    return edTunai->value();
}
