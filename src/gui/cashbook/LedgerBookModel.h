#pragma once

#include "cashbook/LedgerBooks.h"

#include <QAbstractTableModel>
#include <QStringList>

// One book of the ledger window (general, cash or bank): read-only, one line per row in ledger order.
class LedgerBookModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Tanggal,
        KodePro,
        KodeSub,
        KodeKeg,
        KodeRekening,
        NoBukti,
        Uraian,
        Penerimaan,
        Pengeluaran,
        Saldo,
        JenisBelanja, // the regular window only
        ColumnCount
    };

    explicit LedgerBookModel(QObject* parent = nullptr);

    // The titles of the three code columns (ledgerCodeTitles) and whether "Jenis Belanja" is shown.
    void setLayout(const QStringList& codeTitles, bool withBelanja);
    void setRows(QList<LedgerBookRow> rows);
    const QList<LedgerBookRow>& rows() const { return m_rows; }
    const LedgerBookRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<LedgerBookRow> m_rows;
    QStringList m_codeTitles;
    bool m_withBelanja = true;
};
