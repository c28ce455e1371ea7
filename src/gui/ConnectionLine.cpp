/*
 * Builds a row of two 16-pixel status pictures and a text label. Each probe result then shows one
 * picture or the other, with the matching text.
 */
#include "gui/ConnectionLine.h"

#include "gui/app/AppPictures.h"

#include <QHBoxLayout>
#include <QLabel>

ConnectionLine::ConnectionLine(QWidget* parent) : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_online = new QLabel(this);
    m_online->setObjectName(QStringLiteral("imgOnline"));
    m_online->setPixmap(AppPictures::onlineIcon().pixmap(16, 16));
    // Only the offline picture shows until setConnected is first called.
    m_online->hide();
    m_offline = new QLabel(this);
    m_offline->setObjectName(QStringLiteral("imgOffline"));
    m_offline->setPixmap(AppPictures::offlineIcon().pixmap(16, 16));
    m_text = new QLabel(QStringLiteral("Tidak ada koneksi internet"), this);
    m_text->setObjectName(QStringLiteral("lbConnection"));
    line->addWidget(m_online);
    line->addWidget(m_offline);
    line->addWidget(m_text);
    // The stretch keeps the pictures and the text packed at the left.
    line->addStretch();
}

void ConnectionLine::setConnected(bool connected)
{
    m_text->setText(connected ? QStringLiteral("Terhubung dengan server")
                              : QStringLiteral("Tidak terhubung dengan server"));
    m_online->setVisible(connected);
    m_offline->setVisible(!connected);
}
