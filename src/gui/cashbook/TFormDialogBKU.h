#pragma once

#include "cashbook/BkuPrintChoice.h"

#include <QDialog>
#include <QList>

#include <optional>

class Database;
class PrintMonthModel;
class QCheckBox;
class QComboBox;
class QPushButton;

// "Dialog Print BKU": which budgets, which month and which cash-book report to print. The caller reads the
// choice back after "Print"; the dialog prints nothing itself.
class TFormDialogBKU : public QDialog
{
public:
    TFormDialogBKU(Database& db, int budgetYear, QWidget* parent = nullptr);
    ~TFormDialogBKU() override;

    // The choice, once "Print" accepted the dialog.
    QStringList chosenBudgets() const { return m_choice.checkedBudgets(); }
    std::optional<PrintMonth> chosenMonth() const;
    int chosenReport() const; // index into printReportKinds()
    QString chosenReportName() const;

    // As the user does it.
    void setBoxChecked(int tag, bool checked);
    void setDraft(bool draft);
    void chooseMonth(int idPeriode);
    void chooseReport(int index);

    QCheckBox* box(int tag) const;
    const PrintMonthModel& monthModel() const { return *m_model; }

    QCheckBox* cbDraft;
    QComboBox* cbBulan;
    QComboBox* cbJenis;
    QPushButton* btnPrint;
    QPushButton* btnCancel;

private:
    void refreshMonths();
    void updatePrint();

    BkuPrintChoice m_choice;
    QList<QCheckBox*> m_boxes;
    PrintMonthModel* m_model;
};
