/*
 * Qt item models behind the grids of the spending dialogs. SpendingAccountModel is a flat,
 * read-only account table for the account drop-down. NoteItemModel is an editable table of note
 * items: ticking an item fills its volume and price from what is left, and every change recomputes
 * that row's amount and emits totalChanged. SpendingLineTreeModel is a two-level, read-only tree
 * of activities and their lines for the popup. Each model takes its list by value when it is
 * built, and only NoteItemModel changes its rows, always through setItem.
 */
#include "gui/cashbook/TFormInputSPJModels.h"

#include "core/IndonesianFormat.h"

namespace {

// Numeric columns use this alignment, which right-aligns them and centres them vertically.
QVariant rightAligned()
{
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

SpendingAccountModel::SpendingAccountModel(QList<SpendingAccount> accounts, QObject* parent)
    : QAbstractTableModel(parent), m_accounts(std::move(accounts))
{
}

int SpendingAccountModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_accounts.size());
}

int SpendingAccountModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant SpendingAccountModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_accounts.size())
        return QVariant();
    const SpendingAccount& a = m_accounts.at(index.row());
    // Columns 2 and 3, the remaining budget and the remaining volume, are right-aligned.
    if (role == Qt::TextAlignmentRole && index.column() >= 2)
        return rightAligned();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0:
        return a.kodeRekening;
    case 1:
        return a.neraca;
    case 2:
        return a.sisa.toDisplay();
    case 3:
        return IndonesianFormat::formatThousands(a.volumeSisa);
    default:
        return QVariant();
    }
}

QVariant SpendingAccountModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // These are the four titles, in the order the data switch uses for its columns.
    static const char* const titles[] = {"Kode Rekening", "Neraca", "Sisa Anggaran", "Volume Sisa"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromLatin1(titles[section]);
    return QVariant();
}

int SpendingAccountModel::rowOf(const QString& kodeRekening) const
{
    // A linear search that returns the first account with this code, or -1 if none has it.
    for (int i = 0; i < m_accounts.size(); ++i)
        if (m_accounts.at(i).kodeRekening == kodeRekening)
            return i;
    return -1;
}

NoteItemModel::NoteItemModel(QList<NoteItem> items, QObject* parent)
    : QAbstractTableModel(parent), m_items(std::move(items))
{
}

int NoteItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int NoteItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant NoteItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const NoteItem& i = m_items.at(index.row());
    // The tick column answers only the check state, so it never shows text.
    if (index.column() == Pilih)
        return role == Qt::CheckStateRole ? QVariant(i.pilih ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::TextAlignmentRole && index.column() != Uraian)
        return rightAligned();
    // Editors receive the raw volume and the price as plain text, while display uses the formatted
    // forms below.
    if (role == Qt::EditRole) {
        if (index.column() == Volume)
            return i.volumeBelanja;
        if (index.column() == HargaSatuan)
            return i.hargaSatuanBelanja.toPlainText();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Uraian:
        return i.uraianKode;
    case SisaVolume:
        return IndonesianFormat::formatThousands(i.volumeSisa);
    case SisaAnggaran:
        return i.sisa.toDisplay();
    case Volume:
        return IndonesianFormat::formatThousands(i.volumeBelanja);
    case HargaSatuan:
        return i.hargaSatuanBelanja.toDisplay();
    case Jumlah:
        return i.jumlahBelanja.toDisplay();
    default:
        return QVariant();
    }
}

QVariant NoteItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[] = {"Pilih",  "Uraian",       "Sisa Volume", "Sisa Anggaran",
                                         "Volume", "Harga Satuan", "Jumlah"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(titles[section]);
    return QVariant();
}

Qt::ItemFlags NoteItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Pilih)
        f |= Qt::ItemIsUserCheckable;
    // Volume and unit price can be edited only while the row is ticked.
    if ((index.column() == Volume || index.column() == HargaSatuan) && m_items.at(index.row()).pilih)
        f |= Qt::ItemIsEditable;
    return f;
}

