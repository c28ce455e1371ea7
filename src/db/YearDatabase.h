#pragma once

#include "core/TolipError.h"

#include <QString>
#include <QStringList>

class Database;
class TDM;

// The installation has no template "app.db": the program cannot make a year file and must end.
class MissingTemplateError : public TolipError
{
public:
    MissingTemplateError() : TolipError(text()) {}
    static QString caption() { return QStringLiteral("Aplikasi Error"); }
    static QString text() { return QStringLiteral("Terjadi kesalahan aplikasi, mohon install ulang aplikasi"); }
};

// The year files of the data folder: making the current year's file from the template and the
// school's identity in an older file, opening it, and making another year's file for the year switch.
class YearDatabase
{
public:
    explicit YearDatabase(TDM& dm);

    struct ConnectResult
    {
        QString dbLocation;      // full path of the open year file
        QString compName;        // for the session record
        QString ipAddr;
        QString tempLoc;         // the user folder's query/
        bool configured = false; // the file is set up for a school (app_config active = "1")
        bool startFirstConfiguration = false;
    };

    // Makes "DUMAClient" + year + ".db" when it does not exist: a copy of app.db with the identity
    // rows, persons in charge and item reference table of the newest existing older file (2022 down to
    // 2018). Returns true when a file was made. Throws MissingTemplateError without app.db.
    bool PrepareYearDatabase(int year);
    // Opens the year file on Con1 (compacting it once per run). When it is not configured, takes the
    // identity of the newest configured older file. Con1 stays open on the file.
    ConnectResult ConnectYearDatabase(int year, bool search);
    // The year switch to a year without a file: a copy of app.db with the identity rows of the
    // previously selected year's file. Con1 is left closed; the caller re-initialises.
    void createFrom(int pickedYear, int previousYear);
    // The year switch to a year whose file exists: Con1 is re-opened on it.
    void openExisting(int year);

    // File name of the older year file that rows were taken from last (empty when none).
    const QString& fileDBBefore() const { return m_fileDBBefore; }
    // Older files that could not be read (not a database, another key) during the last operation.
    const QStringList& skippedFiles() const { return m_skipped; }

    // The identity tables copied into a new year file, with their keys, in copy order.
    static const QList<QPair<QString, QString>>& identityTables();

    // The file holds enough free pages (a tenth or more) for a VACUUM to pay.
    static bool worthCompacting(Database& db);
    // Test seam: VACUUM runs at most once per process; tests reset it.
    static void resetVacuumFlag();

private:
    bool openOlderFile(const QString& path);
    void copyIdentity(bool withPersonsInCharge);
    void setYearConfig(const QString& year, bool alsoActiveYear);
    QString makeFromTemplate(const QString& target);
    void finishNewFile(const QString& temp, const QString& target);

    TDM& m_dm;
    QString m_fileDBBefore;
    QStringList m_skipped;
};
