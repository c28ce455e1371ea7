/*
 * Serves a list of print months to Qt views as a flat two-column table. setMonths replaces the
 * whole list inside a model reset. data shows the period or the status text for each row, and
 * gives the period id under Qt::UserRole. rowOf maps an id back to its row.
 */
#include "gui/cashbook/PrintMonthModel.h"

void PrintMonthModel::setMonths(QList<PrintMonth> months)
{
    beginResetModel();
    m_months = std::move(months);
    endResetModel();
}

int PrintMonthModel::rowOf(int idPeriode) const
{
    // This is a linear scan; when ids repeat, the first matching row wins.
    for (int i = 0; i < m_months.size(); ++i)
        if (m_months[i].idPeriode == idPeriode)
            return i;
    return -1;
}

int PrintMonthModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_months.size());
}

int PrintMonthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PrintMonthModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and child indexes are rejected, so index.row() is always a valid position in
    // m_months.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PrintMonth& m = m_months[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == Periode ? m.periode : m.status;
    case Qt::UserRole:
        return m.idPeriode;
    default:
        return {};
    }
}

QVariant PrintMonthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Periode:
        return QStringLiteral("Periode");
    case Status:
        return QStringLiteral("Status Report");
    default:
        return {};
    }
}
