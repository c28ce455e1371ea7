#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// A budget check box of the cash-book print dialog: its fund-source tag and, when an approved budget of that
// source exists, the budget it stands for.
struct PrintBudgetBox
{
    QString caption; // "BOS" already replaced by the year's fund label
    int tag = 0;
    bool enabled = false;
    QString idAnggaran;
};

// A month the print dialog offers: "Draft" while any chosen budget still has it open, else "Final".
struct PrintMonth
{
    int idPeriode = 0;
    QString periode;
    QString status;
    QString firstDay; // "yyyy-mm-dd"
    QString lastDay;
};

// The six boxes in the dialog's order; fund source 12 counts as 11 and 35 as 34.
QList<PrintBudgetBox> printBudgetBoxes(Database& db, int budgetYear);

// The months of the budgets up to the smallest of their last activated months. Without draft only the months
// closed in every budget (a SiLPA budget closes in its _sisa column). At most six budgets count.
QList<PrintMonth> printMonths(Database& db, int budgetYear, const QStringList& idAnggaran, bool draft);

// "Jenis Report": the four cash-book reports.
QStringList printReportKinds();

// The state of the print dialog (TFormDialogBKU) without its widgets: which boxes are checked, "Draft", and what
// that enables.
class BkuPrintChoice
{
public:
    BkuPrintChoice(Database& db, int budgetYear);

    const QList<PrintBudgetBox>& boxes() const { return m_boxes; }
    // A disabled box or an unknown tag stays unchecked.
    void setChecked(int tag, bool checked);
    bool isChecked(int tag) const;
    void setDraft(bool draft) { m_draft = draft; }
    bool draft() const { return m_draft; }

    // The budgets of the checked boxes, in the boxes' order.
    QStringList checkedBudgets() const;
    // "Bulan" may be chosen only while a box is checked.
    bool monthSelectorEnabled() const { return !checkedBudgets().isEmpty(); }
    QList<PrintMonth> months() const;

private:
    Database& m_db;
    int m_year;
    QList<PrintBudgetBox> m_boxes;
    QList<int> m_checked;
    bool m_draft = false;
};
