#pragma once

#include "reports/PrintDialogLists.h"

#include <QDialog>

#include <optional>

class Database;
class PrintMonthModel;
class QCheckBox;
class QComboBox;
class QPushButton;

// "Print " + the report's name: a budget and a period of the cash-book reports (see BkuReportCode). The SPTJM
// (14) prints half-years; the realisation (15) half-years of all the regular, affirmation, performance and
// SiLPA budgets together, so its budget list is not used.
class TFormDialogPrintBKU : public QDialog
{
public:
    TFormDialogPrintBKU(Database& db, int reportCode, const QString& reportName, QWidget* parent = nullptr);
    ~TFormDialogPrintBKU() override;

    // Once OK accepted the dialog; code 15 leaves idAnggaran empty.
    PeriodPrintChoice choice() const;
    std::optional<PrintPeriod> chosenPeriod() const;
    const PrintMonthModel& periodModel() const { return *m_model; }

    QComboBox* cbAnggaran;
    QComboBox* cbPeriode;
    QCheckBox* cbDraft;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void reloadPeriods();

    PrintDialogLists m_lists;
    int m_code;
    PrintMonthModel* m_model;
};
