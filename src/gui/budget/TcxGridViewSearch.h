#pragma once

#include <QModelIndex>
#include <QString>

#include <QList>

class QAbstractItemView;

// Finds the next row of a grid whose text in one column contains a piece of text, case-insensitively, in the
// order the rows are displayed (a tree view's expanded rows), without wrapping around. Group rows (rows with
// children) are not records and never match.
class TcxGridViewSearch
{
public:
    explicit TcxGridViewSearch(QAbstractItemView* view);

    // The next search starts from the top.
    void ResetPosition() { m_currentRowIndex = -1; }
    // Searches for text from the current position.
    bool Search(int columnIndex, const QString& text);
    // The next row after the last hit; false (and nothing changes) when there is none.
    bool Search(int columnIndex);

    int currentRowIndex() const { return m_currentRowIndex; }
    const QString& searchString() const { return m_searchString; }

private:
    QList<QModelIndex> displayedRows() const;

    QAbstractItemView* m_view;
    QString m_searchString;
    int m_currentRowIndex = -1;
};
