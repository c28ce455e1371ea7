// The command icons: every command has its own picture from the shipped icon set, drawn in the set's ink,
// and the ribbon's large buttons show them at 32 pixels without clipping their captions.
#include "gui/app/ActionMain.h"
#include "gui/app/CommandIcons.h"
#include "gui/app/Ribbon.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QColor kInk(0x1d, 0x4f, 0x91);

struct Ink
{
    int opaque = 0; // fully covered pixels
    int offInk = 0; // of those, the ones not in the icon colour
};

Ink inkOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 255)
                continue;
            ++ink.opaque;
            if (std::abs(c.red() - kInk.red()) > 10 || std::abs(c.green() - kInk.green()) > 10 ||
                std::abs(c.blue() - kInk.blue()) > 10)
                ++ink.offInk;
        }
    }
    return ink;
}

} // namespace

TEST(CommandIcons, EveryCommandDrawsItsOwnIconInTheInk)
{
    for (const ActionEntry& e : ActionMain::table()) {
        SCOPED_TRACE(e.name.toStdString());
        const QString file = CommandIcons::commandIconFile(e.name);
        EXPECT_NE(file, CommandIcons::fallbackIconFile());
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();

        const QIcon icon = CommandIcons::commandIcon(e.name);
        const QPixmap normal = icon.pixmap(32, 32);
        ASSERT_FALSE(normal.isNull());
        EXPECT_EQ(normal.size(), QSize(32, 32));
        // Drawn, and in the ink rather than the black that an unresolved currentColor gives.
        const Ink ink = inkOf(normal);
        EXPECT_GE(ink.opaque, 20);
        EXPECT_EQ(ink.offInk, 0);
        // A disabled command looks different from an enabled one.
        EXPECT_NE(icon.pixmap(32, 32, QIcon::Disabled).toImage(), normal.toImage());
        EXPECT_FALSE(icon.pixmap(16, 16).isNull());
    }
}

TEST(CommandIcons, OnlySubCommandsOfTheSameCutShareAnIcon)
{
    // Buttons of the ribbon (and the keyboard-only command) each have their own icon; a drop-down item
    // may share its icon only with other drop-down items (the quarter, stage, month or unit cut).
    QMap<QString, QString> topLevel; // file -> command
    QMap<QString, QStringList> sub;
    for (const ActionEntry& e : ActionMain::table()) {
        const QString file = CommandIcons::commandIconFile(e.name);
        if (e.parent.isEmpty()) {
            EXPECT_FALSE(topLevel.contains(file))
                << e.name.toStdString() << " and " << topLevel.value(file).toStdString() << " share "
                << file.toStdString();
            topLevel.insert(file, e.name);
        } else {
            sub[file].append(e.name);
        }
    }
    for (auto it = sub.cbegin(); it != sub.cend(); ++it)
        EXPECT_FALSE(topLevel.contains(it.key()))
            << it.value().join(' ').toStdString() << " look like " << topLevel.value(it.key()).toStdString();
}

TEST(CommandIcons, UnknownCommandGetsThePlainIcon)
{
    for (const char* name : {"", "actNoSuchThing", "login", "actBKU "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CommandIcons::commandIconFile(QString::fromUtf8(name)), CommandIcons::fallbackIconFile());
        EXPECT_FALSE(CommandIcons::commandIcon(QString::fromUtf8(name)).pixmap(32, 32).isNull());
    }
}

TEST(CommandIcons, ShippedFilesAreUsedAndLicensed)
{
    QSet<QString> used{CommandIcons::fallbackIconFile()};
    for (const ActionEntry& e : ActionMain::table())
        used.insert(CommandIcons::commandIconFile(e.name));
    for (const QString& name : CommandIcons::windowCommandNames())
        used.insert(CommandIcons::commandIconFile(name));
    const QDir dir(QStringLiteral(":/icons"));
    const QStringList svgs = dir.entryList({QStringLiteral("*.svg")}, QDir::Files);
    ASSERT_FALSE(svgs.isEmpty());
    for (const QString& name : svgs)
        EXPECT_TRUE(used.contains(dir.filePath(name))) << "unused " << name.toStdString();
    EXPECT_EQ(svgs.size(), used.size());

    QFile licence(QStringLiteral(":/icons/LICENSE"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QByteArray text = licence.readAll();
    EXPECT_TRUE(text.startsWith("MIT License"));
    EXPECT_TRUE(text.contains("Permission is hereby granted, free of charge"));
    EXPECT_TRUE(text.contains("Paweł Kuna"));
}

TEST(CommandIcons, RibbonButtonsShowLargeIconsAndWholeCaptions)
{
    QObject owner;
    const ActionMain actions(&owner);
    EXPECT_EQ(actions.action(QStringLiteral("actBKU"))->icon().pixmap(32, 32).toImage(),
              CommandIcons::commandIcon(QStringLiteral("actBKU")).pixmap(32, 32).toImage());

    for (int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        Ribbon ribbon(actions);
        ribbon.resize(1400, 100);
        ribbon.applyHeight(dpi);
        ribbon.show();
        for (int page = 0; page < ribbon.count(); ++page) {
            ribbon.setCurrentIndex(page);
            QWidget* widget = ribbon.widget(page);
            widget->layout()->activate();
            const QRect area = widget->rect();
            for (QToolButton* b : widget->findChildren<QToolButton*>()) {
                SCOPED_TRACE(b->objectName().toStdString());
                EXPECT_EQ(b->iconSize(), QSize(32, 32));
                // Squeezed below its size hint, a button cuts its caption.
                EXPECT_GE(b->height(), b->sizeHint().height());
                EXPECT_TRUE(area.contains(QRect(b->mapTo(widget, QPoint()), b->size())));
            }
            for (QLabel* label : widget->findChildren<QLabel*>()) {
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_GE(label->height(), label->sizeHint().height());
                EXPECT_TRUE(area.contains(QRect(label->mapTo(widget, QPoint()), label->size())));
            }
        }
    }
}
