#pragma once

#include "db/AppReload.h"
#include "db/TLoginInfo.h"

#include <QString>

#include <optional>

class ProgressObserver;
class TDM;

// What the login panel shows when it (re)starts.
struct LoginPanelState
{
    bool configured = false;   // the file is set up for a school: the panel shows
    bool resetPending = false; // a forgotten-password request waits at the district office
    int firstYear = 0;         // first year of the year list
};

struct LoginResult
{
    enum class Outcome {
        EmptyUsername,
        EmptyPassword,
        WrongPassword,  // no live user with that e-mail and password
        CopiedYearFile, // the open file shares budgets with last year's file (yearCheck says which)
        Refused,        // the file cannot be used (message says why)
        LoggedIn,
    };
    Outcome outcome = Outcome::WrongPassword;
    QString message;          // Refused: the reason
    YearFileCheck yearCheck; // CopiedYearFile
    UnitCostFix unitCostFix; // LoggedIn: the 2020 unit-cost warning when due
    std::optional<SessionSchool> school;
    QString yearText;     // tahun_anggaran of the file after the login, for the status bar
    QString upgradeError; // the login-time upgrade failed; the login went on
};

// Start, login, logout and year switching of the program, without windows. The window asks its
// questions and shows the results; the service does the work on the data module.
class LoginService
{
public:
    explicit LoginService(TDM& dm, ProgressObserver* observer = nullptr);

    void setObserver(ProgressObserver* observer) { m_observer = observer; }

    // The data steps of the frame's (re)start for a budget year: folders, the year file (made when
    // missing), Con1 on it, and its upgrades. search is false only at the end of the first
    // configuration. An upgrade that fails is reported in the result (upgradeError) while the file
    // stays open and the session's machine data stay filled. Throws MissingTemplateError, or the
    // error of a year file that cannot be made or opened.
    ReloadResult start(int year, bool search);

    LoginPanelState panelState();

    // Login as the panel's Login button does it. A file found damaged refuses it (Refused, with the
    // damage message) before anything is written. On success the session record is filled (machine data
    // kept) and the file's repairs have run. The session row stays written when the copied-file check
    // refuses the login.
    LoginResult login(const QString& email, const QString& password, int year, TLoginInfo& session);
    // Expires the session row and clears the session record but for the machine's data.
    void logout(TLoginInfo& session);

    // The year switch to a year whose file exists: Con1 re-opened on it. Throws when it cannot be opened.
    void openExistingYear(int year);
    // The year switch to a year without a file: the new file is made from the previous year's identity.
    // On failure Con1 is opened again on the previous year's file and the error is thrown.
    void createYear(int year, int previousYear);

private:
    void status(const QString& text);

    TDM& m_dm;
    ProgressObserver* m_observer; // status-bar texts, on the thread that runs the service
};
