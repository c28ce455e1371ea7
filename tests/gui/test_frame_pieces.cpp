/*
 * Tests the smaller pieces around the main frame: the splash window's fade, premultiplication,
 * flags, key and drag handling, the cached pictures and icons, the about dialog, the single help
 * window and the update dialog. The splash and help tests depend on Qt's event handling. Windows
 * freed with deleteLater are flushed by deleted(), and timer-driven steps are polled with
 * waitUntil. The update tests replace the browser with UrlOpenerGuard, which records URLs and
 * returns a fixed answer, so nothing is really opened.
 */
#include "GuiTestSupport.h"
#include "gui/app/ActionMain.h"
#include "gui/app/AppPictures.h"
#include "gui/app/CommandIcons.h"
#include "gui/app/AboutWindow.h"
#include "gui/app/TFormSplash.h"
#include "gui/app/HelpWindow.h"
#include "gui/app/UpdateWizard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Whether a widget freed by deleteLater() is gone.
bool deleted(const QPointer<QWidget>& widget)
{
    // Runs pending deleteLater deletions now instead of waiting for an event loop, so the QPointer
    // is already null if the widget was freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return widget.isNull();
}

// Builds a non-premultiplied ARGB32 image from row-major pixels. Height is size / width; for
// example, 6 pixels at width 3 give 3 × 2, with pixel 4 at (1, 1).
QImage straightImage(const std::vector<QRgb>& pixels, int width)
{
    QImage image(width, static_cast<int>(pixels.size()) / width, QImage::Format_ARGB32);
    for (size_t i = 0; i < pixels.size(); ++i)
        image.setPixel(static_cast<int>(i) % width, static_cast<int>(i) / width, pixels[i]);
    return image;
}

// ---------------------------------------------------------------------------------------------- splash

TEST(TFormSplash, FadeRisesStrictlyToOpaqueIn85Steps)
{
    // Steps are 8 at the bottom and shrink to 1 near the top, and 255 stays at 255.
    const struct
    {
        int from, to;
    } cases[] = {{0, 8}, {8, 16}, {223, 225}, {224, 225}, {250, 251}, {254, 255}, {255, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(TFormSplash::nextOpacity(c.from), c.to) << c.from;

    // Walks the fade from 0, asserting each step rises and never passes 255. This also makes the
    // loop end, and it must take exactly 85 steps, the same as fadeSteps().
    int steps = 0;
    for (int opacity = 0; opacity < 255; ++steps) {
        const int next = TFormSplash::nextOpacity(opacity);
        ASSERT_GT(next, opacity);
        ASSERT_LE(next, 255);
        opacity = next;
    }
    EXPECT_EQ(steps, 85);
    EXPECT_EQ(TFormSplash::fadeSteps(), 85);
}

TEST(TFormSplash, PremultiplyIsIntegerDivisionByTable)
{
    // All 65,536 pairs are checked against the truncating c * a / 255.
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(TFormSplash::premultiply(quint8(c), quint8(a)), c * a / 255) << "c=" << c << " a=" << a;
    }
    // Truncation, not rounding: these are where rounding would give one more.
    const struct
    {
        // For example, 1 × 254 = 254 and 254 / 255 truncates to 0.
        int c, a, expected;
    } cases[] = {{255, 255, 255}, {200, 0, 0},    {128, 128, 64},  {1, 254, 0},
                 {254, 254, 253}, {100, 200, 78}, {255, 128, 128}, {127, 255, 127}};
    for (const auto& k : cases)
        EXPECT_EQ(TFormSplash::premultiply(quint8(k.c), quint8(k.a)), k.expected) << k.c << "," << k.a;
}

TEST(TFormSplash, PremultipliedPictureUsesTheTable)
{
    // Six pixels form a 3 × 2 image with alpha from 255 down to 0. For example, (200, 100, 50,
    // 128) becomes (100, 50, 25, 128): 25600 / 255 = 100, 12800 / 255 = 50 and 6400 / 255 = 25.
    const std::vector<QRgb> pixels = {qRgba(255, 128, 1, 255), qRgba(200, 100, 50, 128), qRgba(255, 255, 255, 0),
                                      qRgba(1, 254, 127, 254), qRgba(9, 18, 27, 1),      qRgba(0, 0, 0, 77)};
    const QImage out = TFormSplash::premultiplied(straightImage(pixels, 3));
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(out.size(), QSize(3, 2));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const QRgb in = pixels[i];
        const int a = qAlpha(in);
        const QRgb expected = qRgba(qRed(in) * a / 255, qGreen(in) * a / 255, qBlue(in) * a / 255, a);
        // The stored words of row i / 3 are read directly, at column i % 3, so the premultiplied
        // values themselves are compared.
        EXPECT_EQ(reinterpret_cast<const QRgb*>(out.constScanLine(int(i) / 3))[i % 3], expected) << i;
    }

    // A picture without alpha is opaque and keeps its colours.
    QImage opaque(2, 1, QImage::Format_RGB32);
    // RGB32 counts as alpha 255, and c × 255 / 255 = c leaves each channel unchanged.
    opaque.fill(QColor(10, 20, 30));
    const QImage fromOpaque = TFormSplash::premultiplied(opaque);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(fromOpaque.constScanLine(0))[1], qRgba(10, 20, 30, 255));
}

