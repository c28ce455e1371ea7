#pragma once

#include "budget/SpendingPlan.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>
#include <vector>

// The spending plan as a read-only tree: program, sub-program, activity and account groups with their sums,
// and the items under their account. Columns: description, volume, unit, unit price, total, the twelve months,
// spent. Display texts are in the Indonesian number form; Qt::UserRole gives amounts as exact decimal text.
class PlanModel : public QAbstractItemModel
{
public:
    enum Column { Uraian, Volume, Satuan, HargaSatuan, Jumlah, FirstMonth, LastMonth = FirstMonth + 11, Penggunaan,
                  ColumnCount };

    explicit PlanModel(QObject* parent = nullptr);
    ~PlanModel() override;

    // Builds the tree anew from the plan's rows (in their order).
    void setItems(const QList<PlanItem>& items);
    // Replaces one item in place (same groups) and updates it and its groups' sums; false when the item is not
    // in the model or its groups changed, so that the caller fills the model anew.
    bool updateItem(const PlanItem& item);
    // The item of an index, or nullptr for a group row.
    const PlanItem* itemAt(const QModelIndex& index) const;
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
};
