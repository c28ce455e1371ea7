/*
 * Builds a dialog with a budget combo filled from PrintDialogLists::dumaMonthBudgets and a month
 * combo filled from monthOptions, each starting on its first entry. OK accepts only when both
 * combos have a current item; otherwise it warns and keeps the dialog open. choice() pairs the
 * selected budget's stored data with the month's stored integer value.
 */
#include "gui/reports/TFormDialogPrintDUMAMonth.h"

#include "gui/cashbook/DialogButtons.h"
#include "gui/reports/PrintDialogWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormDialogPrintDUMAMonth::TFormDialogPrintDUMAMonth(Database& db, bool draft, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogPrintDUMAMonth"));
    setWindowTitle(QStringLiteral("Dialog Print "));
    auto* outer = new QVBoxLayout(this);
    lbPilihan = new QLabel(QStringLiteral("Pilihan Sumber Dana"), this);
    lbPilihan->setObjectName(QStringLiteral("lbPilihan"));
    QFont font = lbPilihan->font();
    font.setBold(true);
    lbPilihan->setFont(font);
    outer->addWidget(lbPilihan);

    cbSumberDana = new QComboBox(this);
    cbSumberDana->setObjectName(QStringLiteral("cbSumberDana"));
    cbSumberDana->setMinimumWidth(260);
    // The draft flag goes straight to the budget query. The combo keeps each budget's id as item
    // data for choice().
    fillBudgets(cbSumberDana, PrintDialogLists(db).dumaMonthBudgets(draft));
    if (cbSumberDana->count() > 0)
        cbSumberDana->setCurrentIndex(0);

    cbBulan = new QComboBox(this);
    cbBulan->setObjectName(QStringLiteral("cbBulan"));
    for (const PrintOption& m : PrintDialogLists::monthOptions())
        cbBulan->addItem(m.text, m.value);
    cbBulan->setCurrentIndex(0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sumber Dana"), cbSumberDana);
    form->addRow(QStringLiteral("Bulan"), cbBulan);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // An empty budget list leaves currentIndex at -1, and OK rejects that here instead of
        // accepting with an empty budget.
        if (cbSumberDana->currentIndex() < 0 || cbBulan->currentIndex() < 0) {
            warnEmptyPrintChoice();
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

DumaMonthPrintChoice TFormDialogPrintDUMAMonth::choice() const
{
    // The month value is the integer stored with the item, not its text.
    return {cbSumberDana->currentData().toString(), cbBulan->currentData().toInt()};
}
