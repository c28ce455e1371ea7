#pragma once

#include "budget/ItemEntry.h"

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

// "Input / Edit Rincian Kertas Kerja": one spending item with its activity, account, description, unit price,
// factor units and the factors of each month. The rules (totals, checks, pick-list queries) live in ItemEntry;
// the dialog writes nothing: after OK the plan window takes values() and writes them.
class TFormInputBelanja2021 : public QDialog
{
    Q_OBJECT

public:
    // db: the year file the pick lists and the sequence number are read from; bentukPendidikan: the login's
    // form of education.
    TFormInputBelanja2021(Database& db, unsigned bentukPendidikan, QWidget* parent = nullptr);
    ~TFormInputBelanja2021() override;

    // The caller's values: for a new item the budget fields (and with inputWithRef the activity and account of
    // the selected item); for an edit what ItemEntryService::loadItem gave. Fills every control.
    void setValues(const ItemEntryValues& values);
    // The values as the controls hold them now.
    ItemEntryValues values() const;

    // OK: the checks in their order; the first failure is shown through the prompter and keeps the dialog open.
    void accept() override;

    // Runs a pick list modally and returns its result; tests choose a row instead.
    using PickRunner = std::function<int(PickListWindow&)>;
    void setPickRunner(PickRunner runner);

    // The controls, for tests (month 1 .. 12, factor 1 .. 4).
    QWidget* monthPanel(int month) const;
    QCheckBox* monthCheck(int month) const;
    QLineEdit* factorEdit(int month, int factor) const;
    QLabel* monthTotalLabel(int month) const;
    QComboBox* unitCombo() const;
    QComboBox* factorUnitCombo(int factor) const;
    NumericEdit* priceEdit() const;
    QLineEdit* descriptionEdit() const;

protected:
    // Enter in an edit moves on to the next control instead of closing the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void fillControls();
    // The caller's values with what the controls hold now.
    ItemEntryValues collect() const;
    void refreshTotals();
    void applyLocks();
    void goodsChosen(const QString& unit, const Money& price);
    void gunakanSisaClicked(bool checked);
    void monthToggled(int month, bool checked);
    void followFailure(const ItemCheckFailure& failure);

    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
