/*
 * Runs the first registration. The user fills in NPSN, e-mail, the password twice, name and phone,
 * and the Registrasi button passes them to FirstConfiguration::run on the window's own thread. A
 * ConnectionProbe is triggered at once and then every 5 seconds. probeConnected and
 * probeNotConnected pass its result through runOnUi to the connection line and the button, which
 * is enabled only while connected and not busy. During a run a busy panel shows each step through
 * WindowSteps; success accepts the dialog, and a failure with an error caption shows that caption
 * and its text.
 */
#include "gui/sync/TFormConfigFirst.h"

#include "gui/app/Prompter.h"

#include "core/ProgressObserver.h"
#include "gui/ConnectionLine.h"
#include "gui/UiCall.h"
#include "server/ConnectionProbe.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The colour the e-mail box shows when it is wrong (BGR 14803455 as the program has always stored it).
const QColor ErrorColour(0xFF, 0xDF, 0xE1);

// This frame is put on both password boxes while their pair has an error and cleared once it has
// none.
const char* const RedFrame = "QLineEdit { border: 1px solid red; }";

// The work runs on the window's thread: the labels are repainted at once so that the user sees each step.
class WindowSteps : public ProgressObserver
{
public:
    WindowSteps(QLabel* step, std::function<void(const QString&)> status) : m_step(step), m_status(std::move(status)) {}
    void step(const QString& text) override
    {
        // The text is HTML-escaped because arInfo is rich text and the step is wrapped in bold.
        m_step->setText(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()));
        // User input is excluded so that nothing the user does is acted on in the middle of a run.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void status(const QString& text) override { m_status(text); }

private:
    QLabel* m_step;
    std::function<void(const QString&)> m_status;
};

