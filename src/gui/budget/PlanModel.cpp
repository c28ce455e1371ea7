/*
 * Holds a budget plan as a tree for a tree view. Its four group levels are program, sub-program,
 * activity and account description, with the plan items as leaves, shown with amount, month and
 * spending columns. setItems rebuilds the whole tree and sums every group bottom-up. updateItem
 * changes one item in place, re-sums only its ancestors, and refuses any item whose grouping
 * changed. Parents own their nodes through unique_ptr, model indexes carry raw Node pointers, and
 * m_items maps idRapbs to item nodes. Colours come from an injected rule when one is set,
 * otherwise from the item's reference check while colouring is on.
 */
#include "gui/budget/PlanModel.h"

#include "budget/ItemEntry.h"
#include "core/IndonesianFormat.h"

#include <QBrush>
#include <QColor>
#include <QFont>

struct PlanModel::Node
{
    QString name;      // group name
    PlanItem item;     // items only
    bool isItem = false;
    int level = 0; // 0 root, 1 .. 4 groups, 5 items
    Node* parent = nullptr;
    // Position among the parent's children. Nodes are only ever appended, so it stays equal to the
    // index in children and serves as the model row.
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
    // sums of a group (an item's own amounts for an item)
    Money total;
    std::array<Money, 12> months{};
    // Marks which months have a value at all; a month without one shows blank rather than a zero
    // amount.
    bool monthPresent[12] = {};
    Money spent;

    // Returns the existing group with this name, skipping item nodes, or appends a new one, so
    // groups keep the order in which their names first appear.
    Node* child(const QString& key)
    {
        for (const auto& c : children)
            if (!c->isItem && c->name == key)
                return c.get();
        return add(key);
    }
    Node* add(const QString& key)
    {
        auto node = std::make_unique<Node>();
        node->name = key;
        node->parent = this;
        node->level = level + 1;
        node->row = static_cast<int>(children.size());
        children.push_back(std::move(node));
        return children.back().get();
    }
};

namespace {

QString amountText(const Money& m)
{
    return QStringLiteral("Rp ") + IndonesianFormat::formatWholeRupiah(m);
}

struct CheckColours
{
    QColor background;
    QColor text;
};

// Items whose references no longer hold stand out, each kind in its own colour, so that the treasurer finds
// them before submitting (the submission's refusal names these colours).
CheckColours checkColours(ReferenceCheck check)
{
    const QColor white(Qt::white);
    switch (check) {
    case ReferenceCheck::AccountExpired:
        return {QColor(0xCC, 0x00, 0x05), white};
    case ReferenceCheck::GoodsReference:
        return {QColor(0x00, 0x42, 0x66), white};
    case ReferenceCheck::ActivityNotAllowed:
        return {QColor(0x80, 0x00, 0xFF), white};
    case ReferenceCheck::TeacherWithoutStaff:
        // An invalid text colour gives no ForegroundRole, so the view keeps its default text
        // colour.
        return {QColor(0xD9, 0xD9, 0xD9), QColor()};
    case ReferenceCheck::PriceOutOfRange:
        // Shares the goods-reference background and differs only in its text colour.
        return {QColor(0x00, 0x42, 0x66), QColor(Qt::red)};
    case ReferenceCheck::None:
        break;
    }
    // None yields two invalid colours, so the item keeps the view's own colours.
    return {};
}

// Program, sub-program and activity rows; account rows keep the grid's colour.
QColor groupColour(int level)
{
    switch (level) {
    case 1:
        return QColor(0xFF, 0xEA, 0xEA);
    case 2:
        return QColor(0xE6, 0xFF, 0xE6);
    case 3:
        return QColor(0xFF, 0xFF, 0xEA);
    default:
        return QColor();
    }
}

} // namespace

PlanModel::PlanModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

PlanModel::~PlanModel() = default;

void PlanModel::sumUp(Node* node)
{
    // An item's sums come from the item itself and are never recomputed.
    if (node->isItem)
        return;
    for (const auto& c : node->children)
        sumUp(c.get());
    sumChildren(node);
}

