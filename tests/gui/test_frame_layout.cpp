#include "gui/app/FrameLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameLayout, PicturesCoverTheirAreaAndAreCentredWhereTheyOverflow)
{
    struct Case
    {
        QSize client;
        int panel;
        QRect background;
    };
    const Case cases[] = {
        // Exactly the picture's shape.
        {{1440, 900}, 0, {0, 0, 1440, 900}},
        // Narrow area: height-bound, centred horizontally (halving towards zero).
        {{720, 900}, 0, {-360, 0, 1440, 900}},
        {{721, 900}, 0, {-359, 0, 1440, 900}},
        // Wide area: width-bound, moved up by half the overflow.
        {{1600, 900}, 0, {0, -50, 1600, 1000}},
        // The visible login panel takes its width from the area.
        {{1200, 800}, 458, {-269, 0, 1280, 800}},
        // Halves round to even: 900 * 1001 / 1440 = 625.625 -> 626, and 1440 / (900 / 625) = 1000 exactly.
        {{1001, 600}, 0, {0, -13, 1001, 626}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height() << " panel " << c.panel);
        EXPECT_EQ(FrameLayout::backgroundPicture(c.client, c.panel), c.background);
    }
}

TEST(FrameLayout, LoginPanelPictureAndBox)
{
    // 458 px panel, 900 px high: 460/458 > 900/900, so the picture takes the height and is centred.
    const QRect picture = FrameLayout::loginPanelPicture(458, 900);
    EXPECT_EQ(picture, QRect(-1, 0, 460, 900));
    EXPECT_EQ(FrameLayout::loginBoxTop(picture, 250, 900), 218);
    // A low window: width-bound and moved up. The box would follow the picture's top out of the client
    // area; it stays whole inside it instead.
    const QRect low = FrameLayout::loginPanelPicture(458, 450);
    EXPECT_EQ(low, QRect(0, -223, 458, 896));
    struct Case
    {
        QRect picture;
        int box;
        int client;
        int top;
    };
    const Case cases[] = {
        {low, 250, 450, 0},       // the picture's place (-5) is above the client area
        {picture, 250, 400, 150}, // the picture's place (218) would cut the box's bottom off
        {picture, 250, 468, 218}, // exactly fits
        {picture, 500, 300, 0},   // a box higher than the client area keeps its top (the e-mail box) visible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << " client " << c.client);
        EXPECT_EQ(FrameLayout::loginBoxTop(c.picture, c.box, c.client), c.top);
    }
}

TEST(FrameLayout, SizeSnapsToTheMinimum)
{
    EXPECT_EQ(FrameLayout::snapped({300, 200}), QSize(640, 480));
    EXPECT_EQ(FrameLayout::snapped({800, 300}), QSize(800, 480));
    EXPECT_EQ(FrameLayout::snapped({1024, 768}), QSize(1024, 768));
}

} // namespace
