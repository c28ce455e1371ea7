#pragma once

#include "reports/PrintDialogLists.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class Database;
class PrintMonthModel;
class QCheckBox;
class QComboBox;
class QPushButton;
class QStandardItemModel;

// A budget, a kind of period and a period of the realisation reports and the SPTJM. The caller sets the caption
// ("Print Realisasi Anggaran", "Print Laporan Realisasi", "Print SPTJM") and keeps the kinds the report knows.
class TFormDialogPrintRealisasi : public QDialog
{
public:
    TFormDialogPrintRealisasi(Database& db, const QString& caption, QWidget* parent = nullptr);
    ~TFormDialogPrintRealisasi() override;

    // Keeps only the named kinds of period ("Semester", "Tahap", "Triwulan", "Bulan"), each with its own value,
    // and selects the first one left.
    void keepKinds(const QStringList& kinds);
    // The chosen kind (see PeriodKind); a half-year when none is chosen.
    int periodKind() const;

    // Once OK accepted the dialog; status is the period's status_print.
    PeriodPrintChoice choice() const;
    std::optional<PrintPeriod> chosenPeriod() const;
    const PrintMonthModel& periodModel() const { return *m_periods; }

    QComboBox* cbAnggaran;
    QComboBox* cbJenisPeriode;
    QComboBox* cbPeriode;
    QCheckBox* cbDraft;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void reloadPeriods();
    QString chosenBudget() const;

    PrintDialogLists m_lists;
    QStandardItemModel* m_budgets;
    PrintMonthModel* m_periods;
};
