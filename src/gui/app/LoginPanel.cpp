/*
 * Builds the login panel's whole widget tree in the constructor and turns button clicks, Return in
 * the password box and user year choices into the panel's signals. The remaining methods are thin
 * accessors through which the main window drives the panel. Each control gets an object name
 * through named(). The year box is filled and selected with its signals blocked, so programmatic
 * changes emit nothing. The e-mail box is re-checked on every focus loss by the event filter,
 * which also makes the "Ingatkan saya" label toggle its box.
 */
#include "gui/app/LoginPanel.h"

#include "core/DUMADBUtils.h"
#include "gui/app/AppPictures.h"
#include "gui/app/FrameLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

QString LoginPanel::pendingResetText()
{
    // Lines are separated by bare carriage returns; setWaitText turns them into newlines when the
    // text is shown.
    return QStringLiteral("Dalam Pengajuan Lupa Password\rSilahkan lapor ke dinas\r\rLakukan Cek Status secara berlaka");
}

LoginPanel::LoginPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RzPanel2"));
    // The inner box is PanelWidth - 40 wide, which leaves 20 px on each side once relayout centres
    // it.
    setFixedWidth(PanelWidth);
    // Without auto-fill the Window colour set in the palette below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);

    m_picture = named(new QLabel(this), "Image1");
    m_picture->setScaledContents(true);

    m_box = named(new QFrame(this), "RzPanel3");
    m_box->setFixedWidth(PanelWidth - 40);

    m_email = named(new QLineEdit(m_box), "tUsername");
    m_email->setFixedWidth(285);
    m_email->setToolTip(QStringLiteral("Masukkan Alamat Email Ketika Aktivasi"));
    // Filtered so that leaving the box re-validates the address (see eventFilter).
    m_email->installEventFilter(this);
    m_password = named(new QLineEdit(m_box), "tPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_password->setFixedWidth(285);
    m_password->setToolTip(QStringLiteral("Masukkan Alamat Password Ketika Aktivasi"));
    m_years = named(new QComboBox(m_box), "RzComboBox1");
    m_years->setFixedWidth(285);
    m_years->setToolTip(QStringLiteral("Pilih Tahun Anggaran"));
    m_remember = named(new QCheckBox(m_box), "RzCheckBox1");
    m_rememberLabel = named(new QLabel(QStringLiteral("Ingatkan saya"), m_box), "rememberLabel");
    // Filtered so that a click on the label toggles the check box.
    m_rememberLabel->installEventFilter(this);
    m_login = named(new QPushButton(QStringLiteral("Login"), m_box), "bOK");
    m_login->setToolTip(QStringLiteral("Verifikasi Masuk Aplikasi"));
    m_forgot = named(new QPushButton(QStringLiteral("Lupa Password"), m_box), "bForgot");
    m_forgot->setToolTip(QStringLiteral("Pengajuan Lupa Password"));
    // Starts disabled; setConnected enables it only when connected and Login is enabled.
    m_forgot->setEnabled(false);
    m_connection = named(new QLabel(QStringLiteral("Tidak ada koneksi internet"), m_box), "Label6");
    m_online = named(new QLabel(m_box), "Image4");
    m_online->setPixmap(AppPictures::onlineIcon().pixmap(16, 16));
    // The starting state is offline: the offline icon is shown and the online one hidden, matching
    // the initial text until setConnected is called.
    m_online->hide();
    m_offline = named(new QLabel(m_box), "Image5");
    m_offline->setPixmap(AppPictures::offlineIcon().pixmap(16, 16));

    auto* grid = new QGridLayout(m_box);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(new QLabel(QStringLiteral("Username"), m_box), 0, 0);
    grid->addWidget(m_email, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), m_box), 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tahun Angaran"), m_box), 2, 0);
    grid->addWidget(m_years, 2, 1);
    auto* remember = new QHBoxLayout;
    remember->addWidget(m_remember);
    remember->addWidget(m_rememberLabel);
    remember->addStretch(1);
    grid->addLayout(remember, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_login);
    buttons->addWidget(m_forgot);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 1);
    auto* connection = new QHBoxLayout;
    connection->addWidget(m_online);
    connection->addWidget(m_offline);
    connection->addWidget(m_connection);
    connection->addStretch(1);
    grid->addLayout(connection, 5, 1);

    m_wait = named(new QFrame(m_box), "pWait");
    m_wait->setFrameShape(QFrame::StyledPanel);
    m_waitAnimation = named(new QProgressBar(m_wait), "pWilProg");
    m_waitAnimation->setRange(0, 0); // busy animation
    m_waitAnimation->setTextVisible(false);
    m_waitText = named(new QLabel(m_wait), "LabelInfoPass");
    m_waitText->setWordWrap(true);
    m_checkStatus = named(new QPushButton(QStringLiteral("Cek Status"), m_wait), "cxCheckStatus");
    auto* waitLayout = new QVBoxLayout(m_wait);
    waitLayout->addWidget(m_waitAnimation);
    waitLayout->addWidget(m_waitText);
    waitLayout->addWidget(m_checkStatus, 0, Qt::AlignLeft);
    // The waiting panel spans both grid columns under the connection line and stays hidden until a
    // reset request shows it.
    grid->addWidget(m_wait, 6, 0, 1, 2);
    m_wait->hide();

    connect(m_email, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    // Return clicks Login only while it is enabled, so disabling Login also blocks the keyboard
    // path.
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (m_login->isEnabled())
            m_login->click();
    });
    connect(m_login, &QPushButton::clicked, this, &LoginPanel::loginRequested);
    connect(m_forgot, &QPushButton::clicked, this, &LoginPanel::forgotRequested);
    connect(m_checkStatus, &QPushButton::clicked, this, &LoginPanel::checkStatusRequested);
    // activated is emitted only for a choice the user makes, never for setCurrentIndex, so
    // yearActivated reports user choices only.
    connect(m_years, &QComboBox::activated, this, &LoginPanel::yearActivated);
}

