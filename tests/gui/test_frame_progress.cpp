// The relay of long work's progress to the frame: from any thread to the window's, only while the window
// exists, and the cancel request the window makes.
#include "GuiTestSupport.h"
#include "TestFrame.h"
#include "db/TDM.h"
#include "gui/FrameProgress.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

TEST(FrameProgress, WorkerReportsReachTheFrameOnItsThreadAndStopWithTheWindow)
{
    TDM dm;
    TestFrame frame(dm);
    auto window = std::make_unique<QLabel>();
    FrameProgress relay(window.get(), frame, [label = window.get()](const QString& text) { label->setText(text); });

    std::thread worker([&relay] {
        relay.status(QStringLiteral("Init API"));
        relay.step(QStringLiteral("Kirim halaman 1"));
        relay.progress(3, 4);
    });
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return frame.progress == 75; }));
    EXPECT_EQ(frame.statusTexts, QStringList{QStringLiteral("Init API")});
    EXPECT_EQ(window->text(), QStringLiteral("Kirim halaman 1"));

    EXPECT_FALSE(relay.cancelRequested());
    relay.cancel();
    EXPECT_TRUE(relay.cancelRequested());

    // Reports after the window has gone are dropped, not delivered to a dead window.
    window.reset();
    relay.step(QStringLiteral("late"));
    relay.status(QStringLiteral("late"));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.statusTexts.size(), 1);
}

TEST(FrameProgress, PercentOfAnyTotal)
{
    struct Case
    {
        qint64 done, total;
        int percent;
    };
    const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {0, 10, 0}, {1, 3, 33}, {10, 10, 100}, {11, 10, 100}, {-1, 10, 0},
                          {4'000'000'000LL, 8'000'000'000LL, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(FrameProgress::percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}
