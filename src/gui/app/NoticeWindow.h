#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// Small frameless always-on-top notice that shows a text for a while and then fades out.
// It never takes the focus, so typing in the main window goes on while it is shown.
class NoticeWindow : public QWidget
{
public:
    NoticeWindow();

    QString text() const;
    // Sets the text and resizes to fit it; call before placing, the size depends on the text.
    void setText(const QString& text);
    // Shows fully opaque and starts the hold time after which the fade begins.
    void present();
    // Hides at once, cancelling a running hold or fade.
    void dismiss();
    void setHoldMs(int ms) { m_holdTimer.setInterval(ms); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fadeOut();

    QLabel* m_label;
    QTimer m_holdTimer;
    QPropertyAnimation* m_fade;
};
