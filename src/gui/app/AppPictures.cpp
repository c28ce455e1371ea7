/*
 * Draws the program's pictures and icons with QPainter into QImages and hands them out as pixmaps
 * and icons, each kept in one heap Cache after it is drawn. Every public getter asks cache() for
 * the shared object, draws its member only while that member is null, and returns the stored one;
 * clearCache empties the members so the next call draws again. cache() creates the object on first
 * use and registers dropCache to delete it when the application object goes. drawTulip is shared
 * by the splash, login panel and application icon, while verticalGradient and drawSchool build the
 * background.
 */
#include "gui/app/AppPictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <utility>

namespace AppPictures {
namespace {

const QColor kBackground(245, 251, 254);
const QColor kBlueDark(31, 98, 160);
const QColor kBlueLight(58, 160, 216);
const QColor kInk(27, 79, 122);
const QColor kPetal(232, 80, 91);
const QColor kLeaf(76, 160, 96);

// One slot per picture; a null pixmap or icon means not drawn yet, which is the only test the
// getters use.
struct Cache
{
    QPixmap splash;
    QPixmap background;
    QPixmap loginPanel;
    QIcon online;
    QIcon offline;
    QIcon app;
};

// A function-local static pointer returned by reference, so cache(), dropCache and clearCache read
// and reset the same pointer; it is null before first use and again after dropCache.
Cache*& cacheSlot()
{
    static Cache* cache = nullptr;
    return cache;
}

void dropCache()
{
    delete cacheSlot();
    cacheSlot() = nullptr;
}

// Freed with the application rather than at static destruction, when the pixmaps' backend is gone.
Cache& cache()
{
    if (!cacheSlot()) {
        cacheSlot() = new Cache;
        // Registered only when a new Cache is created, so each Cache gets exactly one post routine
        // to free it.
        qAddPostRoutine(dropCache);
    }
    return *cacheSlot();
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont font(int pixelSize, bool bold)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The product's mark: a tulip in box r.
void drawTulip(QPainter& p, const QRectF& r, const QColor& petal, const QColor& leaf)
{
    // at maps fractions of the box to points: for r = (10, 20, 100, 200), at(0.5, 0.55) gives (60,
    // 130), the top of the stem.
    const auto at = [&r](qreal fx, qreal fy) { return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height()); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Stem width is 7% of the box width but at least 1 pixel: the 16-pixel application icon's box
    // is about 9.2 wide, which alone would give 0.65.
    p.setPen(QPen(leaf, std::max<qreal>(1.0, r.width() * 0.07), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(at(0.5, 0.55), at(0.5, 0.95));
    p.setPen(Qt::NoPen);
    p.setBrush(leaf);
    QPainterPath leftLeaf(at(0.5, 0.95));
    leftLeaf.quadTo(at(0.10, 0.82), at(0.16, 0.56));
    leftLeaf.quadTo(at(0.42, 0.68), at(0.5, 0.95));
    QPainterPath rightLeaf(at(0.5, 0.95));
    rightLeaf.quadTo(at(0.90, 0.84), at(0.86, 0.62));
    rightLeaf.quadTo(at(0.58, 0.72), at(0.5, 0.95));
    p.drawPath(leftLeaf);
    p.drawPath(rightLeaf);

    // Zigzag top of three petal points, then two curves down to the base at (0.5, 0.60), which
    // overlaps the stem's top at 0.55.
    QPainterPath cup(at(0.22, 0.16));
    cup.lineTo(at(0.36, 0.30));
    cup.lineTo(at(0.5, 0.08));
    cup.lineTo(at(0.64, 0.30));
    cup.lineTo(at(0.78, 0.16));
    cup.quadTo(at(0.84, 0.58), at(0.5, 0.60));
    cup.quadTo(at(0.16, 0.58), at(0.22, 0.16));
    p.setBrush(petal);
    p.drawPath(cup);
    QPainterPath middle(at(0.5, 0.08));
    middle.quadTo(at(0.68, 0.34), at(0.5, 0.60));
    middle.quadTo(at(0.32, 0.34), at(0.5, 0.08));
    p.setBrush(petal.lighter(125));
    p.drawPath(middle);
    p.restore();
}

QPixmap drawSplash()
{
    constexpr int width = 520;
    constexpr int height = 320;
    // The card is 480x280 at (20, 14), leaving 20 pixels at each side, 14 above and 26 below for
    // the shadow, which is shifted 5 down.
    const QRectF card(20, 14, width - 40, height - 40);
    constexpr qreal radius = 18;

    QImage image = transparentImage(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Stacked faint outlines make a soft shadow, far cheaper than a blur.
    for (int i = 10; i >= 1; --i) {
        // Ten layers of alpha 5, each grown by i pixels around the card moved 5 down: next to the
        // card all ten overlap, at the outer edge only one, so the shadow fades outward.
        p.setBrush(QColor(20, 50, 80, 5));
        p.drawRoundedRect(card.translated(0, 5).adjusted(-i, -i, i, i), radius + i, radius + i);
    }

    QPainterPath cardPath;
    cardPath.addRoundedRect(card, radius, radius);
    QLinearGradient cardFill(card.topLeft(), card.bottomLeft());
    cardFill.setColorAt(0, Qt::white);
    cardFill.setColorAt(1, QColor(230, 243, 251));
    p.fillPath(cardPath, cardFill);

    p.save();
    p.setClipPath(cardPath);
    const QRectF band(card.left(), card.top(), 170, card.height());
    QLinearGradient bandFill(band.topLeft(), band.bottomRight());
    bandFill.setColorAt(0, kBlueLight);
    bandFill.setColorAt(1, kBlueDark);
    p.fillRect(band, bandFill);
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawEllipse(QPointF(band.left() + 20, band.bottom() - 10), 90, 90);
    p.restore();

    // A 112-pixel medallion centred on the band: the band's centre is (105, 154), so the box is
    // (49, 98, 112, 112); the tulip is inset more at the top than at the bottom.
    const QRectF medallion(band.center().x() - 56, band.center().y() - 56, 112, 112);
    p.setBrush(Qt::white);
    p.drawEllipse(medallion);
    drawTulip(p, medallion.adjusted(20, 18, -20, -14), kPetal, kLeaf);

    // Text starts 28 past the band, at x 218, and ends 20 before the card's right edge at 500,
    // giving 262 pixels of width.
    const qreal textLeft = band.right() + 28;
    const qreal textWidth = card.right() - textLeft - 20;
    p.setPen(kInk);
    p.setFont(font(58, true));
    p.drawText(QRectF(textLeft, card.top() + 62, textWidth, 70), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TOLIP"));
    p.setPen(QColor(53, 96, 127));
    p.setFont(font(17, false));
    p.drawText(QRectF(textLeft, card.top() + 134, textWidth, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tata Kelola Keuangan Sekolah"));
    p.fillRect(QRectF(textLeft, card.top() + 174, 64, 3), kBlueLight);
    p.setPen(QColor(110, 125, 138));
    p.setFont(font(13, false));
    p.drawText(QRectF(textLeft, card.bottom() - 52, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Versi " TOLIP_VERSION_TEXT));
    p.end();
    return QPixmap::fromImage(std::move(image));
}

// Fills the image from top to bottom: plain `top` down to row `from`, then blending into `bottom`. Row by
// row, because a gradient brush on the whole picture costs several times as much.
void verticalGradient(QImage& image, const QColor& top, const QColor& bottom, int from)
{
    // span is the number of rows over which the blend runs; max with 1 keeps it from being zero
    // when from is at or past the last row. With the background's 900 rows and from 315, span is
    // 584: rows 0 to 315 get top, row 899 gets bottom.
    const int span = std::max(1, image.height() - 1 - from);
    for (int y = 0; y < image.height(); ++y) {
        const int t = std::clamp(y - from, 0, span);
        // Integer blend: each channel moves from a to b in proportion t / span, the division
        // truncating toward zero.
        const auto mix = [t, span](int a, int b) { return a + (b - a) * t / span; };
        const QRgb colour =
            qRgb(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
        // Writing QRgb values straight into each scan line needs a 32-bit-per-pixel image;
        // drawBackground passes Format_RGB32.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + image.width(), colour);
    }
}

// A plain school house: walls, roof, door, windows and a flag.
void drawSchool(QPainter& p, const QPointF& base, qreal scale, const QColor& colour)
{
    // After translate and scale, base is the middle of the school's ground line and negative y
    // goes upward, so at scale 1.0 the flag's top is 230 pixels above base.
    p.save();
    p.translate(base);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(-120, -90, 240, 90));
    QPainterPath roof(QPointF(-135, -90));
    roof.lineTo(0, -150);
    roof.lineTo(135, -90);
    roof.closeSubpath();
    p.drawPath(roof);
    p.drawRect(QRectF(-2, -230, 4, 80));
    p.drawRect(QRectF(2, -230, 40, 24));
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRect(QRectF(-18, -50, 36, 50));
    for (qreal x : {-95.0, -60.0, 30.0, 65.0})
        p.drawRect(QRectF(x, -70, 26, 22));
    p.drawEllipse(QPointF(0, -112), 12, 12);
    p.restore();
}

QPixmap drawBackground()
{
    constexpr int width = 1440;
    constexpr int height = 900;
    QImage image(width, height, QImage::Format_RGB32);
    // The blend starts at row 900 * 35 / 100 = 315, leaving the top 35% a flat kBackground.
    verticalGradient(image, kBackground, QColor(214, 235, 248), height * 35 / 100);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 160, 216, 22));
    p.drawEllipse(QPointF(1260, 150), 210, 210);
    p.drawEllipse(QPointF(1390, 330), 120, 120);
    p.setBrush(QColor(255, 200, 90, 40));
    p.drawEllipse(QPointF(1180, 190), 60, 60);

    p.setBrush(QColor(120, 190, 150, 45));
    // Centres lie below the picture's last row, 899, so only the ellipses' tops show as hills: the
    // first reaches up to row 1010 - 260 = 750.
    p.drawEllipse(QPointF(300, 1010), 760, 260);
    p.setBrush(QColor(90, 170, 210, 40));
    p.drawEllipse(QPointF(1150, 1040), 720, 280);
    drawSchool(p, QPointF(1120, 790), 1.0, QColor(31, 98, 160, 40));

    // A few open books along the hills.
    p.setBrush(QColor(31, 98, 160, 30));
    for (const QPointF& at : {QPointF(180, 800), QPointF(420, 835), QPointF(760, 815)}) {
        p.drawRoundedRect(QRectF(at.x() - 44, at.y(), 42, 26), 4, 4);
        p.drawRoundedRect(QRectF(at.x() + 2, at.y(), 42, 26), 4, 4);
    }
    p.end();
    return QPixmap::fromImage(std::move(image));
}

QPixmap drawLoginPanel()
{
    constexpr int width = 460;
    constexpr int height = 900;
    const int top = loginBoxTop();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 253, 255));

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The header's curved lower edge ends above the box's area.
    QPainterPath header(QPointF(0, 0));
    header.lineTo(width, 0);
    // The right edge ends at top - 44 = 174 and the curve at top - 16 = 202 on the left; every
    // control point lies above top, so the whole curve stays above row 218.
    header.lineTo(width, top - 44);
    header.cubicTo(QPointF(width * 0.65, top - 4), QPointF(width * 0.35, top - 70), QPointF(0, top - 16));
    header.closeSubpath();
    QLinearGradient fill(0, 0, width, top);
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(1, kBlueDark);
    p.fillPath(header, fill);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawEllipse(QPointF(width - 40, 20), 110, 110);

    const QRectF medallion(32, 42, 92, 92);
    p.setBrush(Qt::white);
    p.drawEllipse(medallion);
    drawTulip(p, medallion.adjusted(16, 14, -16, -12), kPetal, kLeaf);
    p.setPen(Qt::white);
    p.setFont(font(44, true));
    p.drawText(QRectF(144, 46, width - 160, 52), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TOLIP"));
    p.setFont(font(15, false));
    p.drawText(QRectF(146, 98, width - 160, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tata Kelola Keuangan Sekolah"));
    p.end();
    return QPixmap::fromImage(std::move(image));
}

QPixmap drawDot(int size, const QColor& colour)
{
    QImage image = transparentImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The dot is inset an eighth of size on each side: for 16 pixels, (2, 2, 12, 12). The
    // gradient's centre sits up and left of the dot's centre for a highlight.
    const QRectF dot(size * 0.125, size * 0.125, size * 0.75, size * 0.75);
    QRadialGradient fill(dot.center() - QPointF(size * 0.12, size * 0.12), size * 0.5);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    // Outline width is size / 16, at least 1: 1 pixel at 16, 2 at 32.
    p.setPen(QPen(colour.darker(140), std::max(1.0, size / 16.0)));
    p.setBrush(fill);
    p.drawEllipse(dot);
    p.end();
    return QPixmap::fromImage(std::move(image));
}

QIcon dotIcon(const QColor& colour)
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(drawDot(size, colour));
    return icon;
}

QPixmap drawAppIcon(int size)
{
    QImage image = transparentImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0.5, 0.5, size - 1, size - 1);
    QLinearGradient fill(square.topLeft(), square.bottomRight());
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(square, size * 0.2, size * 0.2);
    drawTulip(p, square.adjusted(size * 0.18, size * 0.14, -size * 0.18, -size * 0.1), QColor(255, 236, 238),
              QColor(200, 240, 210));
    p.end();
    return QPixmap::fromImage(std::move(image));
}

} // namespace

void clearCache()
{
    // Only empties the members; the Cache object and its post routine stay. Before first use there
    // is nothing to clear.
    if (cacheSlot())
        *cacheSlot() = Cache();
}

QColor backgroundColor()
{
    return kBackground;
}

// Each getter below follows this pattern: draw on the first call or after clearCache, then return
// the kept picture.
QPixmap splashPicture()
{
    Cache& c = cache();
    if (c.splash.isNull())
        c.splash = drawSplash();
    return c.splash;
}

QPixmap backgroundPicture()
{
    Cache& c = cache();
    if (c.background.isNull())
        c.background = drawBackground();
    return c.background;
}

QPixmap loginPanelPicture()
{
    Cache& c = cache();
    if (c.loginPanel.isNull())
        c.loginPanel = drawLoginPanel();
    return c.loginPanel;
}

QIcon onlineIcon()
{
    Cache& c = cache();
    if (c.online.isNull())
        c.online = dotIcon(QColor(46, 170, 79));
    return c.online;
}

QIcon offlineIcon()
{
    Cache& c = cache();
    if (c.offline.isNull())
        c.offline = dotIcon(QColor(154, 163, 171));
    return c.offline;
}

QIcon appIcon()
{
    Cache& c = cache();
    // The icon is null until pixmaps are added, so all five sizes are drawn together on the first
    // call.
    if (c.app.isNull()) {
        for (int size : {16, 32, 48, 64, 256})
            c.app.addPixmap(drawAppIcon(size));
    }
    return c.app;
}

} // namespace AppPictures
