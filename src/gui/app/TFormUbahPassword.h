#pragma once

#include "gui/FeatureWindow.h"

#include <QString>

class QLineEdit;
class QPushButton;

// The logged-in user changes the password of the account in the open year file. The window frees
// itself when closed.
class TFormUbahPassword : public FeatureWindow
{
public:
    // email: the session's user name, the account whose password changes.
    TFormUbahPassword(FrameServices& frame, const QString& email, QWidget* parent = nullptr);

    // Checks the boxes and changes the password; every refusal is an error message and ends the click.
    void bOKClick();

private:
    // Shows an error message and puts the cursor back into the box.
    void refuse(const QString& text, QLineEdit* focusBox);

    QString m_email;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_newPassword2 = nullptr;
    QPushButton* m_ok = nullptr;
};
