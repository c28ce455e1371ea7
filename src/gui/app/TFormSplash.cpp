/*
 * Shows the splash picture in a borderless, translucent window that fades in and closes on any
 * key. The picture is premultiplied once in the constructor through a shared lookup table, and
 * paintEvent copies it unchanged. startFade resets the opacity to 0 and starts the 10 ms fade
 * timer. Each fadeStep raises the opacity through nextOpacity; at 255 it stops that timer, sets
 * fadeDone and starts the single-shot hold timer. The mouse handlers move the window by the offset
 * captured when the left button was pressed.
 */
#include "gui/app/TFormSplash.h"

#include "gui/app/AppPictures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <array>
#include <exception>

namespace {

constexpr int kFadeIntervalMs = 10;
constexpr int kSplashHoldMs = 2000;

// Indexed by alpha * 256 + channel.
const std::array<quint8, 256 * 256>& premultiplyTable()
{
    // The immediately called lambda builds the table on first use: 65536 bytes, one result for
    // each pair of alpha and channel value.
    static const std::array<quint8, 256 * 256> table = [] {
        std::array<quint8, 256 * 256> t{};
        for (int a = 0; a < 256; ++a) {
            for (int c = 0; c < 256; ++c)
                t[a * 256 + c] = static_cast<quint8>(c * a / 255);
        }
        return t;
    }();
    return table;
}

} // namespace

TFormSplash::TFormSplash(const QImage& picture, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("FormSplash"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // The splash must not keep the program alive, nor end it when closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    // A null picture falls back to the built-in splash picture.
    const QImage straight = picture.isNull() ? AppPictures::splashPicture().toImage() : picture;
    m_picture = premultiplied(straight);
    // The window takes the picture's exact size, and the translucent background lets the picture's
    // alpha give the window its shape.
    setFixedSize(m_picture.size());
    // The window is centred on the primary screen's available area. With no screen, it stays where
    // Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // Keys go to the window with the focus, never to this one.
    qApp->installEventFilter(this);

    m_fadeTimer.setInterval(kFadeIntervalMs);
    // Each timeout performs one step. An exception from a step stops the fade timer, so fadeDone
    // stays false and the hold timer is never started.
    connect(&m_fadeTimer, &QTimer::timeout, this, [this] {
        // The splash is decoration: a failure to draw a step ends the fade, never the program.
        try {
            fadeStep();
        } catch (...) {
            m_fadeTimer.stop();
        }
    });
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kSplashHoldMs);
    // The window starts fully transparent and stays that way until startFade runs the steps.
    applyOpacity();
}

quint8 TFormSplash::premultiply(quint8 c, quint8 a)
{
    return premultiplyTable()[a * 256 + c];
}

QImage TFormSplash::premultiplied(const QImage& straightArgb)
{
    // Converting first lets the loop read every input pixel as 32-bit ARGB, whatever the picture's
    // own format.
    const QImage source = straightArgb.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    const auto& table = premultiplyTable();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = in[x];
            // This is the table offset for the pixel's alpha. The alpha value itself is copied
            // through unchanged.
            const int row = qAlpha(pixel) * 256;
            out[x] =
                qRgba(table[row + qRed(pixel)], table[row + qGreen(pixel)], table[row + qBlue(pixel)], qAlpha(pixel));
        }
    }
    return result;
}

int TFormSplash::nextOpacity(int opacity)
{
    // The step shrinks as the opacity nears 255: from 0 it adds 255 / 32 + 1 = 8, and from 250 it
    // adds only the + 1. The + 1 guarantees progress, and min stops the value at 255.
    return std::min(255, opacity + (255 - opacity) / 32 + 1);
}

int TFormSplash::fadeSteps()
{
    int steps = 0;
    // Counts the steps by running nextOpacity from 0 until it reaches 255, without any timer.
    for (int opacity = 0; opacity < 255; opacity = nextOpacity(opacity))
        ++steps;
    return steps;
}

void TFormSplash::startFade()
{
    // Restarting stops a pending hold and clears fadeDone before the fade runs again.
    m_holdTimer.stop();
    m_opacity = 0;
    m_fadeDone = false;
    applyOpacity();
    m_fadeTimer.start();
}

void TFormSplash::fadeStep()
{
    m_opacity = nextOpacity(m_opacity);
    applyOpacity();
    if (m_opacity >= 255) {
        m_fadeTimer.stop();
        m_fadeDone = true;
        m_holdTimer.start();
    }
}

void TFormSplash::applyOpacity()
{
    setWindowOpacity(m_opacity / 255.0);
}

// Through the application-wide filter, this sees the events of all objects. Any key press while
// the splash is visible closes it, and returning the base result lets the key continue to its own
// target.
bool TFormSplash::eventFilter(QObject* watched, QEvent* event)
{
    // The key still reaches its window.
    if (event->type() == QEvent::KeyPress && isVisible())
        close();
    return QWidget::eventFilter(watched, event);
}

void TFormSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source composition writes the premultiplied pixels, alpha included, instead of blending them
    // over what is already there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_picture);
}

void TFormSplash::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Keeps the offset from the window's corner to the pointer, so during the drag the grabbed
    // point stays under the pointer.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFormSplash::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - m_dragOffset);
}

void TFormSplash::mouseReleaseEvent(QMouseEvent* event)
{
    // Only releasing the left button ends a drag.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TFormSplash::keyPressEvent(QKeyEvent*)
{
    close();
}
