/*
 * Builds the ribbon from the ActionMain table: one tab per page, one captioned group per group
 * name on that page, and one large tool button per command whose entry has no parent. Commands
 * that name a parent go into a drop-down menu on the parent's button instead of getting a button
 * of their own. Each button is stored in m_buttons under its action name. applyHeight later uses
 * that map to give the drop-down buttons the height of a plain reference button.
 */
#include "gui/app/Ribbon.h"

#include "gui/app/ActionMain.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the group frame and hands back, through buttonRow, the row that the caller fills with
// buttons. The group's caption label sits below that row, and the stretch factor of 1 gives the
// row the spare height.
QWidget* makeGroup(const QString& caption, QWidget* page, QHBoxLayout*& buttonRow)
{
    auto* group = new QFrame(page);
    // The frame is named after its caption, e.g. a group captioned "Data" is named "group_Data".
    group->setObjectName(QStringLiteral("group_") + caption);
    group->setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(1);
    column->addLayout(buttonRow, 1);
    auto* label = new QLabel(caption, group);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #4a607a; font-size: 8pt;"));
    column->addWidget(label);
    return group;
}

QFrame* separator(QWidget* page)
{
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

Ribbon::Ribbon(const ActionMain& actions, QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("AdvToolBarPager1"));
    setDocumentMode(true);
    setUsesScrollButtons(false);
    // The height is fixed by the screen's dpi (86 pixels at 96): slim tabs and no vertical page margins leave
    // room for a 32-pixel icon, its caption and the group's caption.
    setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 1px 10px 2px 10px; border: 1px solid transparent; border-bottom: none; }"
        "QTabBar::tab:selected { background: #ffffff; border-color: #b9c9dc; color: #1d4f91; }"
        "QTabBar::tab:hover:!selected { background: #e3eef9; }"
        "QToolButton { padding: 0px 4px; } QToolButton:checked { background: #cfe3f7; }"));
    // Pages, groups and buttons appear in the order that ActionMain::pages(), groups() and table()
    // return them.
    for (const QString& pageCaption : ActionMain::pages()) {
        auto* page = new QWidget(this);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(2);
        bool first = true;
        for (const QString& groupCaption : ActionMain::groups(pageCaption)) {
            // A separator goes between groups only, never before the first group of a page.
            if (!first)
                row->addWidget(separator(page));
            first = false;
            QHBoxLayout* buttonRow = nullptr;
            row->addWidget(makeGroup(groupCaption, page, buttonRow));
            // The whole table is scanned for each group, so an entry shows up only on the page and
            // group it names. Entries with a parent are left to the menu loop below.
            for (const ActionEntry& entry : ActionMain::table()) {
                if (entry.page != pageCaption || entry.group != groupCaption || !entry.parent.isEmpty())
                    continue;
                auto* button = new QToolButton(page);
                button->setObjectName(QStringLiteral("btn") + entry.name);
                button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                button->setIconSize(QSize(32, 32));
                button->setAutoRaise(true);
                button->setDefaultAction(actions.action(entry.name));
                // Sub-commands drop down under their command's button.
                QMenu* menu = nullptr;
                // The table is scanned again for this command's sub-commands. The menu is created
                // at the first child found, so a command without children keeps a plain button.
                for (const ActionEntry& sub : ActionMain::table()) {
                    if (sub.parent != entry.name)
                        continue;
                    if (!menu)
                        menu = new QMenu(button);
                    menu->addAction(actions.action(sub.name));
                }
                if (menu) {
                    button->setMenu(menu);
                    // With MenuButtonPopup, a click on the button itself still runs its own
                    // action, and the arrow opens the menu.
                    button->setPopupMode(QToolButton::MenuButtonPopup);
                }
                buttonRow->addWidget(button);
                // insert replaces an earlier button stored under the same name, so for a repeated
                // name the map keeps the last button.
                m_buttons.insert(entry.name, button);
            }
        }
        // The trailing stretch packs the groups against the left edge.
        row->addStretch(1);
        addTab(page, pageCaption);
    }
}

void Ribbon::applyHeight(int logicalDpi)
{
    // For example, a dpi of 96 gives 96 - 10 = 86 pixels.
    setFixedHeight(heightForDpi(logicalDpi));
    // The reference height comes from a plain button. If that button does not exist, only the
    // ribbon's own height is set.
    const QToolButton* reference = button(QStringLiteral("actPenjab"));
    if (!reference)
        return;
    for (QToolButton* b : std::as_const(m_buttons)) {
        // Only buttons with a menu are resized, so that they match the plain reference button's
        // height.
        if (b->menu())
            b->setFixedHeight(reference->sizeHint().height());
    }
}
