// The plan grid's model: a sound tree for Qt's views, groups with exact sums, and the update of one item in
// place.
#include "gui/budget/PlanModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>

#include <gtest/gtest.h>

namespace {

// Every item shares one program and sub-program. Its jumlah is the whole total plus .5, so group
// sums test exact halves: 100 gives 100.5. Month pairs are 1-based, so month 7 goes to months[6].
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

// UserRole gives a group's sum as a plain number, without the "Rp" shown to users.
QString sumOf(const PlanModel& model, const QModelIndex& group)
{
    return model.data(group.siblingAtColumn(PlanModel::Jumlah), Qt::UserRole).toString();
}

TEST(PlanModel, GroupsSumTheirItemsAndOneItemUpdatesInPlace)
{
    PlanModel model;
    // The tester checks the model's consistency on every change and stops the test at the first
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({item("A", "Pemeliharaan gedung", "Belanja cat", 100, {{1, 60}, {7, 40}}),
                    item("B", "Pemeliharaan gedung", "Belanja cat", 200, {{7, 200}}),
                    item("C", "Pemeliharaan meja", "Belanja kayu", 300, {{12, 300}})});
    // The tree runs program, sub-program, activity, account, then items.
    ASSERT_EQ(model.rowCount(), 1); // one program
    const QModelIndex program = model.index(0, 0);
    const QModelIndex sub = model.index(0, 0, program);
    ASSERT_EQ(model.rowCount(sub), 2); // two activities
    const QModelIndex gedung = model.index(0, 0, sub);
    const QModelIndex cat = model.index(0, 0, gedung);
    EXPECT_EQ(model.data(cat).toString(), QStringLiteral("Belanja cat"));
    ASSERT_EQ(model.rowCount(cat), 2);
    // The cat account holds A and B: 100.5 + 200.5 = 301. The program adds C's 300.5, making
    // 601.5.
    EXPECT_EQ(sumOf(model, cat), QStringLiteral("301")) << "100.5 + 200.5 exactly";
    EXPECT_EQ(sumOf(model, program), QStringLiteral("601.5"));
    // The July column (FirstMonth + 6) adds A's 40 and B's 200 to give 240. February has no
    // amounts at all, so its cell is invalid.
    EXPECT_EQ(model.data(cat.siblingAtColumn(PlanModel::FirstMonth + 6)).toString(), QStringLiteral("Rp 240"));
    EXPECT_FALSE(model.data(cat.siblingAtColumn(PlanModel::FirstMonth + 1)).isValid()) << "no row in February";
    EXPECT_EQ(model.itemAt(model.index(1, 0, cat))->idRapbs, QStringLiteral("B"));
    // Group rows carry no item.
    EXPECT_EQ(model.itemAt(cat), nullptr);
    EXPECT_EQ(model.headerData(PlanModel::FirstMonth, Qt::Horizontal).toString(), QStringLiteral("Januari"));
    EXPECT_EQ(model.data(cat.siblingAtColumn(PlanModel::Jumlah)).toString(), QStringLiteral("Rp 301"));
    // Programs are level 1, accounts level 4, and items 0.
    EXPECT_EQ(model.groupLevel(program), 1);
    EXPECT_EQ(model.groupLevel(cat), 4);
    EXPECT_EQ(model.groupLevel(model.index(0, 0, cat)), 0);

    // The same groups: the item and its groups change, nothing else is rebuilt.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // B stays in the same groups, so it is updated in place with no reset. cat becomes 100.5 +
    // 1000.5 = 1101, the program 1101 + 300.5 = 1401.5, and July 40 + 1000 = 1040.
    EXPECT_TRUE(model.updateItem(item("B", "Pemeliharaan gedung", "Belanja cat", 1000, {{7, 1000}})));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(sumOf(model, cat), QStringLiteral("1101"));
    EXPECT_EQ(sumOf(model, program), QStringLiteral("1401.5"));
    EXPECT_EQ(model.total().toPlainText(), QStringLiteral("1401.5")) << "the footer follows the update";
    EXPECT_EQ(model.monthTotal(7), Money::fromRupiah(1040));
    // another account: the caller fills anew
    EXPECT_FALSE(model.updateItem(item("B", "Pemeliharaan gedung", "Belanja kayu", 5, {})));
    EXPECT_FALSE(model.updateItem(item("Z", "x", "y", 5, {})));
    EXPECT_TRUE(model.indexOfItem(QStringLiteral("C")).isValid());

    // An empty list leaves no rows.
    model.setItems({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(PlanModel, ItemsAreColouredByTheirCheckUnlessApproved)
{
    PlanModel model;
    // Each kind of check gets its own background and foreground colour, and the program row has
    // its own background.
    PlanItem expired = item("A", "Kegiatan", "Rekening", 1, {{1, 1}});
    expired.check = ReferenceCheck::AccountExpired;
    PlanItem price = item("B", "Kegiatan", "Rekening", 1, {{1, 1}});
    price.check = ReferenceCheck::PriceOutOfRange;
    model.setItems({expired, price});
    const QModelIndex a = model.indexOfItem(QStringLiteral("A"));
    const QModelIndex b = model.indexOfItem(QStringLiteral("B"));
    const auto colour = [&model](const QModelIndex& i, int role) {
        return model.data(i, role).value<QBrush>().color().name();
    };
    EXPECT_EQ(colour(a, Qt::BackgroundRole), QStringLiteral("#cc0005"));
    EXPECT_EQ(colour(a, Qt::ForegroundRole), QStringLiteral("#ffffff"));
    EXPECT_EQ(colour(b, Qt::BackgroundRole), QStringLiteral("#004266"));
    EXPECT_EQ(colour(b, Qt::ForegroundRole), QStringLiteral("#ff0000"));
    EXPECT_EQ(colour(model.index(0, 0), Qt::BackgroundRole), QStringLiteral("#ffeaea")) << "program row";

    // Without colouring, item rows have no background at all.
    model.setColoured(false);
    EXPECT_FALSE(model.data(model.indexOfItem(QStringLiteral("A")), Qt::BackgroundRole).isValid());
}

} // namespace
