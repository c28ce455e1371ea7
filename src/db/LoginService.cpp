#include "db/LoginService.h"

#include "core/AppPaths.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/AppReload.h"
#include "db/TDM.h"
#include "db/UpgradeLedgerScan.h"
#include "db/YearDatabase.h"
#include "db/YearUpgrade.h"

LoginService::LoginService(TDM& dm, ProgressObserver* observer) : m_dm(dm), m_observer(observer) {}

void LoginService::status(const QString& text)
{
    if (m_observer)
        m_observer->status(text);
}

ReloadResult LoginService::start(int year, bool search)
{
    ReloadResult result = reloadYearData(m_dm, year, search);
    if (!result.upgradeError.isEmpty())
        status(QStringLiteral("Upgrade database gagal: ") + result.upgradeError);
    return result;
}

LoginPanelState LoginService::panelState()
{
    LoginPanelState state;
    state.firstYear = AppPaths::FirstYear;
    if (!m_dm.Con1.isOpen())
        return state;
    try {
        AppConfig config(m_dm);
        state.resetPending = config.resetRequested();
        state.configured = config.active();
        state.firstYear = config.firstYear(state.firstYear);
    } catch (const std::exception&) {
        state.configured = false;
    }
    return state;
}

LoginResult LoginService::login(const QString& email, const QString& password, int year, TLoginInfo& session)
{
    LoginResult result;
    using O = LoginResult::Outcome;
    if (email.isEmpty()) {
        result.outcome = O::EmptyUsername;
        return result;
    }
    if (password.isEmpty()) {
        result.outcome = O::EmptyPassword;
        return result;
    }
    // A damaged file takes no session row nor repair: nothing more may be written to it.
    if (m_dm.isDamaged()) {
        result.outcome = O::Refused;
        result.message = m_dm.damageMessage();
        return result;
    }
    QString penggunaId;
    try {
        penggunaId = m_dm.checkLogin(email, password);
    } catch (const std::exception&) {
        penggunaId.clear();
    }
    if (penggunaId.isEmpty()) {
        result.outcome = O::WrongPassword;
        return result;
    }
    session.SessionID = m_dm.createSession(email, session.CompName, session.IPAddr);
    m_dm.CommitCon();
    result.yearCheck = CheckValidasiTahun(m_dm, year);
    if (!result.yearCheck.ok) {
        result.outcome = O::CopiedYearFile;
        return result;
    }

    // The start has brought this very file up to date; a file opened since (a year switch) gets it now.
    try {
        upgradeYearFileIfDue(m_dm, year);
    } catch (const std::exception& e) {
        result.upgradeError = QString::fromUtf8(e.what());
        status(QStringLiteral("Upgrade database gagal: ") + result.upgradeError);
    }
    const QString y = QString::number(year);
    AppConfig config(m_dm);
    config.setActiveYear(year);
    config.setBudgetYear(year);

    session.Username = email;
    session.email = email;
    session.Login = true;
    session.AppActive = config.active();
    session.sekolah_id = config.schoolId();
    session.id_anggaran = config.budgetId();
    session.tahun_anggaran = y;
    session.tahun_aktif = y;
    session.pengguna_id = penggunaId;

    // Tax rows of a deleted payment go with it. The cash-book checks of the upgrade include this repair: a
    // file whose checks are current has had it since the last write to its cash book, and the whole-table
    // read it costs is saved.
    if (year <= 2021 || !ledgerChecksCurrent(m_dm.Con1, year)) {
        try {
            deleteTaxRowsOfDeletedPayments(m_dm.Con1);
        } catch (const std::exception&) {
            // the next login tries again; the login itself goes on
        }
    }
    result.school = sessionSchool(m_dm, session.sekolah_id);
    if (result.school) {
        session.NPSN = result.school->npsn;
        session.bentuk_pendidikan = result.school->bentukPendidikan;
    }
    result.yearText = config.budgetYearText();
    m_dm.CommitCon();

    result.unitCostFix = Fix2020UnitCost(m_dm, year, static_cast<int>(session.bentuk_pendidikan));
    m_dm.CommitCon();
    result.outcome = O::LoggedIn;
    return result;
}

void LoginService::logout(TLoginInfo& session)
{
    m_dm.expiredSession(session.SessionID);
    m_dm.CommitCon();
    session.clearSession();
}

void LoginService::openExistingYear(int year)
{
    m_dm.Con1.close();
    m_dm.errorLogFolder = AppPaths::dataFolder();
    YearDatabase(m_dm).openExisting(year);
    m_dm.CommitCon();
}

void LoginService::createYear(int year, int previousYear)
{
    try {
        YearDatabase(m_dm).createFrom(year, previousYear);
    } catch (...) {
        try {
            YearDatabase(m_dm).openExisting(previousYear);
        } catch (const std::exception&) {
            // The caller reports the first failure; the file that was open may be gone too.
        }
        throw;
    }
}
