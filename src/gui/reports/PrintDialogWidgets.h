#pragma once

#include "reports/PrintDialogLists.h"

#include <QList>
#include <QString>

class PrintMonthModel;
class QComboBox;
class QWidget;

// Pieces shared by the report print dialogs.

// A drop-down whose list shows the periods with the columns "Periode" and "Status Report".
QComboBox* makePeriodLookup(QWidget* parent, PrintMonthModel* model);
// Fills a budget drop-down (text: display name, data: id_anggaran), keeping no selection.
void fillBudgets(QComboBox* combo, const QList<PrintBudget>& budgets);
// "Pilihan Kosong": OK was pressed before a budget and a period were chosen.
void warnEmptyPrintChoice();
