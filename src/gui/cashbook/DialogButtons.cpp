/*
 * Adds a right-aligned OK/"Batal" row to a dialog's box layout; the buttons are parented to the
 * dialog but no signal is connected here, so the caller wires their clicks.
 */
#include "gui/cashbook/DialogButtons.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

DialogButtons addDialogButtons(QWidget* dialog, QBoxLayout* outer, bool okIsDefault)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    DialogButtons b;
    b.ok = new QPushButton(QStringLiteral("OK"), dialog);
    b.ok->setObjectName(QStringLiteral("btnOK"));
    b.ok->setDefault(okIsDefault);
    b.cancel = new QPushButton(QStringLiteral("Batal"), dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    outer->addLayout(row);
    return b;
}
