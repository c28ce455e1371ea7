#pragma once

#include <QFrame>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The login panel on the right of the main window: its picture and the login box with e-mail,
// password, budget year, "Ingatkan saya", the two buttons, the connection line and the waiting panel of a
// forgotten-password request. The main window drives it.
class TLoginPanel : public QFrame
{
public:
    static constexpr int PanelWidth = 458;

    explicit TLoginPanel(QWidget* parent = nullptr);

    QLabel* Image1;   // the panel's picture
    QFrame* RzPanel3; // the login box
    QLineEdit* tUsername;
    QLineEdit* tPassword;
    QComboBox* RzComboBox1;
    QCheckBox* RzCheckBox1;
    QLabel* rememberLabel;
    QPushButton* bOK;
    QPushButton* bForgot;
    QLabel* Label6; // connection state
    QLabel* Image4; // online
    QLabel* Image5; // offline
    QFrame* pWait;
    QProgressBar* pWilProg;
    QLabel* LabelInfoPass;
    QPushButton* cxCheckStatus;

    // Places the picture and the login box for the client height (the panel spans it).
    void relayout(int clientHeight);
    // Frame colour of the e-mail box after it lost the focus.
    void markEmail(bool valid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
