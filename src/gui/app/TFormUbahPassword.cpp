/*
 * A password-change window for the user given by email: three masked boxes and an OK button,
 * centred in the window. Enter in a box moves to the next box; in the last box it runs bOKClick,
 * as the OK button does. bOKClick checks the boxes in order and stops at the first problem,
 * showing an error box and focusing the box concerned. It then has the data module check the old
 * password and change it; on success it reports this, clears the boxes and closes.
 */
#include "gui/app/TFormUbahPassword.h"

#include "db/TDM.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"

#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QLineEdit* makePasswordBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    return box;
}

} // namespace

TFormUbahPassword::TFormUbahPassword(FrameServices& frame, const QString& email, QWidget* parent)
    : FeatureWindow(frame, QStringLiteral("FormUbahPassword"), parent), m_email(email)
{
    setWindowTitle(QStringLiteral("Ubah password"));

    // The outer panel fills the window; the stretch rows and columns keep the inner panel centred
    // whatever the window's size.
    auto* outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("AdvPanel1"));
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(outer);

    auto* inner = new QFrame(outer);
    inner->setObjectName(QStringLiteral("RzPanel1"));
    inner->setFrameShape(QFrame::StyledPanel);
    // The inner panel sits at row 1, column 1 of a three-by-three grid. Rows 0 and 2 and columns 0
    // and 2 take all the spare space.
    auto* centring = new QGridLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(inner, 1, 1);
    centring->setRowStretch(0, 1);
    centring->setRowStretch(2, 1);
    centring->setColumnStretch(0, 1);
    centring->setColumnStretch(2, 1);

    m_oldPassword = makePasswordBox(QStringLiteral("tOldPassword"), inner);
    m_newPassword = makePasswordBox(QStringLiteral("tNewPassword"), inner);
    m_newPassword2 = makePasswordBox(QStringLiteral("tNewPassword2"), inner);
    m_ok = new QPushButton(QStringLiteral("OK"), inner);
    m_ok->setObjectName(QStringLiteral("bOK"));
    // Enter belongs to the boxes, not to a default button of the dialog.
    m_ok->setAutoDefault(false);
    m_ok->setDefault(false);

    auto* form = new QFormLayout(inner);
    form->addRow(QStringLiteral("Password Lama"), m_oldPassword);
    form->addRow(QStringLiteral("Password Baru"), m_newPassword);
    form->addRow(QStringLiteral("Ulang Password Baru"), m_newPassword2);
    form->addRow(QString(), m_ok);

    // Tab moves through the boxes in the same order that Enter does.
    setTabOrder(m_oldPassword, m_newPassword);
    setTabOrder(m_newPassword, m_newPassword2);
    setTabOrder(m_newPassword2, m_ok);

    connect(m_oldPassword, &QLineEdit::returnPressed, this, [this] { m_newPassword->setFocus(); });
    connect(m_newPassword, &QLineEdit::returnPressed, this, [this] { m_newPassword2->setFocus(); });
    connect(m_newPassword2, &QLineEdit::returnPressed, this, [this] { bOKClick(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { bOKClick(); });

    // Focus starts in the old-password box.
    m_oldPassword->setFocus();
}

void TFormUbahPassword::refuse(const QString& text, QLineEdit* focusBox)
{
    // The error box is shown first, and focus then moves to the box that needs correcting.
    frame().prompter().messageBox(MessageKind::Error, QStringLiteral("Error"), text);
    focusBox->setFocus();
}

void TFormUbahPassword::bOKClick()
{
    // The texts are taken as typed: no trimming, no rule on length or content.
    const QString oldPassword = m_oldPassword->text();
    const QString newPassword = m_newPassword->text();
    const QString newPassword2 = m_newPassword2->text();

    // The checks run in this order, and only the first one that fails is reported: with both the
    // old and new boxes empty, only "Password Lama kosong" is shown.
    if (oldPassword.isEmpty()) {
        refuse(QStringLiteral("Password Lama kosong"), m_oldPassword);
        return;
    }
    if (newPassword.isEmpty()) {
        refuse(QStringLiteral("Password Baru kosong"), m_newPassword);
        return;
    }
    if (newPassword2.isEmpty()) {
        refuse(QStringLiteral("Ulang Password Baru kosong"), m_newPassword2);
        return;
    }
    // On a mismatch, focus goes to the first new-password box, not to the repeat.
    if (newPassword != newPassword2) {
        refuse(QStringLiteral("Password baru tidak sama dengan ulang password baru"), m_newPassword);
        return;
    }

    bool oldPasswordRight = false;
    try {
        // The old password is checked before anything is changed. An exception here ends the click
        // without a message.
        oldPasswordRight = frame().dm().checkUserPass(m_email, oldPassword);
    } catch (const std::exception&) {
        // No readable year file: nothing can be changed, and the window stays as it is.
        return;
    }
    if (!oldPasswordRight) {
        // The wrong text is selected, so the next thing typed replaces it.
        m_oldPassword->selectAll();
        refuse(QStringLiteral("Password lama salah"), m_oldPassword);
        return;
    }

    // A failing update leaves the window as it is, without a message.
    if (!frame().dm().changePassword(m_email, newPassword))
        return;
    // Only on a successful change is a confirmation shown, the boxes cleared and the window
    // closed.
    frame().prompter().messageBox(MessageKind::Information, QStringLiteral("Information"),
                          QStringLiteral("Password anda telah diganti"));
    m_oldPassword->clear();
    m_newPassword->clear();
    m_newPassword2->clear();
    close();
}
