#pragma once

#include "reports/PrintDialogLists.h"

#include <QDialog>
#include <QList>

class Database;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

// "Dialog Print": the budget of each fund source that the DUMA reports print. "Rincian DUMA" offers approved
// budgets only, "Rincian Kertas Kerja" every budget (withUnapproved). A fund source without a budget has no row.
class TFormDialogPrintDUMA : public QDialog
{
public:
    TFormDialogPrintDUMA(Database& db, bool withUnapproved, QWidget* parent = nullptr);

    // The chosen budget of each row, empty for a row without one.
    DumaPrintChoice choice() const;

    QLabel* lbPilihan;
    // In the rows' order: BOS Reguler, BOS Daerah, Lainnya, SiLPA BOS Reguler.
    QList<QLabel*> labels;
    QList<QComboBox*> combos;
    QComboBox* cbBOSReguler;
    QComboBox* cbBOSDaerah;
    QComboBox* cbLainnya;
    QComboBox* cbSiLPABOSReguler;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QFormLayout* m_form;
};
