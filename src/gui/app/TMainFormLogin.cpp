// The main window's start, the login panel, login and logout, the year switch and the forgotten-password
// requests.
#include "gui/app/TMainForm.h"

#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"
#include "core/TolipError.h"
#include "db/AppReload.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearDatabase.h"
#include "db/YearUpgrade.h"
#include "gui/app/Prompter.h"
#include "gui/app/TLoginPanel.h"
#include "gui/app/TRibbon.h"
#include "server/DUMAApi.h"
#include "server/PasswordReset.h"
#include "server/PasswordResetObserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QString PendingResetText =
    QStringLiteral("Dalam Pengajuan Lupa Password\rSilahkan lapor ke dinas\r\rLakukan Cek Status secara berlaka");

class OverrideCursor
{
public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

// Hands the texts of a forgotten-password request to the window's thread.
class PanelResetObserver : public PasswordResetObserver
{
public:
    PanelResetObserver(TMainForm* form, QLabel* panelText) : m_form(form), m_panelText(panelText) {}
    void statusBar(const QString& text) override
    {
        QPointer<TMainForm> form(m_form);
        QMetaObject::invokeMethod(
            m_form,
            [form, text] {
                if (form)
                    form->updateStatusBar(text);
            },
            Qt::QueuedConnection);
    }
    void panelText(const QString& text) override
    {
        QPointer<QLabel> label(m_panelText);
        QMetaObject::invokeMethod(
            m_panelText,
            [label, text] {
                if (label)
                    label->setText(text);
            },
            Qt::QueuedConnection);
    }

private:
    TMainForm* m_form;
    QLabel* m_panelText;
};

} // namespace

void TMainForm::FormCreate()
{
    m_tahunAktif = QString::number(AppPaths::initialBudgetYear());
    setWindowTitle(QStringLiteral("Aplikasi Tata Kelola Keuangan Sekolah (TOLIP) [Versi ") + AppVersion() +
                   QStringLiteral("]"));
    ReloadApp(m_tahunAktif, false);
    InitLoginPanel();
}

void TMainForm::ReloadApp(const QString& getTahunAktif, bool ChangeRegistrasi)
{
    OverrideCursor hourglass;
    m_server.userAgent = QStringLiteral("TOLIP Agent");
    // Dates and numbers of the whole program read Indonesian, whatever the machine says.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    m_timerInternet.stop();
    m_tmrConfigFirst.stop();

    const int year = getTahunAktif.toInt();
    const bool devMode = ServerSettings::devModeFromConfig();
    TReloadResult result;
    ServerSettings chosen;
    // The window's own thread draws the pictures while the worker opens the year file.
    later([this] { applyPictures(); });
    try {
        runBusy([&] {
            result = ReloadYearData(m_dm, year, !ChangeRegistrasi);
            chosen = ServerSettings::choose(DeploymentSettings::current(), devMode,
                                            [](const QString& url) { return IsServerReachable(url, 3000, 10000); });
        });
    } catch (const MissingTemplateError&) {
        prompter().messageBox(MessageKind::Error, MissingTemplateError::caption(), MissingTemplateError::text());
        quitProgram();
        return;
    } catch (const std::exception& e) {
        prompter().dialogApp(tdError, QStringLiteral("Aplikasi Error"),
                             QStringLiteral("Database tahun %1 tidak dapat dibuka").arg(getTahunAktif),
                             QStringLiteral("OK"), QString(), 1, QString::fromUtf8(e.what()));
        result = TReloadResult();
    }

    m_server = chosen;
    m_server.userAgent = QStringLiteral("TOLIP Agent");
    if (!m_serverOverride.isEmpty())
        m_server.useServer(m_serverOverride);
    applyStatusStyle();
    if (!m_probe)
        m_probe = std::make_unique<ConnectionProbe>(*this, m_server);
    else
        m_probe->setServer(m_server);
    if (s_updateCheckAtStart)
        startUpdateCheck();

    m_tahunAktif = getTahunAktif;
    m_versionLabel->setText(QStringLiteral("Versi ") + AppVersion());
    m_DBLocation = result.connect.dbLocation;
    m_fileDBBefore = result.fileDBBefore;
    m_LoginInfo.CompName = result.connect.compName;
    m_LoginInfo.IPAddr = result.connect.ipAddr;
    m_LoginInfo.TempLoc = result.connect.tempLoc;
    m_stHasActive = result.connect.configured;
    if (result.connect.startFirstConfiguration && !ChangeRegistrasi) {
        m_configFirstTicks = 0;
        m_tmrConfigFirst.start();
    }

    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, QColor(245, 251, 254));
    m_client->setPalette(pal);
    m_ribbon->setCurrentIndex(0);
    m_LoginInfo.Login = false;
    m_firstShow = true;
    updateActions();
}

