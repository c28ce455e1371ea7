#pragma once

#include "core/DeploymentSettings.h"
#include "server/ProbeObserver.h"
#include "server/ServerSettings.h"
#include "sync/FirstConfiguration.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

class ConnectionLine;
class ConnectionProbe;
class QLabel;
class QLineEdit;
class QPushButton;
class TDM;

// "Registrasi TOLIP": the first configuration of a machine where no school's year file is active yet.
// Gathers the school's NPSN and the user's account, checks the password rule, and runs FirstConfiguration;
// closes with OK once the school and the user are set up.
class TFormConfigFirst : public QDialog, public ProbeObserver
{
    Q_OBJECT

public:
    TFormConfigFirst(TDM& dm, ServerSettings server, DeploymentSettings deployment, int activeYear,
                     QWidget* parent = nullptr);
    ~TFormConfigFirst() override;

    // The frame's status bar (panel 6).
    void setStatusSink(std::function<void(const QString&)> sink) { m_statusSink = std::move(sink); }
    // Turns the connection probe off (tests without a server); the button then follows setConnected.
    void setProbing(bool on);
    void setConnected(bool connected);
    void setTokenRetryDelayMs(int ms) { m_tokenRetryDelayMs = ms; }
    // Shows the error box; tests record it instead.
    using ErrorBox = std::function<void(const QString& caption, const QString& text)>;
    void setErrorBox(ErrorBox box) { m_errorBox = std::move(box); }

    int tahunSelect() const { return m_result.tahunSelect; }
    int getTahunMin() const { return m_result.getTahunMin; }
    const FirstConfiguration::Result& result() const { return m_result; }
    // The password typed, for the frame's login after an OK; never shown or logged.
    QString password() const;
    QString npsn() const;
    QString email() const;

    // As the user does it.
    void passwordLeft();
    void btnRequestClick();

    QLineEdit* edNPSN = nullptr;
    QLineEdit* edEmail = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edRePassword = nullptr;
    QLineEdit* edNama = nullptr;
    QLineEdit* edTelp = nullptr;
    QPushButton* btnRequest = nullptr;
    QLabel* info_error = nullptr;
    QWidget* busyPanel = nullptr;
    QLabel* arInfo = nullptr;
    QTimer timerCheckCon;

    // ProbeObserver (probe thread)
    void probeConnected() override;
    void probeNotConnected() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Checks the rule; shows or clears the error line and the frames. True when the password is acceptable.
    bool checkPassword();
    void setBusy(bool busy);
    void status(const QString& text);

    TDM& m_dm;
    ServerSettings m_server;
    DeploymentSettings m_deployment;
    int m_activeYear;
    int m_tokenRetryDelayMs = -2;
    bool m_connected = false;
    bool m_busy = false;
    ConnectionLine* m_connectionLine = nullptr;
    std::unique_ptr<ConnectionProbe> m_probe;
    std::function<void(const QString&)> m_statusSink;
    ErrorBox m_errorBox;
    FirstConfiguration::Result m_result;
};
