// Work on the busy runner's thread: the user's clicks wait, except on the widget left open to them (a wait panel's
// cancel button), which the work can watch.
#include "GuiTestSupport.h"
#include "gui/BusyRunner.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(BusyRunnerTest, ClicksReachOnlyTheOpenWidgetWhileWorkRuns)
{
    // Test clicks go straight to the widget, past the queue that run() without an open widget holds back, so
    // only the gate is checked here; the other button is clicked first and must not count.
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QPushButton(QStringLiteral("Lain"), &window);
        auto* panel = new QWidget(&window);
        auto* cancel = new QPushButton(QStringLiteral("Batal"), panel);
        layout->addWidget(other);
        layout->addWidget(panel);
        window.show();
        waitUntil([] { return false; }, 50);

        std::atomic_bool cancelled{false};
        int otherClicks = 0;
        QObject::connect(cancel, &QPushButton::clicked, [&] { cancelled = true; });
        QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
        QTimer::singleShot(100, &window, [&] {
            QTest::mouseClick(other, Qt::LeftButton);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        bool seenByWork = false;
        int otherDuringWork = -1;
        BusyRunner runner;
        const auto work = [&] {
            for (int i = 0; i < 100 && !cancelled; ++i)
                QThread::msleep(10);
            seenByWork = cancelled;
        };
        runner.run(work, panel);
        otherDuringWork = otherClicks;
        EXPECT_TRUE(seenByWork);
        EXPECT_EQ(otherDuringWork, 0);
        EXPECT_FALSE(runner.busy());
        waitUntil([] { return false; }, 50);
    }
}

} // namespace
