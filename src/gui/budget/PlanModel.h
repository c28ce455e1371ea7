#pragma once

#include "budget/SpendingPlan.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QStringList>

#include <functional>
#include <utility>

#include <memory>
#include <vector>

// The spending plan as a read-only tree: program, sub-program, activity and account groups with their sums,
// and the items under their account. Columns: description (the tree), sequence number, volume, unit, total,
// spent, the twelve months, and the unit price (not shown by the window). Display texts are in the Indonesian
// number form ("Rp 1.234.567"); Qt::UserRole gives amounts as exact decimal text. Items are coloured by what is
// wrong with their references unless colouring is off (an approved plan), and group rows by their level.
class PlanModel : public QAbstractItemModel
{
public:
    enum Column { Uraian, Urutan, Volume, Satuan, Jumlah, Penggunaan, FirstMonth, LastMonth = FirstMonth + 11,
                  HargaSatuan, ColumnCount };

    explicit PlanModel(QObject* parent = nullptr);
    ~PlanModel() override;

    // Builds the tree anew from the plan's rows (in their order).
    void setItems(const QList<PlanItem>& items);
    // Replaces one item in place (same groups) and updates it and its groups' sums; false when the item is not
    // in the model or its groups changed, so that the caller fills the model anew.
    bool updateItem(const PlanItem& item);
    // The item of an index, or nullptr for a group row.
    const PlanItem* itemAt(const QModelIndex& index) const;
    // Group level of an index: 1 program, 2 sub-program, 3 activity, 4 account; 0 for an item.
    int groupLevel(const QModelIndex& index) const;
    // Sums over every item: the grid's footer.
    Money total() const;
    Money monthTotal(int month) const; // 1 .. 12
    // Items coloured by their reference check (not in an approved plan).
    void setColoured(bool coloured);
    // Another rule for the items' colours (background, text; an invalid colour leaves the grid's own); empty
    // goes back to the reference checks.
    using ItemColours = std::function<std::pair<QColor, QColor>(const PlanItem&)>;
    void setItemColours(ItemColours rule);
    // Titles of the period columns from the first (the months by default; a plan by quarter names four).
    void setPeriodNames(const QStringList& names);
    QModelIndex indexOfItem(const QString& idRapbs) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(const Node* node, int column) const;
    static void sumUp(Node* node);
    static void sumChildren(Node* node);

    std::unique_ptr<Node> m_root;
    QHash<QString, Node*> m_items; // id_rapbs → item node
    bool m_coloured = true;
    ItemColours m_itemColours;
    QStringList m_periodNames;
};
