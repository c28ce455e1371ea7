#pragma once

#include "cashbook/MonthDeletion.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "Dialog Hapus BKU": the months to delete and the reason, for a request to the district office. Only months up
// to the last activated one can be chosen, and always as a run that ends there (DeletionMonthChoice).
class TFormDialogHapusBKU : public QDialog
{
public:
    explicit TFormDialogHapusBKU(int lastActivated, QWidget* parent = nullptr);

    QList<int> months() const { return m_choice.chosen(); }
    QString reason() const;
    QCheckBox* monthBox(int idPeriode) const;
    // As the user does it: a month's box, the reason, OK.
    void toggle(int idPeriode, bool checked);
    void setReason(const QString& text);
    // Refuses without a month or a reason, through the prompter; the dialog stays open.
    void okClick();

    QPlainTextEdit* mAlasan;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void showChoice();

    DeletionMonthChoice m_choice;
    std::array<QCheckBox*, 12> m_boxes{};
};
