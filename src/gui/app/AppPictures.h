#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn in code so that the installation needs no image files. Each is drawn
// once per process on first use and kept; call from the user-interface thread only.
namespace AppPictures {

// Colour of the main window's empty area, also the top of the background picture.
QColor backgroundColor();

// 520x320 card on a transparent margin with a soft shadow: product name, subtitle and version.
QPixmap splashPicture();
// 1440x900 background of the main window.
QPixmap backgroundPicture();
// 460x900 panel behind the login box; everything from loginBoxTop() down is left plain for the box.
QPixmap loginPanelPicture();
constexpr int loginBoxTop()
{
    return 218;
}

QIcon onlineIcon();
QIcon offlineIcon();
QIcon appIcon();

// Forgets every drawn picture; the next use draws it again (to measure the drawing).
void clearCache();

} // namespace AppPictures
