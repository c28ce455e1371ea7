#pragma once

#include "budget/QuarterItemEntry.h"

#include <QDialog>

#include <functional>
#include <memory>

class Database;
class NumericEdit;
class PickListWindow;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;

// "Input / Edit Rincian Kertas Kerja" of budget years up to 2020: one spending item by quarter, each quarter
// with its own unit price, factor units and factors. The rules live in QuarterItemEntry; the dialog writes
// nothing: after OK the plan window takes values() and writes them.
class TFormInputBelanja : public QDialog
{
    Q_OBJECT

public:
    TFormInputBelanja(Database& db, unsigned bentukPendidikan, QWidget* parent = nullptr);
    ~TFormInputBelanja() override;

    // The caller's values: for a new item the budget fields and the budget room (and with inputWithRef the
    // activity and account of the selected item); for an edit what QuarterItemEntryService::loadItem gave.
    void setValues(const QuarterItemValues& values);
    QuarterItemValues values() const;

    // OK: the checks in their order; the first failure is shown through the prompter and keeps the dialog open.
    void accept() override;

    using PickRunner = std::function<int(PickListWindow&)>;
    void setPickRunner(PickRunner runner);

    // The controls, for tests (quarter 1 .. 4, factor 1 .. 4).
    QWidget* quarterPanel(int quarter) const;
    QCheckBox* quarterCheck(int quarter) const;
    NumericEdit* priceEdit(int quarter) const;
    QComboBox* factorUnitCombo(int quarter, int factor) const;
    QLineEdit* factorEdit(int quarter, int factor) const;
    QLabel* quarterTotalLabel(int quarter) const;
    QComboBox* unitCombo() const;
    QLineEdit* descriptionEdit() const;

protected:
    // Enter in an edit moves on to the next control instead of closing the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void fillControls();
    // The caller's values with what the controls hold now.
    QuarterItemValues collect() const;
    void refreshTotals();
    void applyLocks();
    void goodsChosen(const QString& unit, const Money& price);
    void gunakanSisaClicked(bool checked);
    void quarterToggled(int quarter, bool checked);
    void followFailure(const ItemCheckFailure& failure);

    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
