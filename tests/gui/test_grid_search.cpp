// Finding items of a grid by a piece of their description: case, order, no wrap-around, the position kept
// across manual moves, group rows.
#include "gui/budget/TFormDialogSearch.h"
#include "gui/budget/TcxGridViewSearch.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Column 0 a number, column 1 the description.
void fill(QStandardItemModel& model, const QStringList& descriptions)
{
    model.setColumnCount(2);
    for (int i = 0; i < descriptions.size(); ++i)
        model.appendRow({new QStandardItem(QString::number(i)), new QStandardItem(descriptions[i])});
}

// The first search for "atk" lands on row 3, "Beli ATK kantor", with capitals matching small
// letters. The search keeps its own position, so it continues below row 3 even after the view is
// moved by hand to row 0, and next finds row 7, "Map dan atk". Nothing matches below row 7, so the
// third call fails and the current row stays at 7.
TEST(GridSearch, FindsInDisplayOrderWithoutWrappingAround)
{
    QStandardItemModel model;
    fill(model, {"Honor guru", "Beli kertas", "Spidol", "Beli ATK kantor", "Listrik", "Air", "Internet",
                 "Map dan atk", "Cat"});
    QTableView view;
    view.setModel(&model);
    TcxGridViewSearch search(&view);

    EXPECT_TRUE(search.Search(1, QStringLiteral("atk")));
    EXPECT_EQ(view.currentIndex().row(), 3) << "capitals match small letters";
    EXPECT_EQ(view.currentIndex().column(), 1);
    // a manual move does not change where the next search continues
    view.setCurrentIndex(model.index(0, 1));
    // Without a text the search reuses the last one, "atk".
    EXPECT_TRUE(search.Search(1));
    EXPECT_EQ(view.currentIndex().row(), 7);
    EXPECT_FALSE(search.Search(1)) << "no wrap-around";
    EXPECT_EQ(view.currentIndex().row(), 7);
    EXPECT_EQ(search.currentRowIndex(), 7);

    // After the reset the search starts from the top again, so "ATK" finds row 3 a second time.
    search.ResetPosition();
    EXPECT_TRUE(search.Search(1, QStringLiteral("ATK")));
    EXPECT_EQ(view.currentIndex().row(), 3);

    search.ResetPosition();
    EXPECT_FALSE(search.Search(1, QString())) << "an empty text finds nothing";
    EXPECT_FALSE(search.Search(1, QStringLiteral("tidak ada")));
}

TEST(GridSearch, GroupRowsAreWalkedButNeverMatch)
{
    QStandardItemModel model;
    model.setColumnCount(2);
    // The group's own description, "Pengadaan ATK", contains the text too, yet the search has to
    // skip it and land on the child row "Beli ATK".
    auto* group = new QStandardItem(QStringLiteral("Kegiatan"));
    auto* groupText = new QStandardItem(QStringLiteral("Pengadaan ATK"));
    group->appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("Beli ATK"))});
    model.appendRow({group, groupText});
    auto* collapsed = new QStandardItem(QStringLiteral("Tertutup"));
    collapsed->appendRow({new QStandardItem(QStringLiteral("2")), new QStandardItem(QStringLiteral("ATK tersembunyi"))});
    model.appendRow({collapsed, new QStandardItem()});
    QTreeView view;
    view.setModel(&model);
    // Only the first group is expanded, so the child of "Tertutup" is never displayed.
    view.expand(model.index(0, 0));

    TcxGridViewSearch search(&view);
    ASSERT_TRUE(search.Search(1, QStringLiteral("atk")));
    EXPECT_EQ(model.data(view.currentIndex()).toString(), QStringLiteral("Beli ATK")) << "the item, not its group";
    EXPECT_FALSE(search.Search(1)) << "rows of a closed group are not displayed";
}

TEST(GridSearch, DialogHasItsEdit)
{
    // The dialog is checked only for its title and the width of its edit.
    TFormDialogSearch dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("FormDialogSearch"));
    EXPECT_EQ(dialog.RzEdit1->width(), 315);
}

} // namespace