int TMainForm::selectedYear() const
{
    const QVariant value = m_panel->RzComboBox1->currentData();
    return value.isValid() ? value.toInt() : m_tahunAktif.toInt();
}

void TMainForm::setLoginButtonsEnabled(bool enabled)
{
    m_panel->bOK->setEnabled(enabled);
    m_panel->bForgot->setEnabled(enabled);
}

void TMainForm::showPendingReset()
{
    m_panel->pWait->show();
    m_panel->pWilProg->hide();
    m_panel->cxCheckStatus->show();
    m_panel->LabelInfoPass->setText(PendingResetText);
}

void TMainForm::InitLoginPanel()
{
    m_timerInternet.start();
    m_timerSendTracker.stop();
    if (!m_panel->RzCheckBox1->isChecked()) {
        m_panel->tUsername->clear();
        m_panel->tPassword->clear();
    }
    bool pending = false;
    bool configured = false;
    int firstYear = AppPaths::FirstYear;
    if (dbReady()) {
        try {
            pending = m_dm.getConfig(QStringLiteral("requestReset")) == QLatin1String("1");
            configured = m_dm.getConfig(QStringLiteral("active")) == QLatin1String("1");
            bool ok = false;
            const int min = m_dm.getConfig(QStringLiteral("tahun_min")).toInt(&ok);
            if (ok)
                firstYear = min;
        } catch (const std::exception&) {
            configured = false;
        }
    }
    m_stHasActive = configured;
    if (pending) {
        // Until the district office decides, the old password may not be used.
        showPendingReset();
        setLoginButtonsEnabled(false);
    } else {
        m_panel->pWait->hide();
        m_panel->bOK->setEnabled(true);
    }
    m_panel->setVisible(configured);
    m_image2->show();
    m_versionLabel->show();
    FormResize();
    if (configured) {
        QComboBox* years = m_panel->RzComboBox1;
        const QSignalBlocker block(years);
        years->clear();
        for (int year = AppPaths::FirstYear; year <= AppPaths::LastYear; ++year) {
            if (year >= firstYear)
                years->addItem(QStringLiteral("Tahun ") + QString::number(year), year);
        }
        const int index = years->findData(m_tahunAktif.toInt());
        years->setCurrentIndex(index);
        m_lastSelectTahun = index;
        if (!m_panel->pWait->isVisible())
            m_panel->tUsername->setFocus();
    }
    updateActions();
}

void TMainForm::bOKClick()
{
    TLoginPanel* p = m_panel;
    const QString email = p->tUsername->text();
    const QString password = p->tPassword->text();
    if (email.isEmpty()) {
        prompter().dialogApp(tdInfo, QStringLiteral("Isian Username"), QStringLiteral("Username harus diisi"),
                             QStringLiteral("OK"));
        p->tUsername->setFocus();
        return;
    }
    if (password.isEmpty()) {
        prompter().dialogApp(tdInfo, QStringLiteral("Isian Password"), QStringLiteral("Password harus diisi"),
                             QStringLiteral("OK"));
        p->tPassword->setFocus();
        return;
    }
    QString penggunaId;
    try {
        penggunaId = m_dm.checkLogin(email, password);
    } catch (const std::exception&) {
        penggunaId.clear();
    }
    if (penggunaId.isEmpty()) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Error Login"),
                              QStringLiteral("Username atau Password salah !!!"));
        p->tPassword->selectAll();
        p->tPassword->setFocus();
        return;
    }
    m_LoginInfo.SessionID = m_dm.createSession(email, m_LoginInfo.CompName, m_LoginInfo.IPAddr);
    m_dm.CommitCon();
    if (!CheckValidasiTahun())
        return;
    m_sessionPassword = password;
    CompleteLogin(penggunaId);
    m_dm.CommitCon();
}

bool TMainForm::CheckValidasiTahun()
{
    const TYearFileCheck check = ::CheckValidasiTahun(m_dm, selectedYear());
    if (check.ok)
        return true;
    prompter().dialogApp(
        tdError, QStringLiteral("Validasi Database"),
        QStringLiteral("Database tahun %1 adalah salinan database tahun %2").arg(check.year).arg(check.previousYear),
        QStringLiteral("OK"), QString(), 1,
        QStringLiteral("Database tahun %1 memuat %2 anggaran yang sama dengan database tahun %3. Login dibatalkan; "
                       "mohon gunakan database tahun %1 yang benar atau minta file ke Dinas.")
            .arg(check.year)
            .arg(check.sharedBudgets)
            .arg(check.previousYear));
    return false;
}

