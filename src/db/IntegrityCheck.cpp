/*
 * Runs SQLite's quick or full integrity check on a connection of its own and turns the outcome
 * into an IntegrityResult. It also sorts errors into damage and other failures, and keeps a record
 * in app_config of the day the file was last found sound. checkYearFileIntegrity never touches
 * TDM, so its result is handed to applyIntegrityResult afterwards. That function acts only if the
 * same file is still open on Con1.
 */
#include "db/IntegrityCheck.h"

#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFileInfo>
#include <QStringList>
#include <sqlcipher/sqlite3.h>

namespace {
// Lines of damage kept in the result: the window shows them, and one broken page can give thousands.
constexpr int MaxProblems = 20;
} // namespace

bool suggestsDamage(int sqliteCode, const QString& message)
{
    // Extended result codes keep the primary code in the low byte, so variants such as
    // SQLITE_CORRUPT_VTAB count as SQLITE_CORRUPT.
    const int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
           message.contains(QLatin1String("malformed"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("file is encrypted or is not a database"), Qt::CaseInsensitive);
}

bool suggestsDamage(const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    // Only a DbError carries an SQLite code; any other exception is judged by its text alone, and
    // code 0 matches neither code.
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        return suggestsDamage(db->code(), message);
    return suggestsDamage(0, message);
}

IntegrityResult checkYearFileIntegrity(const QString& path, IntegrityDepth depth)
{
    IntegrityResult result;
    if (!QFileInfo::exists(path)) {
        result.text = QStringLiteral("%1 does not exist").arg(path);
        return result;
    }
    Database db;
    try {
        db.open(path, TDM::dbKey(), true);
        // With query_only set, the connection refuses writes, so the check cannot change the file
        // it inspects.
        db.exec(QStringLiteral("PRAGMA query_only = 1"));
        // The argument caps the reported lines at MaxProblems; a sound file yields the single row
        // "ok".
        Statement st(db, depth == IntegrityDepth::Quick
                             ? QStringLiteral("PRAGMA quick_check(%1)").arg(MaxProblems)
                             : QStringLiteral("PRAGMA integrity_check(%1)").arg(MaxProblems));
        QStringList lines;
        while (st.step())
            lines << st.text(0);
        // Anything but exactly one "ok" row counts as damage, and that includes no rows at all.
        if (lines == QStringList{QStringLiteral("ok")}) {
            result.status = IntegrityResult::Status::Ok;
            result.text = QStringLiteral("ok");
        } else {
            result.status = IntegrityResult::Status::Damaged;
            result.text = lines.join(QLatin1Char('\n'));
        }
    } catch (const DbError& e) {
        result.text = e.message();
        // An error such as a file in use leaves the result NotChecked; only codes or texts that
        // suggest damage mark the file Damaged.
        result.status = suggestsDamage(e) ? IntegrityResult::Status::Damaged : IntegrityResult::Status::NotChecked;
    } catch (const std::exception& e) {
        // Other errors keep the default NotChecked status.
        result.text = QString::fromUtf8(e.what());
    }
    return result;
}

bool integrityCheckDue(Database& db, const QDate& today)
{
    Statement st(db, QStringLiteral("select varValue from app_config where varName=?1"));
    st.bind(1, ConfigKey::IntegrityChecked);
    if (!st.step())
        return true;
    // Quotes are stripped before parsing, so a value stored in quotes reads like a bare one. A
    // value that does not parse makes the check due.
    const QDate last = QDate::fromString(st.text(0).remove(QLatin1Char('"')).trimmed(), Qt::ISODate);
    return !last.isValid() || last != today;
}

void rememberIntegrityCheck(Database& db, const QDate& today)
{
    Statement st(db, QStringLiteral("insert or replace into app_config (varName, varValue) values (?1, ?2)"));
    st.bind(1, ConfigKey::IntegrityChecked).bind(2, today.toString(Qt::ISODate));
    st.execute();
}

QString applyIntegrityResult(TDM& dm, const QString& path, const IntegrityResult& result, const QDate& today)
{
    // A result for a file no longer open on Con1 is dropped and yields no message.
    if (!dm.Con1.isOpen() || dm.Con1.path() != path)
        return {};
    if (result.ok()) {
        // A file already marked damaged gets no app_config write.
        if (!dm.isDamaged()) {
            rememberIntegrityCheck(dm.Con1, today);
            dm.CommitCon();
        }
        return {};
    }
    // A NotChecked result changes nothing and returns an empty text.
    if (!result.damaged())
        return {};
    // Only the first line of SQLite's report goes into the message.
    const QString message =
        QStringLiteral("File database %1 rusak: %2").arg(path, result.text.section(QLatin1Char('\n'), 0, 0));
    dm.markDamaged(message);
    return message;
}