// Makes a line edit with an object name and a maximum number of characters.
QLineEdit* box(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TFormConfigFirst::TFormConfigFirst(TDM& dm, ServerSettings server, DeploymentSettings deployment, int activeYear,
                                   QWidget* parent)
    : QDialog(parent), m_dm(dm), m_server(std::move(server)), m_deployment(std::move(deployment)),
      m_activeYear(activeYear)
{
    setObjectName(QStringLiteral("UnitConfigFirst"));
    setWindowTitle(QStringLiteral("Registrasi TOLIP"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Registrasi TOLIP"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    outer->addWidget(title);

    edNPSN = box(this, "edNPSN", 8);
    edEmail = box(this, "edEmail", 50);
    edPassword = box(this, "edPassword", 32);
    edRePassword = box(this, "edRePassword", 32);
    edNama = box(this, "edNama", 50);
    edTelp = box(this, "edTelp", 20);
    // Room for a whole e-mail address and name without scrolling inside the box.
    for (QLineEdit* edit : {edNPSN, edEmail, edPassword, edRePassword, edNama, edTelp})
        edit->setMinimumWidth(280);
    for (QLineEdit* secret : {edPassword, edRePassword}) {
        secret->setEchoMode(QLineEdit::Password);
        // The filter catches focus leaving either password box so the pair can be checked early.
        secret->installEventFilter(this);
    }
    auto* form = new QFormLayout;
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("NPSN"), edNPSN);
    auto* emailLabel = new QLabel(QStringLiteral("Email<br><small>(untuk login)</small>"), this);
    form->addRow(emailLabel, edEmail);
    form->addRow(QStringLiteral("Password"), edPassword);
    form->addRow(QStringLiteral("Ulang Password"), edRePassword);
    form->addRow(QStringLiteral("Nama"), edNama);
    form->addRow(QStringLiteral("No Handphone"), edTelp);
    outer->addLayout(form);

    info_error = new QLabel(this);
    info_error->setObjectName(QStringLiteral("info_error"));
    info_error->setStyleSheet(QStringLiteral("color: red;"));
    info_error->setWordWrap(true);
    info_error->hide();
    outer->addWidget(info_error);

    btnRequest = new QPushButton(QStringLiteral("Registrasi"), this);
    btnRequest->setObjectName(QStringLiteral("btnRequest"));
    // Stays disabled until a probe reports a connection.
    btnRequest->setEnabled(false);
    btnRequest->setMinimumHeight(32);
    outer->addSpacing(6);
    outer->addWidget(btnRequest);

    busyPanel = new QWidget(this);
    busyPanel->setObjectName(QStringLiteral("busyPanel"));
    auto* busyLayout = new QVBoxLayout(busyPanel);
    auto* indicator = new QProgressBar(busyPanel);
    // A 0..0 range makes the bar an endless busy indicator.
    indicator->setRange(0, 0);
    busyLayout->addWidget(indicator);
    arInfo = new QLabel(busyPanel);
    arInfo->setObjectName(QStringLiteral("arInfo"));
    arInfo->setTextFormat(Qt::RichText);
    busyLayout->addWidget(arInfo);
    busyLayout->addWidget(new QLabel(QStringLiteral("-"), busyPanel));
    busyPanel->hide();
    outer->addWidget(busyPanel);

    m_connectionLine = new ConnectionLine(this);
    outer->addWidget(m_connectionLine);

    connect(btnRequest, &QPushButton::clicked, this, [this] { btnRequestClick(); });
    // Typing in the e-mail box restores the window colour only when the background is exactly
    // ErrorColour.
    connect(edEmail, &QLineEdit::textEdited, this, [this] {
        QPalette p = edEmail->palette();
        if (p.color(QPalette::Base) == ErrorColour) {
            p.setColor(QPalette::Base, palette().color(QPalette::Window));
            edEmail->setPalette(p);
        }
    });

    timerCheckCon.setInterval(5000);
    connect(&timerCheckCon, &QTimer::timeout, this, [this] {
        // A probe that cannot start leaves the connection line as it is; the next tick tries again.
        try {
            if (m_probe)
                m_probe->threadAPICon();
        } catch (...) {
        }
    });
    // Probes at once instead of waiting for the first 5-second tick.
    setProbing(true);
}

TFormConfigFirst::~TFormConfigFirst()
{
    timerCheckCon.stop();
    m_probe.reset();
}

void TFormConfigFirst::setProbing(bool on)
{
    // Turning probing off drops the probe entirely. Turning it on reuses an existing probe and
    // probes immediately.
    if (!on) {
        timerCheckCon.stop();
        m_probe.reset();
        return;
    }
    if (!m_probe)
        m_probe = std::make_unique<ConnectionProbe>(*this, m_server);
    m_probe->threadAPICon();
    timerCheckCon.start();
}

void TFormConfigFirst::setConnected(bool connected)
{
    m_connected = connected;
    m_connectionLine->setConnected(connected);
    // setBusy applies the same rule, so the button needs both a connection and no run in progress.
    btnRequest->setEnabled(connected && !m_busy);
}

void TFormConfigFirst::probeConnected()
{
    // runOnUi hands the update to this window's thread.
    runOnUi(this, [this] { setConnected(true); });
}

void TFormConfigFirst::probeNotConnected()
{
    runOnUi(this, [this] { setConnected(false); });
}

QString TFormConfigFirst::password() const
{
    // Returned as typed, without the trimming that npsn and email apply.
    return edPassword->text();
}

QString TFormConfigFirst::npsn() const
{
    return edNPSN->text().trimmed();
}

QString TFormConfigFirst::email() const
{
    return edEmail->text().trimmed();
}

bool TFormConfigFirst::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus leaving a password box triggers the check; the event is still passed on.
    if (event->type() == QEvent::FocusOut && (watched == edPassword || watched == edRePassword))
        passwordLeft();
    return QDialog::eventFilter(watched, event);
}

void TFormConfigFirst::passwordLeft()
{
    // No check until both boxes have text, so leaving the first box does not flag the second,
    // still empty one.
    if (edPassword->text().isEmpty() || edRePassword->text().isEmpty())
        return;
    checkPassword();
}

bool TFormConfigFirst::checkPassword()
{
    // An empty error string means the pair is accepted. Any other string is shown in info_error
    // and frames both boxes in red.
    const QString error = FirstConfiguration::passwordError(edPassword->text(), edRePassword->text());
    info_error->setText(error);
    info_error->setVisible(!error.isEmpty());
    for (QLineEdit* secret : {edPassword, edRePassword})
        secret->setStyleSheet(error.isEmpty() ? QString() : QLatin1String(RedFrame));
    return error.isEmpty();
}

void TFormConfigFirst::status(const QString& text)
{
    // Status messages are dropped when no sink is set.
    if (m_statusSink)
        m_statusSink(text);
}

void TFormConfigFirst::setBusy(bool busy)
{
    m_busy = busy;
    busyPanel->setVisible(busy);
    btnRequest->setEnabled(m_connected && !busy);
}

void TFormConfigFirst::btnRequestClick()
{
    // The passwords are checked again even if a focus-out already did so, and a click during a run
    // does nothing.
    if (m_busy || !checkPassword())
        return;
    setBusy(true);
    try {
        // config keeps a pointer to steps, and both live only until the end of this block.
        WindowSteps steps(arInfo, [this](const QString& text) { status(text); });
        FirstConfiguration config(m_dm, m_server, m_deployment);
        config.setObserver(&steps);
        // A negative value keeps FirstConfiguration's own retry delay.
        if (m_tokenRetryDelayMs >= 0)
            config.setTokenRetryDelayMs(m_tokenRetryDelayMs);
        // Field order is NPSN, e-mail, name, password, phone; every field but the password is
        // trimmed.
        m_result = config.run({npsn(), email(), edNama->text().trimmed(), edPassword->text(), edTelp->text().trimmed()},
                              m_activeYear);
        // When run replaced the year file, the year it selected becomes the active year for any
        // later run.
        if (m_result.yearFileReplaced)
            m_activeYear = m_result.tahunSelect;
    } catch (const std::exception& e) {
        // An exception discards any partial result and resets it to a default one; the error text
        // goes only to the status sink.
        m_result = FirstConfiguration::Result();
        status(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()));
    } catch (...) {
        m_result = FirstConfiguration::Result();
        status(QStringLiteral("Error Sync : unknown error"));
    }
    // The busy state ends before accept or the error box, whether the run succeeded or failed.
    setBusy(false);
    if (m_result.ok) {
        accept();
        return;
    }
    if (!m_result.errorCaption.isEmpty()) {
        // When m_errorBox is set, it is used in place of the prompter's message box.
        if (m_errorBox)
            m_errorBox(m_result.errorCaption, m_result.errorText);
        else
            prompter().messageBox(MessageKind::Error, m_result.errorCaption, m_result.errorText);
    }
}
