/*
 * A frameless, topmost tool window that never takes focus shows a text, holds it for a while, then
 * fades out. present starts the single-shot hold timer. When the timer expires, fadeOut runs the
 * opacity animation from 1 to 0 over 600 ms, and the animation's end hides the window. dismiss,
 * which a mouse click also triggers, stops both the timer and the animation and hides at once.
 */
#include "gui/app/NoticeWindow.h"

#include <QFrame>
#include <QLabel>
#include <QTextDocument>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kNoticeHoldMs = 5000;
constexpr int kFadeMs = 600;
constexpr int kMaxTextWidth = 420;

} // namespace

NoticeWindow::NoticeWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_label(new QLabel), m_fade(new QPropertyAnimation(this, "windowOpacity", this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("notice"));

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("noticeFrame"));
    frame->setStyleSheet(QStringLiteral("#noticeFrame { background: #fffbe6; border: 1px solid #c9a227; }"));
    m_label->setWordWrap(true);
    // Longer texts wrap at 420 px and grow the notice in height rather than in width.
    m_label->setMaximumWidth(kMaxTextWidth);
    m_label->setTextFormat(Qt::PlainText);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(12, 10, 12, 10);
    inner->addWidget(m_label);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kNoticeHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &NoticeWindow::fadeOut);

    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    // The fade ends by hiding the window with its opacity left at 0, which is why present resets
    // the opacity before showing.
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
}

QString NoticeWindow::text() const
{
    return m_label->text();
}

void NoticeWindow::setText(const QString& text)
{
    // The release notes come as HTML and show formatted; every other notice is plain text, shown as written.
    m_label->setTextFormat(Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText);
    m_label->setText(text);
    // Resized at once so size() already matches the new text when the caller positions the notice.
    adjustSize();
}

void NoticeWindow::present()
{
    m_fade->stop();
    // Undoes a fade that was stopped midway or has finished at opacity 0.
    setWindowOpacity(1.0);
    show();
    raise();
    m_holdTimer.start();
}

void NoticeWindow::dismiss()
{
    m_holdTimer.stop();
    m_fade->stop();
    hide();
}

void NoticeWindow::mousePressEvent(QMouseEvent* event)
{
    // A click sends the notice away before its time.
    QWidget::mousePressEvent(event);
    dismiss();
}

void NoticeWindow::fadeOut()
{
    m_fade->start();
}
