#pragma once

#include "budget/PersonsInCharge.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

// The dialog's grid: one shift or revision per row, "Nama Sumber Dana" read-only and "Bulan Aktif" the period
// it names. A changed row waits until it is posted.
class PenjabBudgetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, PeriodColumn, ColumnCount };

    PenjabBudgetModel(QList<PenjabBudgetRow> rows, QList<PenjabPeriodChoice> choices, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Bulan Aktif takes the id_penjab of a period (EditRole).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const QList<PenjabPeriodChoice>& choices() const { return m_choices; }
    const PenjabBudgetRow& row(int r) const { return m_rows[r]; }
    bool isPending(int r) const { return m_pending.contains(r); }
    // Writes the row's period when it changed; false when nothing was waiting.
    bool post(int r, PersonsInCharge& service);

private:
    QString periodText(const QString& idPenjab) const;

    QList<PenjabBudgetRow> m_rows;
    QList<PenjabPeriodChoice> m_choices;
    QSet<int> m_pending;
};
