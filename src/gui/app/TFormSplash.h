#pragma once

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

// The picture shown while the program starts: borderless, on top of other windows, without focus or
// taskbar entry, showing its picture with per-pixel transparency. It fades in on a timer, can be dragged
// anywhere, closes on any key (typed into any window of the program, since it never has the focus
// itself) and frees itself when closed.
class TFormSplash : public QWidget
{
public:
    // picture: straight (not premultiplied) alpha; AppPictures::splashPicture() when null.
    explicit TFormSplash(const QImage& picture = QImage(), QWidget* parent = nullptr);

    // c * a / 255 with integer division, from a table built once.
    static quint8 premultiply(quint8 c, quint8 a);
    // The picture with every colour channel premultiplied through premultiply().
    static QImage premultiplied(const QImage& straightArgb);

    // One fade step: opacity + (255 - opacity) / 32 + 1, on the 0..255 scale.
    static int nextOpacity(int opacity);
    // Steps from fully transparent to opaque.
    static int fadeSteps();

    // Starts the fade-in from fully transparent; returns at once, a 10 ms timer does the steps.
    void startFade();
    bool fadeDone() const { return m_fadeDone; }
    int opacity() const { return m_opacity; }
    // Starts when the fade is done and fires once after 2 s; nothing is connected to it yet.
    QTimer& holdTimer() { return m_holdTimer; }
    const QImage& picture() const { return m_picture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fadeStep();
    void applyOpacity();

    QImage m_picture; // premultiplied
    QTimer m_fadeTimer;
    QTimer m_holdTimer;
    int m_opacity = 0;
    bool m_fadeDone = false;
    bool m_dragging = false;
    QPoint m_dragOffset; // from the window's top-left corner to the pointer
};
