#pragma once

#include "budget/QuarterItemEntry.h"

#include <QDialog>

#include <functional>
#include <memory>

class Database;
class PickListWindow;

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

private:
    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
