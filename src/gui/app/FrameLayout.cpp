/*
 * Pure geometry for the main window's pictures. cover scales a picture to fill an area at its
 * aspect, the two picture helpers call it with their fixed sizes, and loginBoxTop clamps the box's
 * place on the panel picture to the client area.
 */
#include "gui/app/FrameLayout.h"

#include <algorithm>
#include <cmath>

namespace FrameLayout {

QSize snapped(const QSize& size)
{
    return {std::max(size.width(), MinWidth), std::max(size.height(), MinHeight)};
}

QRect cover(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0)
        return {0, 0, 0, 0};
    const double w = pictureWidth;
    const double h = pictureHeight;
    int width = 0;
    int height = 0;
    // Height-bound when h / area height < w / area width; halves round to even.
    if (h / areaHeight < w / areaWidth) {
        height = areaHeight;
        width = static_cast<int>(std::nearbyint(w / (h / areaHeight)));
    } else {
        width = areaWidth;
        height = static_cast<int>(std::nearbyint(h / (w / areaWidth)));
    }
    const int top = height > areaHeight ? -((height - areaHeight) / 2) : 0;
    const int left = width > areaWidth ? -((width - areaWidth) / 2) : 0;
    return {left, top, width, height};
}

QRect backgroundPicture(const QSize& client, int panelWidth)
{
    return cover(1440, 900, client.width() - panelWidth, client.height());
}

QRect loginPanelPicture(int panelWidth, int clientHeight)
{
    return cover(460, 900, panelWidth, clientHeight);
}

int loginBoxTop(const QRect& panelPicture, int boxHeight, int clientHeight)
{
    const int onPicture = panelPicture.top() + LoginBoxTop;
    return std::max(0, std::min(onPicture, clientHeight - boxHeight));
}

} // namespace FrameLayout