QString LoginPanel::email() const
{
    return m_email->text();
}

QString LoginPanel::password() const
{
    return m_password->text();
}

bool LoginPanel::rememberMe() const
{
    return m_remember->isChecked();
}

void LoginPanel::setCredentials(const QString& email, const QString& password)
{
    m_email->setText(email);
    m_password->setText(password);
}

void LoginPanel::clearUnlessRemembered()
{
    if (m_remember->isChecked())
        return;
    m_email->clear();
    m_password->clear();
}

void LoginPanel::focusEmail()
{
    m_email->setFocus();
}

void LoginPanel::selectPassword()
{
    m_password->selectAll();
    m_password->setFocus();
}

void LoginPanel::focusPassword()
{
    m_password->setFocus();
}

int LoginPanel::setYears(const QList<int>& years, int selected)
{
    // Signals are blocked while the list is cleared and refilled, so the intermediate index
    // changes reach no one.
    const QSignalBlocker block(m_years);
    m_years->clear();
    for (int year : years)
        m_years->addItem(QStringLiteral("Tahun ") + QString::number(year), year);
    // Example: with years {2023, 2024} and selected 2024, item 1 "Tahun 2024" is chosen and 1 is
    // returned. If selected is not in the list, findData gives -1, nothing is selected, -1 is
    // returned and selectedYear then gives 0.
    const int index = m_years->findData(selected);
    m_years->setCurrentIndex(index);
    return index;
}

int LoginPanel::yearAt(int index) const
{
    // Any index outside the list, including -1 for no selection, yields 0.
    return index >= 0 && index < m_years->count() ? m_years->itemData(index).toInt() : 0;
}

int LoginPanel::yearCount() const
{
    return m_years->count();
}

int LoginPanel::currentYearIndex() const
{
    return m_years->currentIndex();
}

int LoginPanel::selectedYear() const
{
    return yearAt(m_years->currentIndex());
}

void LoginPanel::selectYearIndex(int index)
{
    const QSignalBlocker block(m_years);
    m_years->setCurrentIndex(index);
}

