#pragma once

#include <QRect>
#include <QSize>

// Placement of the main window's pictures for a client area, kept free of widgets so that it can be
// checked on its own.
namespace FrameLayout {

constexpr int MinWidth = 640;
constexpr int MinHeight = 480;
constexpr int LoginBoxTop = 218; // the login box sits this far below the top of the panel picture

QSize snapped(const QSize& size);

// Fits a picture of aspect w:h to an area, covering it; centred (towards zero) where it overflows.
QRect cover(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

// The background picture (1440:900) over the client area left of the login panel (panelWidth 0 when
// the panel is hidden).
QRect backgroundPicture(const QSize& client, int panelWidth);
// The login panel's picture (460:900) inside the panel, which spans the client height.
QRect loginPanelPicture(int panelWidth, int clientHeight);
// Top of the login box: its place on the panel picture, moved up (never above the client area's top) so
// that a box of boxHeight stays whole inside a client area of clientHeight.
int loginBoxTop(const QRect& panelPicture, int boxHeight, int clientHeight);

} // namespace FrameLayout
