/*
 * Walks a view's rows in display order and moves the view's current cell to the next row after the
 * last hit whose chosen column contains the search text. The position is kept between calls, so
 * repeated Search calls step forward through the hits until none is left, and ResetPosition starts
 * over from the top.
 */
#include "gui/budget/TcxGridViewSearch.h"

#include <QAbstractItemView>
#include <QTreeView>

TcxGridViewSearch::TcxGridViewSearch(QAbstractItemView* view) : m_view(view) {}

QList<QModelIndex> TcxGridViewSearch::displayedRows() const
{
    QList<QModelIndex> rows;
    const QAbstractItemModel* model = m_view->model();
    if (!model)
        return rows;
    // A tree view yields its visible rows through indexBelow, so children of expanded groups are
    // included; any other view yields only the root's direct rows.
    if (auto* tree = qobject_cast<QTreeView*>(m_view)) {
        for (QModelIndex i = model->index(0, 0, m_view->rootIndex()); i.isValid(); i = tree->indexBelow(i))
            rows << i;
        return rows;
    }
    for (int r = 0; r < model->rowCount(m_view->rootIndex()); ++r)
        rows << model->index(r, 0, m_view->rootIndex());
    return rows;
}

bool TcxGridViewSearch::Search(int columnIndex, const QString& text)
{
    if (text != m_searchString)
        m_searchString = text;
    return Search(columnIndex);
}

bool TcxGridViewSearch::Search(int columnIndex)
{
    // An empty text is found nowhere.
    if (m_searchString.isEmpty())
        return false;
    const QList<QModelIndex> rows = displayedRows();
    // With no earlier hit the scan starts at row 0; otherwise it starts at the last hit, which the
    // loop then skips, so the same row is never returned twice in a row.
    const int start = m_currentRowIndex < 0 ? 0 : m_currentRowIndex;
    // An empty row list, or a position past the end, ends the search.
    if (start > rows.size() - 1)
        return false;
    const QString needle = m_searchString.toLower();
    const QAbstractItemModel* model = m_view->model();
    for (int r = start; r < rows.size(); ++r) {
        if (r == m_currentRowIndex || model->hasChildren(rows[r]))
            continue;
        const QModelIndex cell = rows[r].siblingAtColumn(columnIndex);
        if (!model->data(cell, Qt::DisplayRole).toString().toLower().contains(needle))
            continue;
        m_view->setCurrentIndex(cell);
        m_view->scrollTo(cell);
        m_currentRowIndex = r;
        return true;
    }
    return false;
}
