#pragma once

#include "cashbook/SpendingEntry.h"

#include <QAbstractItemModel>
#include <QAbstractTableModel>

// The grids of the spending entry's three dialogs.

// The account selector: "Kode Rekening", "Neraca", "Sisa Anggaran", "Volume Sisa". Read-only.
class SpendingAccountModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SpendingAccountModel(QList<SpendingAccount> accounts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const SpendingAccount& account(int row) const { return m_accounts.at(row); }
    int rowOf(const QString& kodeRekening) const;

private:
    QList<SpendingAccount> m_accounts;
};

// The note's items: "Pilih" (a tick), "Uraian", "Sisa Volume", "Sisa Anggaran", "Volume", "Harga Satuan",
// "Jumlah". Ticking fills volume and price with what is left; volume and price stay editable while ticked.
class NoteItemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Pilih, Uraian, SisaVolume, SisaAnggaran, Volume, HargaSatuan, Jumlah, ColumnCount };

    explicit NoteItemModel(QList<NoteItem> items, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const QList<NoteItem>& items() const { return m_items; }
    Money total() const;
    // As the user does it: tick, then the volume and the unit price.
    void setItem(int row, bool pilih, std::optional<qint64> volume = std::nullopt,
                 std::optional<Money> hargaSatuan = std::nullopt);

Q_SIGNALS:
    void totalChanged(const Money& total);

private:
    void changed(int row);

    QList<NoteItem> m_items;
};

// The popup's tree: activities and under them their lines. Read-only.
class SpendingLineTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { Uraian, Sisa, VolumeSisa, HargaSatuan, ColumnCount };

    explicit SpendingLineTreeModel(QList<SpendingActivity> activities, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The line at an index, or null on an activity.
    const SpendingLine* line(const QModelIndex& index) const;
    QModelIndex indexOf(const QString& idRapbsPeriode) const;

private:
    QList<SpendingActivity> m_activities;
};
