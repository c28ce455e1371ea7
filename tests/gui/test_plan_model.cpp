// The plan grid's model: a sound tree for Qt's views, groups with exact sums, and the update of one item in
// place.
#include "gui/budget/PlanModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

PlanItem item(const QString& id, const QString& activity, const QString& account, qint64 total,
              std::initializer_list<std::pair<int, qint64>> months)
{
    PlanItem i;
    i.idRapbs = id;
    i.program = QStringLiteral("05. Pengembangan Standar Sarana dan Prasarana");
    i.subProgram = QStringLiteral("05.02. Pemeliharaan");
    i.uraianKegiatan = activity;
    i.rekUraian = account;
    i.uraian = QStringLiteral("Barang ") + id;
    i.volume = 1;
    i.jumlah = Money::fromText(QString::number(total) + QStringLiteral(".5"));
    for (const auto& [m, amount] : months)
        i.months[static_cast<size_t>(m - 1)] = Money::fromRupiah(amount);
    return i;
}

QString sumOf(const PlanModel& model, const QModelIndex& group)
{
    return model.data(group.siblingAtColumn(PlanModel::Jumlah), Qt::UserRole).toString();
}

TEST(PlanModel, GroupsSumTheirItemsAndOneItemUpdatesInPlace)
{
    PlanModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({item("A", "Pemeliharaan gedung", "Belanja cat", 100, {{1, 60}, {7, 40}}),
                    item("B", "Pemeliharaan gedung", "Belanja cat", 200, {{7, 200}}),
                    item("C", "Pemeliharaan meja", "Belanja kayu", 300, {{12, 300}})});
    ASSERT_EQ(model.rowCount(), 1); // one program
    const QModelIndex program = model.index(0, 0);
    const QModelIndex sub = model.index(0, 0, program);
    ASSERT_EQ(model.rowCount(sub), 2); // two activities
    const QModelIndex gedung = model.index(0, 0, sub);
    const QModelIndex cat = model.index(0, 0, gedung);
    EXPECT_EQ(model.data(cat).toString(), QStringLiteral("Belanja cat"));
    ASSERT_EQ(model.rowCount(cat), 2);
    EXPECT_EQ(sumOf(model, cat), QStringLiteral("301")) << "100.5 + 200.5 exactly";
    EXPECT_EQ(sumOf(model, program), QStringLiteral("601.5"));
    EXPECT_EQ(model.data(cat.siblingAtColumn(PlanModel::FirstMonth + 6)).toString(), QStringLiteral("240"));
    EXPECT_FALSE(model.data(cat.siblingAtColumn(PlanModel::FirstMonth + 1)).isValid()) << "no row in February";
    EXPECT_EQ(model.itemAt(model.index(1, 0, cat))->idRapbs, QStringLiteral("B"));
    EXPECT_EQ(model.itemAt(cat), nullptr);
    EXPECT_EQ(model.headerData(PlanModel::FirstMonth, Qt::Horizontal).toString(), QStringLiteral("Jan"));

    // The same groups: the item and its groups change, nothing else is rebuilt.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    EXPECT_TRUE(model.updateItem(item("B", "Pemeliharaan gedung", "Belanja cat", 1000, {{7, 1000}})));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(sumOf(model, cat), QStringLiteral("1101"));
    EXPECT_EQ(sumOf(model, program), QStringLiteral("1401.5"));
    // another account: the caller fills anew
    EXPECT_FALSE(model.updateItem(item("B", "Pemeliharaan gedung", "Belanja kayu", 5, {})));
    EXPECT_FALSE(model.updateItem(item("Z", "x", "y", 5, {})));
    EXPECT_TRUE(model.indexOfItem(QStringLiteral("C")).isValid());

    model.setItems({});
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
