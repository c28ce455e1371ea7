/*
 * Presents the budget rows and their active periods as a two-column table, and remembers which
 * rows were edited until they are written. Only the period column can be edited. setData stores a
 * period id that must be among the choices and marks the row pending. post later hands that row's
 * idAnggaran and idPenjab to PersonsInCharge::setBudgetPeriod and clears the mark.
 */
#include "gui/budget/PenjabBudgetModel.h"

PenjabBudgetModel::PenjabBudgetModel(QList<PenjabBudgetRow> rows, QList<PenjabPeriodChoice> choices, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows)), m_choices(std::move(choices))
{
}

int PenjabBudgetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has children, so any valid parent gives zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PenjabBudgetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Linear search over the choices. An id that matches none gives an empty string, which setData
// treats as a period that is not offered.
QString PenjabBudgetModel::periodText(const QString& idPenjab) const
{
    for (const PenjabPeriodChoice& c : m_choices)
        if (c.idPenjab == idPenjab)
            return c.text;
    return QString();
}

QVariant PenjabBudgetModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const PenjabBudgetRow& r = m_rows[index.row()];
    // The period column shows the choice's text for display but the raw idPenjab for editing, so
    // an editor works with ids while the grid shows names.
    if (role == Qt::DisplayRole)
        return index.column() == NameColumn ? r.name : periodText(r.idPenjab);
    if (role == Qt::EditRole)
        return index.column() == NameColumn ? r.name : r.idPenjab;
    return QVariant();
}

QVariant PenjabBudgetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == NameColumn)
        return QStringLiteral("Nama Sumber Dana");
    if (section == PeriodColumn)
        return QStringLiteral("Bulan Aktif");
    return QVariant();
}

Qt::ItemFlags PenjabBudgetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == PeriodColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool PenjabBudgetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.column() != PeriodColumn)
        return false;
    // The id is checked through periodText, so a choice whose text is empty is refused the same
    // way as an unknown id.
    const QString id = value.toString();
    if (periodText(id).isEmpty())
        return false; // only live periods
    PenjabBudgetRow& r = m_rows[index.row()];
    // Choosing the period the row already has succeeds without marking the row pending, so post
    // has nothing to write for it.
    if (r.idPenjab == id)
        return true;
    r.idPenjab = id;
    m_pending.insert(index.row());
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool PenjabBudgetModel::post(int r, PersonsInCharge& service)
{
    // A row that was never edited, was already posted, or lies outside the list is not in the set,
    // so nothing is sent and m_rows is not indexed.
    if (!m_pending.contains(r))
        return false;
    service.setBudgetPeriod(m_rows[r].idAnggaran, m_rows[r].idPenjab);
    m_pending.remove(r);
    return true;
}