void LoginPanel::setLoginEnabled(bool enabled)
{
    m_login->setEnabled(enabled);
}

bool LoginPanel::loginEnabled() const
{
    return m_login->isEnabled();
}

void LoginPanel::setForgotEnabled(bool enabled)
{
    m_forgot->setEnabled(enabled);
}

bool LoginPanel::forgotEnabled() const
{
    return m_forgot->isEnabled();
}

void LoginPanel::setConnected(bool connected)
{
    m_connection->setText(connected ? QStringLiteral("Terhubung dengan server")
                                    : QStringLiteral("Tidak terhubung dengan server"));
    m_online->setVisible(connected);
    m_offline->setVisible(!connected);
    // setLoginEnabled does not touch this button. After changing Login, call this method or
    // setForgotEnabled to keep "Lupa Password" in step.
    m_forgot->setEnabled(connected && m_login->isEnabled());
}

void LoginPanel::showPendingReset()
{
    // Pending state: the panel is visible with no animation, "Cek Status" is offered and the fixed
    // pending text is shown.
    m_wait->show();
    m_waitAnimation->hide();
    m_checkStatus->show();
    setWaitText(pendingResetText());
}

void LoginPanel::showResetBusy()
{
    // Busy state keeps whatever text the panel already has.
    m_wait->show();
    m_waitAnimation->show();
    m_checkStatus->hide();
}

void LoginPanel::showCheckAgain()
{
    // The panel itself is not shown here, so this has a visible effect only while the panel is
    // already up.
    m_waitAnimation->hide();
    m_checkStatus->show();
}

void LoginPanel::setWaitText(const QString& text)
{
    // The texts separate their lines with carriage returns, which a label would show as spaces.
    QString lines = text;
    // CRLF pairs are replaced first so each becomes one newline. Example: "a\r\nb" gives "a\nb";
    // replacing lone CRs first would give "a\n\nb".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_waitText->setText(lines);
}

QString LoginPanel::waitText() const
{
    return m_waitText->text();
}

void LoginPanel::hideWaitAnimation()
{
    m_waitAnimation->hide();
}

void LoginPanel::hideWait()
{
    m_waitAnimation->hide();
    m_wait->hide();
}

bool LoginPanel::waiting() const
{
    // isVisible is also false while the panel or any ancestor is hidden, not only when the waiting
    // frame was hidden.
    return m_wait->isVisible();
}

void LoginPanel::setPicture(const QPixmap& picture)
{
    m_picture->setPixmap(picture);
}

void LoginPanel::relayout(int clientHeight)
{
    // The picture rectangle comes from FrameLayout. The box is then shrunk to its layout's size,
    // centred horizontally and given the top FrameLayout computes from the picture and the box
    // height.
    const QRect picture = FrameLayout::loginPanelPicture(width(), clientHeight);
    m_picture->setGeometry(picture);
    m_box->adjustSize();
    m_box->move((width() - m_box->width()) / 2,
                FrameLayout::loginBoxTop(picture, m_box->height(), clientHeight));
    // Raised so the box is drawn above the picture label, whose geometry may overlap it.
    m_box->raise();
}

void LoginPanel::markEmail(bool valid)
{
    // A valid address restores the normal blue-grey border; an invalid one turns the border red.
    m_email->setStyleSheet(valid ? QStringLiteral("QLineEdit { border: 1px solid rgb(127, 157, 185); }")
                                 : QStringLiteral("QLineEdit { border: 1px solid red; }"));
}

bool LoginPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the label toggles the box, as a label of its own does.
    if (watched == m_rememberLabel && event->type() == QEvent::MouseButtonRelease) {
        m_remember->toggle();
        // Returning true consumes the release, so the label does no further handling of it.
        return true;
    }
    // Runs on every focus loss; the event is not consumed and still reaches the base handler.
    if (watched == m_email && event->type() == QEvent::FocusOut)
        markEmail(IsValidEmail(m_email->text()));
    return QFrame::eventFilter(watched, event);
}