void TMainForm::CompleteLogin(const QString& penggunaId)
{
    m_timerInternet.stop();
    m_timerSendTracker.start();
    LockClientWindowUpdate();
    m_panel->hide();
    // The feature windows cover the client area; the strip of tabs gets the plain window colour.
    m_image2->hide();
    m_versionLabel->hide();
    FormResize();
    m_lastSelectTahun = m_panel->RzComboBox1->currentIndex();
    const QString year = QString::number(selectedYear());

    try {
        UpgradeYearFile(m_dm, year.toInt());
    } catch (const std::exception& e) {
        updateStatusBar(QStringLiteral("Upgrade database gagal: ") + QString::fromUtf8(e.what()));
    }
    if (m_dm.getConfig(QStringLiteral("tahun_aktif")) != year)
        m_dm.setConfig(QStringLiteral("tahun_aktif"), year);
    if (m_dm.getConfig(QStringLiteral("tahun_anggaran")) != year)
        m_dm.setConfig(QStringLiteral("tahun_anggaran"), year);

    m_LoginInfo.Username = m_panel->tUsername->text();
    m_LoginInfo.email = m_LoginInfo.Username;
    m_LoginInfo.Login = true;
    m_LoginInfo.AppActive = m_dm.getConfig(QStringLiteral("active")) == QLatin1String("1");
    m_LoginInfo.sekolah_id = m_dm.getConfig(QStringLiteral("sekolah_id"));
    m_LoginInfo.id_anggaran = m_dm.getConfig(QStringLiteral("id_anggaran"));
    m_LoginInfo.tahun_anggaran = year;
    m_LoginInfo.tahun_aktif = year;
    m_LoginInfo.pengguna_id = penggunaId;

    // Tax rows of a deleted payment go with it.
    DeleteTaxRowsOfDeletedPayments(m_dm);
    if (const auto school = SessionSchool(m_dm, m_LoginInfo.sekolah_id)) {
        m_LoginInfo.NPSN = school->npsn;
        m_LoginInfo.bentuk_pendidikan = school->bentukPendidikan;
        m_statusNpsn->setText(QStringLiteral("NPSN : ") + school->npsn);
        m_statusSchool->setText(school->nama);
        m_statusYear->setText(QStringLiteral("Tahun Anggaran : ") + m_dm.getConfig(QStringLiteral("tahun_anggaran")));
    }
    m_dm.CommitCon();

    const TUnitCostFix fix = Fix2020UnitCost(m_dm, year.toInt(), static_cast<int>(m_LoginInfo.bentuk_pendidikan));
    if (fix.warningDue)
        prompter().messageBox(MessageKind::Warning, fix.title, fix.text);

    updateActions();
    action(QStringLiteral("actDashboard"))->trigger();
    UnlockClientWindowUpdate();
    if (m_probe)
        m_probe->threadAPICon();
}

void TMainForm::LogoutClick()
{
    if (!m_LoginInfo.Login) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Confirm"), QStringLiteral("User Belum Login"));
        return;
    }
    if (!prompter().dialogApp(tdInfo, QStringLiteral("Logout Sistem"), QStringLiteral("Apakah akan Logout ?"),
                              QStringLiteral("Logout"), QStringLiteral("Batal"), 2))
        return;
    OverrideCursor hourglass;
    m_dm.expiredSession(m_LoginInfo.SessionID);
    m_dm.CommitCon();
    CloseAllTabs();
    CloseAllForm();
    m_LoginInfo.clearSession();
    m_sessionPassword.clear();
    m_statusNpsn->clear();
    m_statusSchool->clear();
    m_statusYear->clear();
    InitLoginPanel();
}

