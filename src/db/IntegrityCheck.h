#pragma once

#include <QDate>
#include <QString>
#include <exception>

class Database;


struct IntegrityResult
{
    enum class Status {
        Ok,         // SQLite found nothing wrong
        Damaged,    // the check found damage, or the file could not be read in a way that means damage
        NotChecked, // the file could not be checked (in use, missing, unreadable for another reason)
    };
    Status status = Status::NotChecked;
    // "ok", the damage SQLite reported (one problem a line), or the error that stopped the check.
    QString text;

    bool ok() const { return status == Status::Ok; }
    bool damaged() const { return status == Status::Damaged; }
};

enum class IntegrityDepth {
    Quick, // PRAGMA quick_check: every page read and decrypted, indexes not compared with their tables
    Full,  // PRAGMA integrity_check
};

// Checks the year file on a connection of its own, opened read-only in spirit (query_only) with the
// installation's key, so that it can run on a worker thread while Con1 stays in use. Never throws.
IntegrityResult checkYearFileIntegrity(const QString& path, IntegrityDepth depth = IntegrityDepth::Quick);

// Whether the file open on db is due for a check on that day: no check recorded, or the last one
// recorded on another day.
bool integrityCheckDue(Database& db, const QDate& today);
// Records a check that found the file sound on that day (one app_config row).
void rememberIntegrityCheck(Database& db, const QDate& today);

class TDM;

// Acts on a finished check of the file at path, if it is still the file open on dm.Con1 (the user may have
// switched years meanwhile): a sound file is remembered for the day; a damaged one is marked on the data
// module, so that nothing more is written to it. Returns the message for the user when damage was found,
// else an empty text.
QString applyIntegrityResult(TDM& dm, const QString& path, const IntegrityResult& result, const QDate& today);

// Errors that point at a damaged file rather than at a wrong statement: SQLITE_CORRUPT, SQLITE_NOTADB
// (SQLCipher reports a page that fails its check so), and SQLite's "malformed" texts.
bool suggestsDamage(int sqliteCode, const QString& message);
bool suggestsDamage(const std::exception& error);
