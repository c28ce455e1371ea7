/*
 * Builds the budget-line chooser: an expanded tree of activities and their plan lines over
 * SpendingLineTreeModel, with OK and Cancel below. A double click, the OK button and choose() all
 * end in chooseIndex. It either copies the line into m_chosen and accepts, or shows a warning and
 * leaves the dialog open.
 */
#include "gui/cashbook/TFormInputSPJPopup1.h"

#include "gui/app/Prompter.h"
#include "gui/cashbook/DialogButtons.h"
#include "gui/cashbook/TFormInputSPJModels.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TFormInputSPJPopup1::TFormInputSPJPopup1(QList<SpendingActivity> activities, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInputSPJPopup1"));
    setWindowTitle(QStringLiteral("Pilih Kegiatan"));
    auto* outer = new QVBoxLayout(this);
    model = new SpendingLineTreeModel(std::move(activities), this);
    tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setModel(model);
    tree->setUniformRowHeights(true);
    tree->expandAll();
    // The texts take the room; the amounts keep the width of their numbers.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    outer->addWidget(tree);
    const DialogButtons buttons = addDialogButtons(this, outer, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    resize(820, 420);

    // Rows the model maps to no line, such as activity headings, ignore a double click without a
    // warning; a line row still has to pass chooseIndex.
    connect(tree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (model->line(index))
            chooseIndex(index);
    });
    connect(btnOK, &QPushButton::clicked, this, &TFormInputSPJPopup1::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormInputSPJPopup1::choose(const QString& idRapbsPeriode)
{
    // The row is made current before the check, so the tree shows it even when the choice is
    // refused.
    const QModelIndex index = model->indexOf(idRapbsPeriode);
    tree->setCurrentIndex(index);
    return chooseIndex(index);
}

void TFormInputSPJPopup1::okClick()
{
    // Asks about column 0 of the current row, whichever column was clicked; with no current row
    // the index is invalid and gets the warning.
    chooseIndex(tree->currentIndex().siblingAtColumn(0));
}

bool TFormInputSPJPopup1::chooseIndex(const QModelIndex& index)
{
    const SpendingLine* line = model->line(index);
    // A missing line and a used-up line get the same warning, and m_chosen keeps whatever it held
    // before.
    if (!line || !line->choosable()) {
        prompter().messageBox(MessageKind::Warning, windowTitle(),
                              QStringLiteral("Rincian Object Kegiatan sudah digunakan !!!"));
        return false;
    }
    // Copied by value before accept(), so chosen() holds it once exec() returns.
    m_chosen = *line;
    accept();
    return true;
}
