/*
 * Builds the white, fixed-width login panel. The panel holds a scaled picture and a login box
 * centred over it. The box's grid has labels in column 0 and, in column 1, the e-mail, password
 * and budget-year inputs, the "Ingatkan saya" row, the two buttons and the connection line,
 * followed by a hidden waiting panel. relayout positions the picture and box for a given height.
 * The event filter lets the label toggle the checkbox and recolours the e-mail box when it loses
 * focus. Pressing Enter moves from the e-mail box to the password box and then to the login
 * button.
 */
#include "gui/app/TLoginPanel.h"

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

// Sets the object name and returns the same pointer, so creating, naming and storing a widget fit
// in one expression; the name is what style sheets and lookups by name see.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TLoginPanel::TLoginPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("RzPanel2"));
    setFixedWidth(PanelWidth);
    // Without auto-fill the Window colour set below is never painted and the parent's background
    // shows through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(pal);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setScaledContents(true);

    RzPanel3 = named(new QFrame(this), "RzPanel3");
    // The box is 40 px narrower than the panel, so the centring in relayout leaves 20 px on each
    // side: (458 - 418) / 2 = 20.
    RzPanel3->setFixedWidth(PanelWidth - 40);

    tUsername = named(new QLineEdit(RzPanel3), "tUsername");
    tUsername->setFixedWidth(285);
    tUsername->setToolTip(QStringLiteral("Masukkan Alamat Email Ketika Aktivasi"));
    // Watched for FocusOut so the e-mail is checked as soon as the user leaves the box.
    tUsername->installEventFilter(this);
    tPassword = named(new QLineEdit(RzPanel3), "tPassword");
    tPassword->setEchoMode(QLineEdit::Password);
    tPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    tPassword->setFixedWidth(285);
    tPassword->setToolTip(QStringLiteral("Masukkan Alamat Password Ketika Aktivasi"));
    RzComboBox1 = named(new QComboBox(RzPanel3), "RzComboBox1");
    RzComboBox1->setFixedWidth(285);
    RzComboBox1->setToolTip(QStringLiteral("Pilih Tahun Anggaran"));
    RzCheckBox1 = named(new QCheckBox(RzPanel3), "RzCheckBox1");
    rememberLabel = named(new QLabel(QStringLiteral("Ingatkan saya"), RzPanel3), "rememberLabel");
    // A plain label has no click handling; the filter turns its mouse release into a toggle of the
    // checkbox.
    rememberLabel->installEventFilter(this);
    bOK = named(new QPushButton(QStringLiteral("Login"), RzPanel3), "bOK");
    bOK->setToolTip(QStringLiteral("Verifikasi Masuk Aplikasi"));
    bForgot = named(new QPushButton(QStringLiteral("Lupa Password"), RzPanel3), "bForgot");
    bForgot->setToolTip(QStringLiteral("Pengajuan Lupa Password"));
    bForgot->setEnabled(false);
    Label6 = named(new QLabel(QStringLiteral("Tidak ada koneksi internet"), RzPanel3), "Label6");
    Image4 = named(new QLabel(RzPanel3), "Image4");
    Image4->setPixmap(AppPictures::onlineIcon().pixmap(16, 16));
    // The panel starts in the offline state: the online icon is hidden, and the offline icon and
    // its text are shown.
    Image4->hide();
    Image5 = named(new QLabel(RzPanel3), "Image5");
    Image5->setPixmap(AppPictures::offlineIcon().pixmap(16, 16));

    auto* grid = new QGridLayout(RzPanel3);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->addWidget(new QLabel(QStringLiteral("Username"), RzPanel3), 0, 0);
    grid->addWidget(tUsername, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), RzPanel3), 1, 0);
    grid->addWidget(tPassword, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tahun Angaran"), RzPanel3), 2, 0);
    grid->addWidget(RzComboBox1, 2, 1);
    // The checkbox, buttons and connection icons sit in nested rows in column 1, so they line up
    // with the inputs; column 0 holds only captions.
    auto* remember = new QHBoxLayout;
    remember->addWidget(RzCheckBox1);
    remember->addWidget(rememberLabel);
    remember->addStretch(1);
    grid->addLayout(remember, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bOK);
    buttons->addWidget(bForgot);
    buttons->addStretch(1);
    grid->addLayout(buttons, 4, 1);
    auto* connection = new QHBoxLayout;
    connection->addWidget(Image4);
    connection->addWidget(Image5);
    connection->addWidget(Label6);
    connection->addStretch(1);
    grid->addLayout(connection, 5, 1);

    pWait = named(new QFrame(RzPanel3), "pWait");
    pWait->setFrameShape(QFrame::StyledPanel);
    pWilProg = named(new QProgressBar(pWait), "pWilProg");
    pWilProg->setRange(0, 0); // busy animation
    pWilProg->setTextVisible(false);
    LabelInfoPass = named(new QLabel(pWait), "LabelInfoPass");
    LabelInfoPass->setWordWrap(true);
    cxCheckStatus = named(new QPushButton(QStringLiteral("Cek Status"), pWait), "cxCheckStatus");
    auto* waitLayout = new QVBoxLayout(pWait);
    waitLayout->addWidget(pWilProg);
    waitLayout->addWidget(LabelInfoPass);
    waitLayout->addWidget(cxCheckStatus, 0, Qt::AlignLeft);
    // Spans both columns below the connection row and starts hidden; hidden widgets take no room,
    // so the box keeps its normal height until the waiting panel is shown.
    grid->addWidget(pWait, 6, 0, 1, 2);
    pWait->hide();

    // The target object is the receiving context, so the connection goes away with that widget.
    connect(tUsername, &QLineEdit::returnPressed, tPassword, [this] { tPassword->setFocus(); });
    // Enter clicks only an enabled button, so it cannot start a login the button itself would
    // refuse; click() emits the same signal a mouse click does.
    connect(tPassword, &QLineEdit::returnPressed, bOK, [this] {
        if (bOK->isEnabled())
            bOK->click();
    });
}

void TLoginPanel::relayout(int clientHeight)
{
    // The picture rectangle depends on both the panel width and the client height, so it is
    // recomputed on every call.
    const QRect picture = FrameLayout::loginPanelPicture(width(), clientHeight);
    Image1->setGeometry(picture);
    // adjustSize must run before the move, because centring uses the box's current width.
    RzPanel3->adjustSize();
    RzPanel3->move((width() - RzPanel3->width()) / 2, FrameLayout::loginBoxTop(picture));
    // Image1 was created first and overlaps the box; raising keeps the box on top of the picture.
    RzPanel3->raise();
}

void TLoginPanel::markEmail(bool valid)
{
    // This replaces the box's whole style sheet: a red frame when invalid, the normal blue-grey
    // frame otherwise.
    tUsername->setStyleSheet(valid ? QStringLiteral("QLineEdit { border: 1px solid rgb(127, 157, 185); }")
                                   : QStringLiteral("QLineEdit { border: 1px solid red; }"));
}

bool TLoginPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the label toggles the box, as a label of its own does.
    if (watched == rememberLabel && event->type() == QEvent::MouseButtonRelease) {
        RzCheckBox1->toggle();
        // Returning true consumes the release, so the label does nothing further with it.
        return true;
    }
    // The focus-out event is only observed, not consumed: it still goes on to the base filter, so
    // the box loses focus normally.
    if (watched == tUsername && event->type() == QEvent::FocusOut)
        markEmail(IsValidEmail(tUsername->text()));
    return QFrame::eventFilter(watched, event);
}
