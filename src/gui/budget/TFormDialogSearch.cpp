/*
 * Asks for the text to look for: a fixed-size dialog with one line edit, where OK accepts and
 * Cancel rejects. The caller reads RzEdit1 after an accepted result.
 */
#include "gui/budget/TFormDialogSearch.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormDialogSearch::TFormDialogSearch(QWidget* parent) : QDialog(parent), RzEdit1(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FormDialogSearch"));
    setWindowTitle(QStringLiteral("FormDialogSearch"));
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit1->setFixedWidth(315);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzEdit1);
    layout->addWidget(buttons);
    // The dialog keeps the layout's size hint, so the 315-pixel edit sets its width and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    RzEdit1->setFocus();
}