void TMainForm::SwitchBudgetYear(int index)
{
    QComboBox* years = m_panel->RzComboBox1;
    if (index < 0 || index >= years->count())
        return;
    const int year = years->itemData(index).toInt();
    const QString y = QString::number(year);
    const QString listText = years->itemText(index);
    const QString dataFolder = AppPaths::dataFolder();
    const QString path = dataFolder + AppPaths::yearFileName(year);

    if (QFileInfo::exists(path)) {
        m_dm.Con1.close();
        m_dm.errorLogFolder = dataFolder;
        try {
            if (!QFileInfo::exists(path))
                throw TolipError(QStringLiteral("file removed"));
            YearDatabase(m_dm).OpenYearFile(year);
        } catch (const std::exception&) {
            prompter().messageBox(MessageKind::Information, QStringLiteral("Informasi Aplikasi"),
                                  QStringLiteral("Aplikasi akan ditutup secara otomatis !!!"));
            quitProgram();
            return;
        }
        m_DBLocation = path;
        m_tahunAktif = y;
        m_lastSelectTahun = index;
        m_dm.CommitCon();
        return;
    }

    if (!prompter().dialogApp(tdQuest, QStringLiteral("Konfirmasi Database"), QStringLiteral("Membuat Database ") + y,
                              QStringLiteral("OK"), QStringLiteral("Cancel"), 2,
                              QStringLiteral("Tidak memiliki Database tahun ") + y +
                                  QStringLiteral(", apakah akan membuat anggaran tahun ") + y + QStringLiteral(" ?"))) {
        prompter().dialogApp(tdError, QStringLiteral("Informasi Anggaran"),
                             QStringLiteral("Anggaran tahun sebelumnya tidak ditemukan"), QStringLiteral("OK"),
                             QString(), 1,
                             QStringLiteral("Tidak pernah menggarkan tahun anggaran ") + listText +
                                 QStringLiteral(", Mohon minta file ke ") + listText + QStringLiteral(" ke Dinas"));
        const QSignalBlocker block(years);
        years->setCurrentIndex(m_lastSelectTahun);
        return;
    }

    const bool okWas = m_panel->bOK->isEnabled();
    const bool forgotWas = m_panel->bForgot->isEnabled();
    setLoginButtonsEnabled(false);
    const int previousYear = m_lastSelectTahun >= 0 ? years->itemData(m_lastSelectTahun).toInt() : m_tahunAktif.toInt();
    try {
        OverrideCursor hourglass;
        runBusy([&] { YearDatabase(m_dm).CreateYearFileFrom(year, previousYear); });
    } catch (const MissingTemplateError&) {
        prompter().messageBox(MessageKind::Error, MissingTemplateError::caption(), MissingTemplateError::text());
        quitProgram();
        return;
    } catch (const std::exception& e) {
        prompter().dialogApp(tdError, QStringLiteral("Konfirmasi Database"),
                             QStringLiteral("Database tahun ") + y + QStringLiteral(" gagal dibuat"),
                             QStringLiteral("OK"), QString(), 1, QString::fromUtf8(e.what()));
        // Back to the file that was open.
        try {
            YearDatabase(m_dm).OpenYearFile(previousYear);
        } catch (const std::exception&) {
        }
        const QSignalBlocker block(years);
        years->setCurrentIndex(m_lastSelectTahun);
        m_panel->bOK->setEnabled(okWas);
        m_panel->bForgot->setEnabled(forgotWas);
        return;
    }
    ReloadApp(y, false);
    m_tahunAktif = y;
    m_dm.CommitCon();
    InitLoginPanel();
    m_lastSelectTahun = years->findData(year);
    m_panel->bOK->setEnabled(okWas && !m_panel->pWait->isVisible());
    m_panel->bForgot->setEnabled(forgotWas && !m_panel->pWait->isVisible());
}

