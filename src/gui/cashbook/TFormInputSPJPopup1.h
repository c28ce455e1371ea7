#pragma once

#include "cashbook/SpendingEntry.h"

#include <QDialog>

class QPushButton;
class QTreeView;
class SpendingLineTreeModel;

// The budget-line popup of the spending entry: the activities of the account and their plan lines with what is
// left. Only a line with a remaining amount can be chosen.
class TFormInputSPJPopup1 : public QDialog
{
public:
    TFormInputSPJPopup1(QList<SpendingActivity> activities, QWidget* parent = nullptr);

    // As a double click or OK on a row does: accepts on a choosable line, else says why and stays open.
    bool choose(const QString& idRapbsPeriode);
    void okClick();

    // The chosen line: itemValue, itemText, itemMax, volMax, hargaSat.
    const std::optional<SpendingLine>& chosen() const { return m_chosen; }

    QTreeView* tree;
    SpendingLineTreeModel* model;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    bool chooseIndex(const QModelIndex& index);

    std::optional<SpendingLine> m_chosen;
};
