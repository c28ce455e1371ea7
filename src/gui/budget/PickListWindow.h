#pragma once

#include "budget/ItemEntry.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// A borderless list that opens under an edit of the item dialog: a filter line that narrows the rows while typing
// (every column, any case), the rows, OK and Cancel. Double click or Enter chooses the current row.
class PickListWindow : public QDialog
{
    Q_OBJECT

public:
    struct Column
    {
        QString title; // a "|" splits the title over two lines
        int width = 100;
        bool amount = false; // right-aligned, grouped thousands
    };

    PickListWindow(const QString& objectName, const QList<Column>& columns, QWidget* parent = nullptr);

    // One text per column; amounts as Money::toDisplay gives them.
    void addRow(const QStringList& texts);
    void setColumnHidden(int column, bool hidden);
    // left = the edit's left - 5, top = its bottom, kept on the edit's screen.
    void placeUnder(const QWidget* edit);

    // The row of the source list under the cursor, -1 when none.
    int chosenRow() const;
    // Makes the source row the current one (when the filter lets it through).
    bool selectSourceRow(int row);
    int visibleRowCount() const;

    QLineEdit* filterEdit() const { return m_filter; }
    QTableView* table() const { return m_table; }

    // Closes with OK only when a row is current.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterChanged(const QString& text);

    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QLineEdit* m_filter;
    QTableView* m_table;
    QList<Column> m_columns;
};

// The activities: code, program, sub program and activity (before 2020 standard, BOS component and sub component).
class TFormInputBelanjaPopup1 : public PickListWindow
{
    Q_OBJECT

public:
    TFormInputBelanjaPopup1(const QList<ActivityChoice>& rows, int budgetYear, QWidget* parent = nullptr);
};

// The accounts; from 2021 without the balance-sheet column.
class TFormInputBelanjaPopup2 : public PickListWindow
{
    Q_OBJECT

public:
    TFormInputBelanjaPopup2(const QList<AccountChoice>& rows, int budgetYear, QWidget* parent = nullptr);
};

// The goods references with their price limits.
class TFormInputBelanjaPopup3 : public PickListWindow
{
    Q_OBJECT

public:
    explicit TFormInputBelanjaPopup3(const QList<GoodsChoice>& rows, QWidget* parent = nullptr);
};

// The staff members of one kind.
class TFormInputBelanjaPopup4 : public PickListWindow
{
    Q_OBJECT

public:
    explicit TFormInputBelanjaPopup4(const QList<TeacherChoice>& rows, QWidget* parent = nullptr);
};