TEST(TFormSplash, BorderlessOnTopWithoutFocusCentredAtPictureSize)
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 128));
    QPointer<TFormSplash> splash = new TFormSplash(picture);
    const Qt::WindowFlags flags = splash->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(splash->windowType(), Qt::Tool);
    EXPECT_TRUE(splash->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(splash->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(splash->size(), QSize(40, 30));
    // The window is expected to be centred on the primary screen's available area, at the
    // picture's 40 × 30 size.
    EXPECT_EQ(splash->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    // The picture is kept premultiplied: (200, 100, 50, 128) becomes (100, 50, 25, 128).
    EXPECT_EQ(splash->picture().pixel(5, 5), qRgba(100, 50, 25, 128));
    // The window starts fully transparent until the fade raises it.
    EXPECT_EQ(splash->windowOpacity(), 0.0);
    delete splash.data();

    // Without a picture it shows the program's own.
    TFormSplash standard;
    // The default picture is AppPictures' splash, which is 520 × 320.
    EXPECT_EQ(standard.size(), AppPictures::splashPicture().size());
}

TEST(TFormSplash, FadeRunsOnTheTimerThenHolds)
{
    TFormSplash splash;
    splash.show();
    splash.startFade();
    // startFade returns at once; the steps come from the timer.
    EXPECT_FALSE(splash.fadeDone());
    EXPECT_LT(splash.opacity(), 255);

    std::vector<int> seen;
    // Records each new opacity while polling. Because the values must be strictly rising and
    // number more than two, the fade cannot have jumped to 255 in one step.
    ASSERT_TRUE(waitUntil([&] {
        if (seen.empty() || seen.back() != splash.opacity())
            seen.push_back(splash.opacity());
        return splash.fadeDone();
    }));
    EXPECT_EQ(splash.opacity(), 255);
    EXPECT_EQ(splash.windowOpacity(), 1.0);
    EXPECT_GT(seen.size(), 2u); // the fade was watched on its way up
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    // After the fade, a single-shot 2000 ms hold timer runs and the window stays up.
    EXPECT_TRUE(splash.holdTimer().isActive());
    EXPECT_TRUE(splash.holdTimer().isSingleShot());
    EXPECT_EQ(splash.holdTimer().interval(), 2000);
    EXPECT_TRUE(splash.isVisible());
}

TEST(TFormSplash, AnyKeyClosesAndFreesIt)
{
    // The splash never has the focus, so keys typed into another window count too.
    QWidget mainWindow;
    mainWindow.show();
    const struct
    {
        Qt::Key key;
        bool toSplash;
    } cases[] = {{Qt::Key_Escape, true}, {Qt::Key_A, true}, {Qt::Key_Space, false}, {Qt::Key_Shift, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QPointer<QWidget> splash = new TFormSplash;
        splash->show();
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(c.toSplash ? splash.data() : &mainWindow, &press);
        EXPECT_TRUE(deleted(splash));
        // Frees a splash that survived, so one failed case does not leak into the next.
        if (splash)
            delete splash.data();
    }

    // Hidden, it lets keys pass without closing.
    QPointer<QWidget> hidden = new TFormSplash;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&mainWindow, &press);
    EXPECT_FALSE(deleted(hidden));
    delete hidden.data();
}

TEST(TFormSplash, DraggingAnywhereMovesIt)
{
    TFormSplash splash;
    splash.show();
    const QPoint start = splash.pos();
    // Builds a mouse event whose global position is the splash's screen origin plus the local
    // point.
    const auto send = [&splash](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(splash.mapToGlobal(QPoint()) + local), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&splash, &event);
    };
    // Pressing at (200, 100) and moving to (230, 125) with the left button held moves the window
    // by (30, 25).
    send(QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(230, 125), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(splash.pos(), start + QPoint(30, 25));
    send(QEvent::MouseButtonRelease, QPoint(200, 100), Qt::LeftButton, Qt::NoButton);
    // Without a button held the pointer moves alone.
    send(QEvent::MouseMove, QPoint(260, 160), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(splash.pos(), start + QPoint(30, 25));
}

// ------------------------------------------------------------------------------------------- pictures

TEST(AppPictures, SizesAndDrawnOnce)
{
    const struct
    {
        const char* name;
        QPixmap (*picture)();
        QSize size;
    } cases[] = {
        {"splash", &AppPictures::splashPicture, QSize(520, 320)},
        {"background", &AppPictures::backgroundPicture, QSize(1440, 900)},
        {"loginPanel", &AppPictures::loginPanelPicture, QSize(460, 900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An equal cacheKey on the second call means the same pixmap comes back rather than a
        // redrawn one.
        const QPixmap first = c.picture();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.size(), c.size);
        EXPECT_EQ(c.picture().cacheKey(), first.cacheKey());
    }
    // Each icon must be built once and carry both 16 × 16 and 32 × 32 sizes.
    for (QIcon (*icon)() : {&AppPictures::onlineIcon, &AppPictures::offlineIcon, &AppPictures::appIcon}) {
        ASSERT_FALSE(icon().isNull());
        EXPECT_EQ(icon().cacheKey(), icon().cacheKey());
        EXPECT_TRUE(icon().availableSizes().contains(QSize(16, 16)));
        EXPECT_TRUE(icon().availableSizes().contains(QSize(32, 32)));
    }
}

TEST(AppPictures, PictureContents)
{
    EXPECT_EQ(AppPictures::backgroundColor(), QColor(245, 251, 254));
    const QImage background = AppPictures::backgroundPicture().toImage();
    EXPECT_EQ(background.pixelColor(0, 0), QColor(245, 251, 254));

    // The splash card floats on a transparent margin.
    const QImage splash = AppPictures::splashPicture().toImage();
    // At 520 × 320, both corners are transparent and the centre (260, 160) is opaque.
    EXPECT_EQ(qAlpha(splash.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(splash.pixel(519, 319)), 0);
    EXPECT_EQ(qAlpha(splash.pixel(260, 160)), 255);

    // The login box's area is left plain: every row below its top is one colour.
    const QImage panel = AppPictures::loginPanelPicture().toImage();
    // Rows at the login box top, at 400 and at 899 must each be one colour, while a row near the
    // top must differ from the box-top row.
    for (int y : {AppPictures::loginBoxTop(), 400, 899}) {
        const QRgb first = panel.pixel(0, y);
        for (int x = 1; x < panel.width(); ++x)
            ASSERT_EQ(panel.pixel(x, y), first) << "x=" << x << " y=" << y;
    }
    EXPECT_NE(panel.pixel(10, 10), panel.pixel(10, AppPictures::loginBoxTop()));

    // Online is a green dot, offline a grey one.
    const QColor online = AppPictures::onlineIcon().pixmap(32, 32).toImage().pixelColor(18, 18);
    EXPECT_GT(online.green(), online.red() + 40);
    EXPECT_GT(online.green(), online.blue() + 40);
    const QColor offline = AppPictures::offlineIcon().pixmap(32, 32).toImage().pixelColor(18, 18);
    EXPECT_LT(std::abs(offline.red() - offline.green()), 30);
    EXPECT_LT(std::abs(offline.green() - offline.blue()), 30);
}

TEST(AppPictures, DrawingTimeIsReported)
{
    // The cache is cleared so each step below really draws.
    AppPictures::clearCache();
    // Draws a 32 × 32 icon for every entry of ActionMain's table.
    const auto commands = [] {
        for (const ActionEntry& e : ActionMain::table())
            CommandIcons::commandIcon(e.name).pixmap(32, 32);
    };
    const struct
    {
        const char* name;
        std::function<void()> draw;
    } steps[] = {
        {"splash", [] { AppPictures::splashPicture(); }},
        {"background", [] { AppPictures::backgroundPicture(); }},
        {"login panel", [] { AppPictures::loginPanelPicture(); }},
        {"status icons", [] { AppPictures::onlineIcon(), AppPictures::offlineIcon(); }},
        {"program icon", [] { AppPictures::appIcon(); }},
        {"command icons", commands},
    };
    // Reported, not asserted: timings belong to the benchmarks. The processor time beside the wall time
    // tells a busy machine from slow drawing.
    qint64 total = 0;
    std::clock_t totalCpu = 0;
    for (const auto& step : steps) {
        QElapsedTimer timer;
        timer.start();
        // Wall time comes from QElapsedTimer in nanoseconds and processor time from std::clock in
        // ticks. Both are printed in ms; for example, 5000 ticks at a CLOCKS_PER_SEC of 1,000,000
        // is 5 ms.
        const std::clock_t cpu = std::clock();
        step.draw();
        const qint64 ns = timer.nsecsElapsed();
        const std::clock_t cpuUsed = std::clock() - cpu;
        total += ns;
        totalCpu += cpuUsed;
        std::printf("[ info     ] %-17s %6.2f ms (processor %6.2f ms)\n", step.name, ns / 1e6,
                    cpuUsed * 1000.0 / CLOCKS_PER_SEC);
    }
    std::printf("[ info     ] every picture     %6.2f ms (processor %6.2f ms)\n", total / 1e6,
                totalCpu * 1000.0 / CLOCKS_PER_SEC);
    // Drawn again after clearing, so they are new pictures.
    EXPECT_FALSE(AppPictures::splashPicture().isNull());
}

// ---------------------------------------------------------------------------------------------- about

TEST(AboutWindow, ShowsTheTextNameAndVersion)
{
    // The HTML is expected to become plain text in the read-only browser. The version label joins
    // "Versi " with TOLIP_VERSION_TEXT by literal concatenation.
    AboutWindow about(QStringLiteral("<p>Dikembangkan untuk <b>bendahara</b> sekolah.</p>"));
    EXPECT_EQ(about.windowTitle(), "Tentang Aplikasi");
    EXPECT_TRUE(about.isModal());
    auto* browser = about.findChild<QTextBrowser*>("browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isReadOnly());
    EXPECT_EQ(browser->toPlainText(), "Dikembangkan untuk bendahara sekolah.");
    EXPECT_EQ(about.findChild<QLabel*>("product")->text(), "TOLIP");
    EXPECT_EQ(about.findChild<QLabel*>("version")->text(), QStringLiteral("Versi " TOLIP_VERSION_TEXT));

    about.show();
    auto* close = about.findChild<QPushButton*>("close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Tutup");
    // Closing accepts the dialog and hides it.
    close->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

// ----------------------------------------------------------------------------------------------- help

class HelpWindowTest : public ::testing::Test
{
protected:
    // Writes a UTF-8 page with an anchor at the top, 200 paragraphs and an anchor at the end, so
    // there is room to scroll. The QFile closes when it goes out of scope, before any test reads
    // it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString html = QStringLiteral("<html><body><h1><a name=\"awal\">Awal</a></h1>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<p>Paragraf %1 tentang Buku Kas Umum.</p>").arg(i);
        html += QStringLiteral("<h2><a name=\"akhir\">Akhir</a></h2><p>Selesai.</p></body></html>");
        m_file = m_dir.filePath(QStringLiteral("bantuan.html"));
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
    }

    // Closes whichever help window is open and checks it was freed, so the next test starts
    // without one.
    void TearDown() override
    {
        QPointer<QWidget> window = HelpWindow::instance();
        if (window)
            window->close();
        EXPECT_TRUE(deleted(window));
    }

    // Both helpers go through instance(), so they need a help window to exist.
    static QTextBrowser* browser() { return HelpWindow::instance()->findChild<QTextBrowser*>("browser"); }
    static int scroll() { return browser()->verticalScrollBar()->value(); }

    QTemporaryDir m_dir;
    QString m_file;
};

TEST_F(HelpWindowTest, OneWindowShowsTheFileAtTheAnchor)
{
    HelpWindow* window = HelpWindow::showHelp(m_file, QStringLiteral("akhir"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(HelpWindow::instance(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Bantuan TOLIP");
    EXPECT_EQ(browser()->source(), QUrl::fromLocalFile(m_file));
    EXPECT_TRUE(browser()->toPlainText().contains("Paragraf 199"));
    // The scroll position at the end anchor must be past the top and is kept for the End case.
    const int atEnd = scroll();
    EXPECT_GT(atEnd, 0);

    enum Place { Stays, Top, End };
    // The cases run in order on the same window, each compared with the position just before its
    // call. An empty or unknown anchor leaves the position alone, "awal" goes near the top, and
    // "akhir" returns to exactly atEnd.
    const struct
    {
        QString context;
        Place place;
    } cases[] = {
        {QString(), Stays},
        {QStringLiteral("tidak-ada"), Stays}, // an unknown anchor does not jump to the top
        {QStringLiteral("awal"), Top},
        {QStringLiteral("tidak-ada"), Stays},
        {QStringLiteral("akhir"), End},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context.toStdString());
        const int before = scroll();
        // Every call returns the one existing window rather than a new one.
        EXPECT_EQ(HelpWindow::showHelp(m_file, c.context), window);
        switch (c.place) {
        case Stays:
            EXPECT_EQ(scroll(), before);
            break;
        case Top:
            EXPECT_LT(scroll(), 20); // the page's margin above the first heading
            break;
        case End:
            EXPECT_EQ(scroll(), atEnd);
            break;
        }
    }
}

TEST_F(HelpWindowTest, MissingFileIsNamedThenTheFileComesBack)
{
    const QString missing = m_dir.filePath(QStringLiteral("tidak-ada.html"));
    HelpWindow::showHelp(m_file, QStringLiteral("akhir"));
    HelpWindow::showHelp(missing, QStringLiteral("akhir"));
    // The message names the missing path with the platform's separators.
    EXPECT_EQ(browser()->toPlainText(), "File bantuan tidak ditemukan: " + QDir::toNativeSeparators(missing));

    // The same file as before must be read again, not taken as already shown.
    HelpWindow::showHelp(m_file, QStringLiteral("akhir"));
    EXPECT_TRUE(browser()->toPlainText().contains("Paragraf 199"));
    EXPECT_GT(scroll(), 0);
}

TEST_F(HelpWindowTest, ClosedWindowIsFreedAndMadeAgain)
{
    QPointer<QWidget> first = HelpWindow::showHelp(m_file);
    // Closing frees the window and clears instance(); the next showHelp makes a new visible one.
    first->close();
    EXPECT_TRUE(deleted(first));
    EXPECT_EQ(HelpWindow::instance(), nullptr);
    HelpWindow* second = HelpWindow::showHelp(m_file);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(HelpWindowTest, InstalledHelpCoversTheProgram)
{
    const QString file = HelpWindow::defaultHelpFile();
    ASSERT_TRUE(QFile::exists(file)) << qPrintable(file);
    HelpWindow::showHelp(file);
    EXPECT_FALSE(browser()->toPlainText().startsWith("File bantuan tidak ditemukan"));

    QSet<QString> anchors;
    // Collects the anchor names of every fragment in every block of the loaded document.
    for (QTextBlock block = browser()->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString& name : it.fragment().charFormat().anchorNames())
                anchors.insert(name);
        }
    }
    for (const char* anchor :
         {"login", "ribbon", "FormDashboardNew", "FormDashboard", "FormPenjab", "FormBelanja2021", "FormBelanja",
          "Formaktivasikertaskerja", "FormAktivasiBKU", "FormBKU", "FormBKUSisa", "FormUbahPassword"})
        EXPECT_TRUE(anchors.contains(anchor)) << anchor;

    const QString text = browser()->toPlainText();
    // every character reference was understood
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("&#?\\w+;"))));
    for (const char* words : {"Tahun Angaran",
                              "Ingatkan saya",
                              "Lupa Password",
                              "Cek Status",
                              "Utama",
                              "Penganggaran",
                              "Penatausahaan",
                              "Utilitas",
                              "Masuk",
                              "Keluar",
                              "Dasbor",
                              "Sinkron",
                              "Penanggung Jawab",
                              "Aktivasi Kertas Kerja",
                              "Pengesahan",
                              "Aktivasi BKU",
                              "Buku Kas Umum",
                              "BKU SiLPA",
                              "Ubah Password",
                              "Registrasi Awal",
                              "Cek Pembaharuan Aplikasi",
                              "Tile Vertically",
                              "About",
                              "DUMAClient",
                              "baris status",
                              "Tab jendela"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
}

// --------------------------------------------------------------------------------------------- update

// Replaces the system browser for one test.
class UrlOpenerGuard
{
public:
    // The opener records each URL and returns the fixed answer. It captures this, so each test
    // declares the guard before the wizard and the guard is destroyed last.
    explicit UrlOpenerGuard(bool answer)
    {
        UpdateWizard::setUrlOpener([this, answer](const QUrl& url) {
            opened.push_back(url);
            return answer;
        });
    }
    // Installs an empty function again when the guard goes away.
    ~UrlOpenerGuard() { UpdateWizard::setUrlOpener({}); }

    std::vector<QUrl> opened;
};

const QString kUrl = QStringLiteral("https://unduh.sekolah.example/tolip/tolip-3.5.0.exe");
const QString kNotes = QStringLiteral("Perbaikan cetak BKU.\nPenambahan dasbor.");

// Finds a child by object name, returning null if absent, so tests can check both presence and
// absence.
template <typename T> T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

TEST(UpdateWizard, NewerVersionOffersTheDownload)
{
    UrlOpenerGuard opener(true);
    // The installed version comes first and the offered one second.
    UpdateWizard wizard("3.4.288", "3.5.0", kUrl, kNotes, true);
    EXPECT_EQ(wizard.windowTitle(), "Update Terbaru");
    EXPECT_TRUE(wizard.isModal());
    EXPECT_EQ(child<QLabel>(wizard, "title")->text(), "Versi baru tersedia: 3.5.0");
    EXPECT_EQ(child<QLabel>(wizard, "installed")->text(), "Versi yang terpasang: 3.4.288");
    EXPECT_EQ(child<QPlainTextEdit>(wizard, "notes")->toPlainText(), kNotes);
    EXPECT_TRUE(child<QPlainTextEdit>(wizard, "notes")->isReadOnly());
    EXPECT_EQ(child<QPushButton>(wizard, "later")->text(), "Nanti");
    // With a newer version offered, there is no close button.
    EXPECT_EQ(child<QPushButton>(wizard, "close"), nullptr);
    auto* download = child<QPushButton>(wizard, "download");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text(), "Unduh");
    EXPECT_TRUE(download->isEnabled());

    wizard.show();
    // Download opens kUrl exactly once, then accepts and hides the dialog.
    download->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl(kUrl));
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(wizard.isVisible());
}

TEST(UpdateWizard, LaterOpensNothing)
{
    UrlOpenerGuard opener(true);
    UpdateWizard wizard("3.4.288", "3.5.0", kUrl, kNotes, true);
    wizard.show();
    // Later rejects the dialog without opening anything.
    child<QPushButton>(wizard, "later")->click();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST(UpdateWizard, FailedOpenKeepsTheWindowWithAMessage)
{
    UrlOpenerGuard opener(false);
    UpdateWizard wizard("3.4.288", "3.5.0", kUrl, kNotes, true);
    wizard.show();
    // The error label stays hidden until a failed open.
    EXPECT_FALSE(child<QLabel>(wizard, "error")->isVisible());
    child<QPushButton>(wizard, "download")->click();
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(child<QLabel>(wizard, "error")->isVisible());
    EXPECT_EQ(child<QLabel>(wizard, "error")->text(), "Alamat unduhan tidak dapat dibuka: " + kUrl);
}

TEST(UpdateWizard, LatestVersionOnlyCloses)
{
    UrlOpenerGuard opener(true);
    // With equal versions and the last flag false, only the title and a close button exist; the
    // other four widgets are not created at all.
    UpdateWizard wizard("3.4.288", "3.4.288", kUrl, kNotes, false);
    EXPECT_EQ(child<QLabel>(wizard, "title")->text(), "Aplikasi sudah versi terbaru (3.4.288)");
    for (const char* name : {"download", "later", "notes", "installed"})
        EXPECT_EQ(child<QWidget>(wizard, name), nullptr) << name;
    wizard.show();
    auto* close = child<QPushButton>(wizard, "close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Tutup");
    close->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(opener.opened.empty());
}

TEST(UpdateWizard, OnlyWebAddressesCanBeOpened)
{
    // http and https with a host are enabled, even with surrounding spaces. An empty address,
    // other schemes and a scheme without a host leave Download disabled.
    const struct
    {
        QString url;
        bool allowed;
    } cases[] = {
        {kUrl, true},
        {"http://10.0.0.5/tolip.zip", true},
        {"  https://unduh.example/a  ", true},
        {"", false},
        {"file:///tmp/tolip-setup.sh", false},
        {"ftp://unduh.example/tolip.zip", false},
        {"javascript:alert(1)", false},
        {"https://", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        UpdateWizard wizard("3.4.288", "3.5.0", c.url, kNotes, true);
        EXPECT_EQ(child<QPushButton>(wizard, "download")->isEnabled(), c.allowed);
    }
}

} // namespace
