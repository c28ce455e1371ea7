#pragma once

#include <QFrame>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The login panel on the right of the main window: its picture and the login box with e-mail,
// password, budget year, "Ingatkan saya", the two buttons, the connection line and the waiting panel of
// a forgotten-password request. It owns its controls; the main window talks to it through these calls
// and its signals.
class LoginPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int PanelWidth = 458;

    explicit LoginPanel(QWidget* parent = nullptr);

    QString email() const;
    QString password() const;
    bool rememberMe() const;
    void setCredentials(const QString& email, const QString& password);
    // Logout and start: the boxes are emptied unless "Ingatkan saya" is ticked.
    void clearUnlessRemembered();
    void focusEmail();
    // After a wrong password: the password selected and focused.
    void selectPassword();
    void focusPassword();

    // The year list: "Tahun " + year for each year, the one given selected. Returns its index.
    int setYears(const QList<int>& years, int selected);
    int yearAt(int index) const;
    int yearCount() const;
    int currentYearIndex() const;
    // The year of the selected item (0 when none).
    int selectedYear() const;
    // Selects an item without telling anyone.
    void selectYearIndex(int index);

    void setLoginEnabled(bool enabled);
    bool loginEnabled() const;
    void setForgotEnabled(bool enabled);
    bool forgotEnabled() const;
    // The connection line: "Terhubung dengan server" or "Tidak terhubung dengan server" with its icon;
    // "Lupa Password" follows Login when connected and is off when not.
    void setConnected(bool connected);

    // The waiting panel of a pending request: "Cek Status" and the pending text, no animation.
    void showPendingReset();
    // The waiting panel while a request runs: the animation, no "Cek Status".
    void showResetBusy();
    // After a status check that changed nothing: the "Cek Status" button again, the panel's text kept.
    void showCheckAgain();
    void setWaitText(const QString& text);
    QString waitText() const;
    void hideWaitAnimation();
    void hideWait();
    bool waiting() const;

    // Places the picture and the login box for the client height (the panel spans it). The box stays
    // inside the panel whatever the height.
    void relayout(int clientHeight);
    void setPicture(const QPixmap& picture);

    static QString pendingResetText();

Q_SIGNALS:
    void loginRequested();
    void forgotRequested();
    void checkStatusRequested();
    void yearActivated(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void markEmail(bool valid);

    QLabel* m_picture;  // Image1
    QFrame* m_box;      // RzPanel3
    QLineEdit* m_email; // tUsername
    QLineEdit* m_password;
    QComboBox* m_years;
    QCheckBox* m_remember;
    QLabel* m_rememberLabel;
    QPushButton* m_login;
    QPushButton* m_forgot;
    QLabel* m_connection; // Label6
    QLabel* m_online;     // Image4
    QLabel* m_offline;    // Image5
    QFrame* m_wait;       // pWait
    QProgressBar* m_waitAnimation;
    QLabel* m_waitText;
    QPushButton* m_checkStatus;
};