void PlanModel::sumChildren(Node* node)
{
    // Everything is reset first, so calling this again gives the same result instead of adding
    // twice.
    node->total = Money();
    node->spent = Money();
    node->months = {};
    for (bool& present : node->monthPresent)
        present = false;
    for (const auto& c : node->children) {
        node->total += c->total;
        node->spent += c->spent;
        for (int m = 0; m < 12; ++m) {
            node->months[m] += c->months[m];
            // A group has a month when any child has it; missing months count as zero in the sum.
            node->monthPresent[m] = node->monthPresent[m] || c->monthPresent[m];
        }
    }
}

void PlanModel::setItems(const QList<PlanItem>& items)
{
    beginResetModel();
    // The old tree is dropped inside the reset, so no index into it is used after the call.
    m_root = std::make_unique<Node>();
    m_items.clear();
    for (const PlanItem& item : items) {
        // Items with the same program, sub-program, activity and account description share every
        // group on the way down; each item becomes a leaf at level 5.
        Node* group = m_root->child(item.program)->child(item.subProgram)->child(item.uraianKegiatan)->child(item.rekUraian);
        Node* node = group->add(item.idRapbs);
        node->isItem = true;
        node->item = item;
        node->total = item.jumlah;
        node->spent = item.penggunaan;
        for (int m = 0; m < 12; ++m) {
            node->monthPresent[m] = item.months[m].has_value();
            node->months[m] = item.months[m].value_or(Money());
        }
        // With a repeated idRapbs both leaves stay in the tree, and the lookup keeps the later
        // one.
        m_items.insert(item.idRapbs, node);
    }
    sumUp(m_root.get());
    endResetModel();
}

bool PlanModel::updateItem(const PlanItem& item)
{
    Node* node = m_items.value(item.idRapbs);
    if (!node)
        return false;
    const PlanItem& old = node->item;
    // old refers to the stored item, so the comparison happens before it is overwritten. An item
    // whose grouping changed would have to move in the tree, which only setItems does.
    if (old.program != item.program || old.subProgram != item.subProgram ||
        old.uraianKegiatan != item.uraianKegiatan || old.rekUraian != item.rekUraian)
        return false;
    node->item = item;
    node->total = item.jumlah;
    node->spent = item.penggunaan;
    for (int m = 0; m < 12; ++m) {
        node->monthPresent[m] = item.months[m].has_value();
        node->months[m] = item.months[m].value_or(Money());
    }
    // Announces every column of the item's row.
    Q_EMIT dataChanged(indexOfNode(node, 0), indexOfNode(node, ColumnCount - 1));
    // only the item's own groups change their sums
    for (Node* group = node->parent; group && group != m_root.get(); group = group->parent) {
        sumChildren(group);
        Q_EMIT dataChanged(indexOfNode(group, 0), indexOfNode(group, ColumnCount - 1));
    }
    // The root has no row, so no signal is sent for it; its new sums are read through total and
    // monthTotal.
    sumChildren(m_root.get()); // the footer's sums
    return true;
}

const PlanItem* PlanModel::itemAt(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    return node && node->isItem ? &node->item : nullptr;
}

int PlanModel::groupLevel(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    // Gives 0 for items and for the invalid index (the root), otherwise the group level 1 to 4.
    return node && !node->isItem ? node->level : 0;
}

Money PlanModel::total() const
{
    return m_root->total;
}

Money PlanModel::monthTotal(int month) const
{
    // Months are counted from 1: monthTotal(3) reads months[2], and anything outside 1..12 gives
    // an empty Money.
    return month >= 1 && month <= 12 ? m_root->months[static_cast<size_t>(month - 1)] : Money();
}

void PlanModel::setColoured(bool coloured)
{
    // An unchanged flag skips the reset; otherwise the colours of every row may differ, so the
    // whole model resets.
    if (coloured == m_coloured)
        return;
    beginResetModel();
    m_coloured = coloured;
    endResetModel();
}

void PlanModel::setItemColours(ItemColours rule)
{
    beginResetModel();
    m_itemColours = std::move(rule);
    endResetModel();
}

void PlanModel::setPeriodNames(const QStringList& names)
{
    m_periodNames = names;
    // Only the month headers change, so only those sections are announced.
    Q_EMIT headerDataChanged(Qt::Horizontal, FirstMonth, LastMonth);
}

QModelIndex PlanModel::indexOfItem(const QString& idRapbs) const
{
    const Node* node = m_items.value(idRapbs);
    return node ? indexOfNode(node, 0) : QModelIndex();
}

