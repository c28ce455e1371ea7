#pragma once

#include "cashbook/BkuPrintChoice.h"

#include <QAbstractTableModel>

// The months of the cash-book print dialog's "Bulan" list: "Periode" and "Status Report". Read-only.
class PrintMonthModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Periode, Status, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setMonths(QList<PrintMonth> months);
    const QList<PrintMonth>& months() const { return m_months; }
    // The row of a month, -1 when it is not listed.
    int rowOf(int idPeriode) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PrintMonth> m_months;
};
