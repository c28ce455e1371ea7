/*
 * Presents ledger rows as a flat, read-only table: one row per LedgerBookRow, dates in
 * day/month/year order, amounts with no decimals, and the three code columns headed by titles the
 * caller chooses. setLayout and setRows each reset the whole model, so attached views reload
 * everything.
 */
#include "gui/cashbook/LedgerBookModel.h"

#include "core/IndonesianFormat.h"

#include <QDate>

namespace {

QString money(const Money& m)
{
    return IndonesianFormat::formatNumber(m, 0);
}

QString dateText(const QString& stored)
{
    // Only the first ten characters are parsed as year-month-day, so a trailing time part is
    // ignored; text that does not parse is shown as stored.
    const QDate d = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

} // namespace

LedgerBookModel::LedgerBookModel(QObject* parent)
    : QAbstractTableModel(parent), m_codeTitles{QStringLiteral("Prog"), QStringLiteral("Sub"), QStringLiteral("Keg")}
{
}

void LedgerBookModel::setLayout(const QStringList& codeTitles, bool withBelanja)
{
    beginResetModel();
    m_codeTitles = codeTitles;
    m_withBelanja = withBelanja;
    endResetModel();
}

void LedgerBookModel::setRows(QList<LedgerBookRow> rows)
{
    beginResetModel();
    // The list is moved in, and the reset tells views to drop every earlier row.
    m_rows = std::move(rows);
    endResetModel();
}

const LedgerBookRow* LedgerBookModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int LedgerBookModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LedgerBookModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // Without Belanja the model reports one column fewer, and data below returns nothing for any
    // column at or past that count.
    return m_withBelanja ? ColumnCount : ColumnCount - 1;
}

QVariant LedgerBookModel::data(const QModelIndex& index, int role) const
{
    const LedgerBookRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r || index.column() >= columnCount())
        return {};
    // Amounts align right and the date and code columns are centred; every other column keeps the
    // view's default.
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        if (c == Penerimaan || c == Pengeluaran || c == Saldo)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (c == Tanggal || c == KodePro || c == KodeSub || c == KodeKeg)
            return QVariant(Qt::AlignCenter);
        return {};
    }
    // A tooltip shows the same text as its cell.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
    case Tanggal:
        return dateText(r->tanggal_transaksi);
    case KodePro:
        return r->kd_pro;
    case KodeSub:
        return r->kd_sub;
    case KodeKeg:
        return r->kd_keg;
    case KodeRekening:
        return r->kode_rekening;
    case NoBukti:
        return r->no_bukti;
    case Uraian:
        return r->uraian;
    case Penerimaan:
        return money(r->debit);
    case Pengeluaran:
        return money(r->credit);
    case Saldo:
        return money(r->balance);
    case JenisBelanja:
        return r->belanja;
    default:
        return {};
    }
}

QVariant LedgerBookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and roles other than display fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Tanggal:
        return QStringLiteral("Tanggal Transaksi");
    // Each code column takes its title by its offset from KodePro; value() gives an empty string
    // when the list is shorter, leaving the second line blank.
    case KodePro:
    case KodeSub:
    case KodeKeg:
        // Two lines: the band "Kode" above the part's own title.
        return QStringLiteral("Kode\n") + m_codeTitles.value(section - KodePro);
    case KodeRekening:
        return QStringLiteral("Kode Rekening");
    case NoBukti:
        return QStringLiteral("No Bukti");
    case Uraian:
        return QStringLiteral("Uraian");
    case Penerimaan:
        return QStringLiteral("Penerimaan");
    case Pengeluaran:
        return QStringLiteral("Pengeluaran");
    case Saldo:
        return QStringLiteral("Saldo");
    case JenisBelanja:
        // Without Belanja this section has no header text.
        return m_withBelanja ? QVariant(QStringLiteral("Jenis Belanja")) : QVariant();
    default:
        return {};
    }
}
