#pragma once

#include <QDialog>

class PenjabBudgetModel;
class PersonsInCharge;
class QPushButton;
class QTableView;
class TDM;

// Assigns a period of persons in charge to each shift and revision. A row's choice is written when another
// row is chosen or on "OK"; closing the dialog otherwise drops the choice not yet written.
class TFormDialogPenjab : public QDialog
{
    Q_OBJECT

public:
    TFormDialogPenjab(PersonsInCharge& service, TDM& dm, QWidget* parent = nullptr);

    PenjabBudgetModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    void btnOKClick();

private:
    void post(int row);

    PersonsInCharge& m_service;
    TDM& m_dm;
    PenjabBudgetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
};
