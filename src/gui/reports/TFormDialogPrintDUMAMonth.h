#pragma once

#include "reports/PrintDialogLists.h"

#include <QDialog>

class Database;
class QComboBox;
class QLabel;
class QPushButton;

// "Dialog Print ": one budget and one month of a DUMA month report. With draft every live budget is offered,
// without it only submitted ones.
class TFormDialogPrintDUMAMonth : public QDialog
{
public:
    TFormDialogPrintDUMAMonth(Database& db, bool draft, QWidget* parent = nullptr);

    // Once OK accepted the dialog.
    DumaMonthPrintChoice choice() const;

    QLabel* lbPilihan;
    QComboBox* cbSumberDana;
    QComboBox* cbBulan;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
