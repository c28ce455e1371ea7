#pragma once

#include "db/Database.h"

#include <QString>
#include <QUuid>

// The data module: the main connection Con1 (the open year file) and the secondary connection Con2
// (an older year file, open only while rows are copied from it or compared with it), with the small
// services every window uses: the file's configuration table, login checks, sessions, password change
// and a few questions about the budget.
class TDM
{
public:
    // The identifier of this application among the server's applications; roles of other
    // applications give no login.
    static inline const QString AppId = QStringLiteral("Qx7Lm2Pv9Rt4Wz1Kb8Nd3F");

    TDM();

    Database Con1;
    Database Con2;

    // Folder of "err-setConfig.log"; the data folder unless set otherwise.
    QString errorLogFolder;

    // The installation's database key.
    static QString dbKey();
    // Open a year file. A file that is empty or holds no tables of this program is refused with an
    // error naming it; a year file readable by others is made readable by its owner only.
    void openCon1(const QString& path);
    void openCon2(const QString& path);
    // The same check for any connection: throws DbError naming the file unless it holds app_config.
    static void requireYearFile(Database& db);

    // The file open on Con1 was found damaged: every write to it is refused from now on with an error
    // naming the file and this message, until Con1 opens another file.
    void markDamaged(const QString& message);
    bool isDamaged() const { return !m_damageMessage.isEmpty(); }
    const QString& damageMessage() const { return m_damageMessage; }

    // The year-file upgrade ran on the file now open on Con1, for that budget year, in this process.
    // Forgotten when Con1 opens another file.
    bool upgradeDone(int year) const;
    void setUpgradeDone(int year);
    // Commits the open transaction of Con1, if any, ignoring errors.
    void CommitCon() { Con1.commitIfOpen(); }

    // Configuration table app_config. getConfig removes every double quote from the value.
    QString getConfig(const QString& varName);
    QString getConfig2(const QString& varName);
    // Never raises: failures are appended to err-setConfig.log. Returns whether the value was written;
    // on a failure, cause (when given) receives the error text and logged whether the log line was written.
    bool setConfig(const QString& varName, const QString& varValue, QString* cause = nullptr, bool* logged = nullptr);
    void delConfig(const QString& varName);

    // The pengguna_id of a live user with a live link to a role of this application and that
    // password; empty when there is none.
    QString checkLogin(const QString& inpUser, const QString& inpPass);
    // The same with the password's digest (Md5Hex) already made, e.g. from raw bytes.
    QString checkLoginDigest(const QString& inpUser, const QString& passwordDigest);
    bool checkUserPass(const QString& inpUser, const QString& inpPass);
    bool changePassword(const QString& inpUser, const QString& inpPass);
    // Writes a session row; a null GUID when no user role was found or the row could not be written.
    QUuid createSession(const QString& emailPengguna, const QString& inpComp, const QString& inpIPAdd);
    void expiredSession(const QUuid& sessionID);
    QString getPenggunaId(const QString& userEmail);

    QString getNamaSekolah();
    QString getNPSN();
    QString getSekolahID();
    // A budget was submitted and waits for approval.
    bool getCheckSatatus();
    // An approved budget exists.
    bool getApproveStatus();
    // A current revision is active and not yet submitted.
    bool getIsPengesahan();

    // Copies every row of the table from Con2 into Con1, inserting or overwriting by the key column,
    // column by position. A row that cannot be written is skipped. Returns the rows written.
    int CopyTableRows(const QString& table, const QString& keyColumn);
    // Replaces the item reference table of Con1 by that of Con2. Returns the rows copied.
    qint64 CopyItemReferenceTable();

    static bool AppendLogLine(const QString& fileName, const QString& line);

private:
    QString firstText(const QString& sql);
    qint64 firstCount(const QString& sql);
    void requireOpen();
    bool logConfigError(const QString& line);

    QString m_damageMessage;
    QString m_damagedPath;
    QString m_upgradedPath;
    int m_upgradedYear = 0;
};