void TMainForm::bForgotClick()
{
    SwitchBudgetYear(m_panel->RzComboBox1->currentIndex());
    const QString email = m_panel->tUsername->text();
    if (email.isEmpty()) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Peringatan lupa password"),
                              QStringLiteral("Email harus diisi"));
        return;
    }
    if (m_dm.getPenggunaId(email).isEmpty()) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Peringatan lupa password"),
                              QStringLiteral("Email tidak terdaftar"));
        return;
    }
    if (!prompter().question(
            QString(),
            QStringLiteral("Pengajuan lupa password, lupa password akan diajukan ke manajemen dinas dan membutuhkan "
                           "koneksi internet.\r\nUntuk memastikan sudah di reset oleh dinas tombol Login hidup "
                           "(enable).")))
        return;

    m_panel->pWait->show();
    m_panel->pWilProg->show();
    m_panel->cxCheckStatus->hide();
    PanelResetObserver observer(this, m_panel->LabelInfoPass);
    ResetRequestResult result;
    try {
        const SchoolAccountSource account = ConfiguredSchoolAccount(m_dm, m_tahunAktif);
        runBusy([&] { result = RequestPasswordReset(m_dm, m_server, account, email, observer); });
    } catch (const std::exception& e) {
        result.outcome = ResetRequestResult::Outcome::Error;
        updateStatusBar(QStringLiteral("Error Request Reset Password: ") + QString::fromUtf8(e.what()));
    }

    using O = ResetRequestResult::Outcome;
    if (result.outcome == O::Filed) {
        setLoginButtonsEnabled(false);
        prompter().dialogApp(tdInfo, QStringLiteral("Informasi lupa password"),
                             QStringLiteral("Pengajuan lupa password behasil"), QStringLiteral("OK"), QString(), 1,
                             QStringLiteral("Silahkan lapor ke dinas agar bisa dilakukan reset oleh dinas"));
        showPendingReset();
        return;
    }
    if (result.outcome == O::Refused)
        prompter().dialogApp(tdError, QStringLiteral("Error pengajuan lupa password"),
                             QStringLiteral("Pengajuan lupa password gagal"), QStringLiteral("OK"), QString(), 1,
                             QStringLiteral("Silahkan ulang kembali dan dipastikan koneksi internet bejalan dengan "
                                            "baik"));
    m_panel->pWilProg->hide();
    m_panel->pWait->hide();
}

void TMainForm::cxCheckStatusClick()
{
    TLoginPanel* p = m_panel;
    p->cxCheckStatus->hide();
    p->pWilProg->show();
    PanelResetObserver observer(this, p->LabelInfoPass);
    ResetStatusResult result;
    try {
        const SchoolAccountSource account = ConfiguredSchoolAccount(m_dm, m_tahunAktif);
        runBusy([&] { result = CheckResetStatus(m_dm, m_server, account, observer); });
    } catch (const std::exception& e) {
        result.outcome = ResetStatusResult::Outcome::Error;
        updateStatusBar(QStringLiteral("Error Request Get Reset Password: ") + QString::fromUtf8(e.what()));
    }

    const QString caption = QStringLiteral("Informasi Reset Password");
    const QString ok = QStringLiteral("OK");
    using O = ResetStatusResult::Outcome;
    switch (result.outcome) {
    case O::Pending:
        waitMs(m_resultDelayMs);
        showPendingReset();
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password belum disetujui"), ok, QString(), 1,
                             QStringLiteral("Silahkan hubungi Dinas untuk pengesahan reset password"));
        break;
    case O::Approved:
        setLoginButtonsEnabled(true);
        waitMs(m_resultDelayMs);
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password berhasil"), ok, QString(), 1,
                             QStringLiteral("Reset password berhasil silahkan masuk kembali menggunakan email dan "
                                            "password yang sudah ditentukan oleh dinas, setelah itu disarankan untuk "
                                            "ganti password"));
        p->pWilProg->hide();
        p->pWait->hide();
        break;
    case O::Rejected:
        setLoginButtonsEnabled(true);
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password ditolak"), ok);
        p->pWilProg->hide();
        p->pWait->hide();
        break;
    case O::Failed:
        setLoginButtonsEnabled(true);
        prompter().dialogApp(tdInfo, caption, QStringLiteral("Reset password gagal"), ok, QString(), 1,
                             QStringLiteral("Silahkan ulang kembali pengajuan password"));
        // The panel keeps the failure's text until the next start of the login panel.
        p->pWilProg->hide();
        break;
    case O::TokenFailed:
    case O::Error:
        // The request is still pending at the district office: the panel stays, so that the status can be
        // asked again.
        p->pWilProg->hide();
        p->cxCheckStatus->show();
        break;
    }
    m_dm.CommitCon();
    updateActions();
}

void TMainForm::probeConnected()
{
    later([this] {
        m_panel->Label6->setText(QStringLiteral("Terhubung dengan server"));
        m_panel->Image4->show();
        m_panel->Image5->hide();
        m_panel->bForgot->setEnabled(m_panel->bOK->isEnabled());
    });
}

void TMainForm::probeNotConnected()
{
    later([this] {
        m_panel->Label6->setText(QStringLiteral("Tidak terhubung dengan server"));
        m_panel->Image4->hide();
        m_panel->Image5->show();
        m_panel->bForgot->setEnabled(false);
    });
}

void TMainForm::setServerOverride(const QString& baseUrl)
{
    m_serverOverride = baseUrl;
    if (!baseUrl.isEmpty())
        m_server.useServer(baseUrl);
    if (m_probe)
        m_probe->setServer(m_server);
}
