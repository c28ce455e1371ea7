/*
 * Small builders shared by the print dialogs: a period drop-down backed by a PrintMonthModel and
 * shown as a table-like tree view, a budget filler, and the empty-choice warning.
 */
#include "gui/reports/PrintDialogWidgets.h"

#include "gui/app/Prompter.h"
#include "gui/cashbook/PrintMonthModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>

QComboBox* makePeriodLookup(QWidget* parent, PrintMonthModel* model)
{
    auto* combo = new QComboBox(parent);
    // The combo parents the tree view, which shows the model's columns side by side in the popup.
    auto* view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(true);
    combo->setView(view);
    combo->setModel(model);
    combo->setMinimumWidth(240);
    return combo;
}

void fillBudgets(QComboBox* combo, const QList<PrintBudget>& budgets)
{
    // Clearing first means a refill never duplicates items; each budget id rides in the item data
    // for currentData().
    combo->clear();
    for (const PrintBudget& b : budgets)
        combo->addItem(b.nama, b.idAnggaran);
}

void warnEmptyPrintChoice()
{
    prompter().dialogApp(tdWarning, QStringLiteral("Pilihan Kosong"),
                         QStringLiteral("Anggaran atau Periode belum dipilih"), QStringLiteral("OK"));
}
