#pragma once

#include "core/DeploymentSettings.h"
#include "server/ServerSettings.h"

#include <QHash>
#include <QString>
#include <optional>

class HttpClient;
class ProgressObserver;
class TDM;

// What the user types for the first configuration. The password is a secret: it goes to the server as
// typed and into the year file only as its digest, and is never logged.
struct FirstConfigurationInput
{
    QString npsn;
    QString email;
    QString nama;
    QString password;
    QString telepon;
};

// The first configuration ("Registrasi Awal") without a window: asks the server for the school's budget
// years, checks that the school has no other active user, takes the school record and its regions,
// registers the user on the server and writes the local user, its link to the school and its role. Step
// and status-bar texts go to the observer; failures come back as the result's texts, never as a box.
// Runs on the caller's thread.
class FirstConfiguration
{
public:
    struct Result
    {
        bool ok = false;
        int tahunSelect = 0; // the budget year the configured file is for
        int getTahunMin = 0; // the smallest budget year the server knows for the school
        // The open year file was replaced by a new one for tahunSelect (the frame must follow that year).
        bool yearFileReplaced = false;
        QString sekolahId;  // the school's identifier from the registration answer
        QString stepText;   // the last step text
        QString statusText; // the last status-bar text
        // An error box to show (the school has another active user); empty otherwise.
        QString errorCaption;
        QString errorText;
        // The password broke the password rule: nothing was sent.
        QString passwordError;
    };

    static inline const QString FailedStep = QStringLiteral("Registrasi Gagal.....");
    static inline const QString ActiveUserCaption = QStringLiteral("Pengguna Error");
    static inline const QString ActiveUserText =
        QStringLiteral("Sudah terdapat pengguna lain yang terdaftar pada manajemen, silahkan hubungi dinas untuk bisa "
                       "melakukan penonaktifan");
    static inline const QString UserRoleId = QStringLiteral("kG0LFX0OXEuso0DtvGmniw");

    FirstConfiguration(TDM& dm, ServerSettings server, DeploymentSettings deployment);

    void setObserver(ProgressObserver* observer) { m_observer = observer; }
    // Tests shorten the wait before the one repeated token request.
    void setTokenRetryDelayMs(int ms) { m_tokenRetryDelayMs = ms; }

    // activeYear is the budget year of the open year file. Refuses (ok false, nothing sent) when the
    // password breaks the password rule.
    Result run(const FirstConfigurationInput& input, int activeYear);

    // The text of the error line for a password and its repeat; empty when the password is acceptable.
    static QString passwordError(const QString& password, const QString& repeat);

    // The smallest year of a "/api/utils/listtahun" answer; 0 when the body is empty or holds no year.
    // Throws TolipError for a body that is not a JSON array of years.
    static int smallestYear(const QByteArray& body);

private:
    void status(Result& result, const QString& text);
    void step(Result& result, const QString& text);
    void fail(Result& result, const QString& statusText);
    int budgetYearsMin(HttpClient& client, const QString& npsn, int activeYear);
    void replaceYearFile(int year);
    // Returns the school's identifier.
    QString saveSchool(HttpClient& client, const QString& npsn, int year);
    void saveRegions(HttpClient& client, const QString& npsn, int year);
    QString saveUser(HttpClient& client, const FirstConfigurationInput& input, int year, Result& result);
    // The ids of this user's registration when the server holds it already (same school, same e-mail, and
    // the typed password opens the school's account); nullopt when the active user is someone else.
    std::optional<QHash<QString, QString>> ownRegistration(const FirstConfigurationInput& input, int year);
    // The local user, its link to the school and its role, and the configuration values; one transaction.
    QString writeUser(const FirstConfigurationInput& input, const QHash<QString, QString>& ids, Result& result);

    TDM& m_dm;
    ServerSettings m_server;
    DeploymentSettings m_deployment;
    ProgressObserver* m_observer = nullptr;
    int m_tokenRetryDelayMs;
};