PlanModel::Node* PlanModel::nodeOf(const QModelIndex& index) const
{
    // The invalid index stands for the root, so top-level calls of rowCount and index need no
    // special case.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex PlanModel::indexOfNode(const Node* node, int column) const
{
    // The root maps to the invalid index, which is what parent() returns for top-level rows.
    if (!node || node == m_root.get())
        return QModelIndex();
    return createIndex(node->row, column, const_cast<Node*>(node));
}

QModelIndex PlanModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 has children, the usual rule for tree models.
    if (column < 0 || column >= ColumnCount || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    const Node* p = nodeOf(parent);
    if (row < 0 || row >= static_cast<int>(p->children.size()))
        return QModelIndex();
    return createIndex(row, column, p->children[static_cast<size_t>(row)].get());
}

QModelIndex PlanModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    return indexOfNode(nodeOf(child)->parent, 0);
}

int PlanModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int PlanModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant PlanModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node* node = nodeOf(index);
    const int column = index.column();
    const bool amountColumn = column == HargaSatuan || column == Jumlah || column == Penggunaan ||
                              (column >= FirstMonth && column <= LastMonth);
    if (role == Qt::TextAlignmentRole)
        return amountColumn || column == Volume ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Group rows are bold; items use the view's font.
    if (role == Qt::FontRole && !node->isItem) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        QColor colour;
        if (!node->isItem)
            colour = role == Qt::BackgroundRole ? groupColour(node->level) : QColor();
        else if (m_itemColours) {
            const std::pair<QColor, QColor> c = m_itemColours(node->item);
            colour = role == Qt::BackgroundRole ? c.first : c.second;
        } else if (m_coloured) {
            const CheckColours c = checkColours(node->item.check);
            colour = role == Qt::BackgroundRole ? c.background : c.text;
        }
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return QVariant();
    // UserRole gives amounts as Money::toPlainText instead of the "Rp" display text; non-amount
    // columns answer it with the same values as DisplayRole.
    const auto amount = [role](const Money& m) {
        return role == Qt::UserRole ? QVariant(m.toPlainText()) : QVariant(amountText(m));
    };
    if (column >= FirstMonth && column <= LastMonth) {
        const int m = column - FirstMonth;
        // A month without a value stays blank, also for a group none of whose children has it.
        return node->monthPresent[m] ? amount(node->months[m]) : QVariant();
    }
    switch (column) {
    case Uraian:
        return node->isItem ? node->item.uraian : node->name;
    case Urutan:
        return node->isItem ? QVariant(node->item.urutan) : QVariant();
    case Volume:
        return node->isItem ? QVariant(node->item.volume) : QVariant();
    case Satuan:
        return node->isItem ? QVariant(unitTextOfCode(node->item.satuan)) : QVariant();
    case HargaSatuan:
        return node->isItem ? amount(node->item.hargaSatuan) : QVariant();
    case Jumlah:
        // Jumlah and Penggunaan show a group's sums and an item's own amounts.
        return amount(node->total);
    case Penggunaan:
        return amount(node->spent);
    default:
        return QVariant();
    }
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QVariant();
    if (section >= FirstMonth && section <= LastMonth) {
        const int period = section - FirstMonth;
        // Once period names are set they replace the month names. With fewer than twelve names the
        // remaining month sections get no header; for example, two names leave FirstMonth+2 onward
        // blank.
        if (!m_periodNames.isEmpty())
            return period < m_periodNames.size() ? QVariant(m_periodNames.at(period)) : QVariant();
        // longMonthName is given 1 to 12.
        return IndonesianFormat::longMonthName(period + 1);
    }
    switch (section) {
    case Uraian:
        return QStringLiteral("Uraian Kegiatan");
    case Urutan:
        return QStringLiteral("Urutan");
    case Volume:
        return QStringLiteral("Volume");
    case Satuan:
        return QStringLiteral("Satuan");
    case HargaSatuan:
        return QStringLiteral("Harga Satuan");
    case Jumlah:
        return QStringLiteral("Jumlah");
    case Penggunaan:
        return QStringLiteral("Penggunaan");
    default:
        return QVariant();
    }
}