bool NoteItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_items.size())
        return false;
    if (index.column() == Pilih && role == Qt::CheckStateRole) {
        // Any value other than Qt::Checked unticks the row.
        setItem(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    // Edits to an unticked row are refused, which matches the flags above.
    if (role != Qt::EditRole || !m_items.at(index.row()).pilih)
        return false;
    if (index.column() == Volume) {
        bool ok = false;
        // The volume is read from the text; "abc" or "-1" returns false and changes nothing.
        const qint64 v = value.toString().toLongLong(&ok);
        if (!ok || v < 0)
            return false;
        setItem(index.row(), true, v);
        return true;
    }
    if (index.column() == HargaSatuan) {
        const std::optional<Money> m = Money::parse(value.toString());
        // A price that does not parse, or that is negative, is refused.
        if (!m || m->isNegative())
            return false;
        setItem(index.row(), true, std::nullopt, *m);
        return true;
    }
    return false;
}

Money NoteItemModel::total() const
{
    Money sum;
    for (const NoteItem& i : m_items)
        sum += i.jumlahBelanja;
    return sum;
}

void NoteItemModel::setItem(int row, bool pilih, std::optional<qint64> volume, std::optional<Money> hargaSatuan)
{
    if (row < 0 || row >= m_items.size())
        return;
    NoteItem& i = m_items[row];
    // Volume and price are reset only when the tick actually changes, so ticking an already ticked
    // row keeps its edits.
    if (pilih != i.pilih) {
        i.pilih = pilih;
        // Ticking proposes what is left of the line; unticking takes the item out of the note.
        i.volumeBelanja = pilih ? i.volumeSisa : 0;
        i.hargaSatuanBelanja = pilih ? i.hargaSatuan : Money();
    }
    if (pilih && volume)
        i.volumeBelanja = *volume;
    if (pilih && hargaSatuan)
        i.hargaSatuanBelanja = *hargaSatuan;
    // The amount is recomputed on every call; for example, a price of 2500 and a volume of 4 give
    // 10000. An unticked row's amount is computed from a volume of zero.
    i.jumlahBelanja = i.hargaSatuanBelanja * i.volumeBelanja;
    changed(row);
}

void NoteItemModel::changed(int row)
{
    // The whole row is repainted, and then the sum of every row's amount is emitted.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT totalChanged(total());
}

// Activities have an internal id of 0; a line carries its activity's row + 1.
SpendingLineTreeModel::SpendingLineTreeModel(QList<SpendingActivity> activities, QObject* parent)
    : QAbstractItemModel(parent), m_activities(std::move(activities))
{
}

QModelIndex SpendingLineTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Top-level indices carry an internal id of 0. A line under the activity in row a carries a +
    // 1, so the lines of row 0 carry 1.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex SpendingLineTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // The parent is the activity row encoded in the id, at column 0.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int SpendingLineTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_activities.size());
    // Only column-0 activity indices have children, and lines have none.
    if (parent.internalId() == 0 && parent.column() == 0)
        return static_cast<int>(m_activities.at(parent.row()).lines.size());
    return 0;
}

int SpendingLineTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

const SpendingLine* SpendingLineTreeModel::line(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    // The activity row comes from the internal id, and the line is taken at the index's own row.
    return &m_activities.at(static_cast<int>(index.internalId() - 1)).lines.at(index.row());
}

QModelIndex SpendingLineTreeModel::indexOf(const QString& idRapbsPeriode) const
{
    // Returns the column-0 index of the first line whose id matches, or an invalid index if none
    // does.
    for (int a = 0; a < m_activities.size(); ++a)
        for (int l = 0; l < m_activities.at(a).lines.size(); ++l)
            if (m_activities.at(a).lines.at(l).idRapbsPeriode == idRapbsPeriode)
                return index(l, 0, index(a, 0));
    return QModelIndex();
}

QVariant SpendingLineTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const SpendingLine* l = line(index);
    if (role == Qt::TextAlignmentRole && index.column() != Uraian)
        return rightAligned();
    if (role != Qt::DisplayRole)
        return QVariant();
    // An activity row shows "idKode uraian" in the Uraian column and nothing in the others.
    if (!l) {
        const SpendingActivity& a = m_activities.at(index.row());
        return index.column() == Uraian ? QVariant(a.idKode + QLatin1Char(' ') + a.uraian) : QVariant();
    }
    switch (index.column()) {
    case Uraian:
        return l->uraian;
    case Sisa:
        return l->sisa.toDisplay();
    case VolumeSisa:
        return IndonesianFormat::formatThousands(l->volumeSisa);
    case HargaSatuan:
        return l->hargaSatuan.toDisplay();
    default:
        return QVariant();
    }
}

QVariant SpendingLineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // These are the titles in the order of the Column enum, with ColumnCount bounding the section.
    static const char* const titles[] = {"Kegiatan", "Sisa Anggaran", "Volume Sisa", "Harga Satuan"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(titles[section]);
    return QVariant();
}
