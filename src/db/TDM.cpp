/*
 * Holds the program's two connections to encrypted year files: Con1 for the file in use and Con2
 * as the source file for copies. Opening checks that the file holds app_config and tightens loose
 * permissions, and openCon1 re-applies a write refusal or forgets an upgrade mark depending on
 * whether the same path is opened again. The configuration, login, session and budget queries all
 * run on Con1 through cached statements that are reset after use, and each throws when Con1 is not
 * open. Session and password writes end with CommitCon. The copy methods read Con2 and write Con1,
 * building SQL text only from checked or schema-read identifiers.
 */
#include "db/TDM.h"

#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"
#include "core/FileUtils.h"
#include "core/Ids.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QFile>
#include <QSet>
#include <sqlcipher/sqlite3.h>

namespace {
// Table and column names that end up in SQL text must be plain identifiers of the schema.
bool isIdentifier(const QString& name)
{
    // Accepts 1 to 64 ASCII letters, digits or underscores that do not start with a digit:
    // "ref_acuan_barang" passes, "1x", "a-b" and "" fail.
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return !name.front().isDigit();
}

QString quoteIdent(const QString& name)
{
    // Double quotes make SQLite read the name as an identifier even when it matches a keyword.
    return QLatin1Char('"') + name + QLatin1Char('"');
}
} // namespace

TDM::TDM() = default;

QString TDM::dbKey()
{
    // The key comes from the current deployment settings each time it is asked for.
    return DeploymentSettings::current().dbKey;
}

namespace {
// Year files written by older versions took the umask's permissions.
void makeOwnerOnly(const QString& path)
{
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Permissions change only when a group or other bit is set; the file then gets owner read and
    // write and nothing else.
    if (QFile::permissions(path) & others)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void openYearFile(Database& db, const QString& path)
{
    db.open(path, TDM::dbKey(), true);
    // A file that fails the year-file check is closed again, so the connection is not left open on
    // it, and the error is passed on.
    try {
        TDM::requireYearFile(db);
    } catch (...) {
        db.close();
        throw;
    }
    // Permissions are touched only after the file has passed the check.
    makeOwnerOnly(path);
}
} // namespace

void TDM::requireYearFile(Database& db)
{
    // SQLite takes an empty file for an empty database; a year file always holds the configuration table.
    if (!db.tableExists(QStringLiteral("app_config")))
        throw db.error(QStringLiteral("%1 is empty or is not a year file of this program (it holds no table "
                                      "app_config)")
                           .arg(db.path()),
                       SQLITE_NOTADB);
}

void TDM::openCon1(const QString& path)
{
    // The upgrade mark survives only a reopen of the same path.
    if (path != m_upgradedPath) {
        m_upgradedPath.clear();
        m_upgradedYear = 0;
    }
    openYearFile(Con1, path);
    // Reopening the damaged file puts the refusal back on the new connection; any other path
    // clears the damage record. The record is kept when opening fails, because openYearFile throws
    // before this point.
    if (path == m_damagedPath)
        Con1.refuseWrites(m_damageMessage);
    else {
        m_damagedPath.clear();
        m_damageMessage.clear();
    }
}

void TDM::openCon2(const QString& path)
{
    openYearFile(Con2, path);
}

void TDM::markDamaged(const QString& message)
{
    // An empty message is replaced so that isDamaged() still reports true.
    m_damageMessage = message.isEmpty() ? QStringLiteral("the file is damaged") : message;
    // Recording the path lets openCon1 refuse writes again when the same file is reopened.
    m_damagedPath = Con1.path();
    Con1.refuseWrites(m_damageMessage);
}

bool TDM::upgradeDone(int year) const
{
    // An empty m_upgradedPath means no upgrade has been recorded since Con1 last changed file.
    return Con1.isOpen() && year == m_upgradedYear && !m_upgradedPath.isEmpty() && Con1.path() == m_upgradedPath;
}

void TDM::setUpgradeDone(int year)
{
    m_upgradedPath = Con1.path();
    m_upgradedYear = year;
}

void TDM::requireOpen()
{
    // The error carries code 0, not an SQLite result code.
    if (!Con1.isOpen())
        throw DbError(QStringLiteral("no year file is open"), 0);
}

QString TDM::firstText(const QString& sql)
{
    requireOpen();
    Statement st(Con1, sql);
    // Only the first column of the first row is read; no row gives a null string. The statement is
    // uncached and finalized when this method returns.
    return st.step() ? st.text(0) : QString();
}

qint64 TDM::firstCount(const QString& sql)
{
    requireOpen();
    Statement st(Con1, sql);
    return st.step() ? st.int64(0) : 0;
}

QString TDM::getConfig(const QString& varName)
{
    // Every double quote is removed, wherever it sits: a stored value "abc" comes back as abc.
    return getConfig2(varName).remove(QLatin1Char('"'));
}

QString TDM::getConfig2(const QString& varName)
{
    requireOpen();
    Statement& st = Con1.cached(QStringLiteral("select varValue from app_config where varName=?1"));
    st.bind(1, varName);
    // A missing key gives a null QString.
    const QString value = st.step() ? st.text(0) : QString();
    st.reset();
    return value;
}

bool TDM::logConfigError(const QString& line)
{
    // Folder and file name are joined without a separator, so a folder set in errorLogFolder must
    // end with one.
    const QString folder = errorLogFolder.isEmpty() ? AppPaths::dataFolder() : errorLogFolder;
    return AppendLogLine(folder + QStringLiteral("err-setConfig.log"), line);
}

bool TDM::setConfig(const QString& varName, const QString& varValue, QString* cause, bool* logged)
{
    // Each failure writes a log line and fills the optional outputs; cause receives the raw
    // exception text.
    const auto fail = [&](const QString& line, const char* error) {
        const bool written = logConfigError(line);
        if (cause)
            *cause = QString::fromUtf8(error);
        if (logged)
            *logged = written;
        return false;
    };
    // The SQL strings are built once and shared across calls; the cached statements behind them
    // are looked up per call.
    static const QString selectSql = QStringLiteral("select varValue from app_config where varName=?1");
    static const QString insertSql = QStringLiteral("insert into app_config (varName,varValue) values (?1,?2)");
    static const QString updateSql = QStringLiteral("update app_config set varValue=?2 where varName=?1");
    bool exists = false;
    try {
        requireOpen();
        Statement& st = Con1.cached(selectSql);
        st.bind(1, varName);
        // Only whether a row exists matters; the stored value is not read.
        exists = st.step();
        st.reset();
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Error Connection :") + QString::fromUtf8(e.what()), e.what());
    }
    // The lookup and the write are separate steps, so the write is an update only when the lookup
    // found the key.
    const QString& sql = exists ? updateSql : insertSql;
    try {
        Statement& st = Con1.cached(sql);
        st.bind(1, varName).bind(2, varValue);
        st.execute(); // its own transaction unless the caller holds one open
        return true;
    } catch (const std::exception& e) {
        // The value itself is not logged: some keys hold account passwords.
        return fail(QStringLiteral("Error Exec :") + sql + QStringLiteral(" [varName=") + varName +
                        QStringLiteral("] ") + QString::fromUtf8(e.what()),
                    e.what());
    }
}

void TDM::delConfig(const QString& varName)
{
    requireOpen();
    // A key that is not present deletes nothing and raises no error.
    Statement& st = Con1.cached(QStringLiteral("DELETE FROM app_config WHERE varName=?1"));
    st.bind(1, varName);
    st.execute();
}

QString TDM::checkLogin(const QString& inpUser, const QString& inpPass)
{
    // The password is reduced to its Md5Hex digest, the form compared with pengguna.password.
    return checkLoginDigest(inpUser, Md5Hex(inpPass));
}

QString TDM::checkLoginDigest(const QString& inpUser, const QString& passwordDigest)
{
    requireOpen();
    Statement& st = Con1.cached(QStringLiteral(
        "select"
        "  case when ?2 = p.password then 1 else 0 end as auth_status"
        "  ,p.pengguna_id"
        "  from user_role ur join instansi_pengguna ip on ur.instansi_pengguna_id = ip.instansi_pengguna_id"
        "  join pengguna p on ip.pengguna_id = p.pengguna_id"
        "  join role r on ur.role_id = r.role_id"
        "    where"
        "      ur.soft_delete = 0 and ip.soft_delete = 0 and p.soft_delete = 0"
        "      and r.app_id = ?3"
        "      and p.email = ?1"
        "      and ?2 = p.password"));
    // Only rows whose stored password equals the digest are returned, so the id is read from
    // column 1 of the first one.
    st.bind(1, inpUser).bind(2, passwordDigest).bind(3, AppId);
    const QString id = st.step() ? st.text(1) : QString();
    st.reset();
    return id;
}

bool TDM::checkUserPass(const QString& inpUser, const QString& inpPass)
{
    requireOpen();
    Statement& st = Con1.cached(
        QStringLiteral("select 1 from pengguna p where p.soft_delete = 0 and p.email = ?1 and p.password = ?2"));
    // Unlike checkLogin, no role or application link is required, only a live pengguna row with
    // that e-mail and digest.
    st.bind(1, inpUser).bind(2, Md5Hex(inpPass));
    const bool found = st.step();
    st.reset();
    return found;
}

bool TDM::changePassword(const QString& inpUser, const QString& inpPass)
{
    try {
        requireOpen();
        Statement& st = Con1.cached(QStringLiteral("UPDATE pengguna SET password=?2 WHERE email=?1"));
        st.bind(1, inpUser).bind(2, Md5Hex(inpPass));
        // Every row with that e-mail is updated; an e-mail that matches no row still returns true.
        st.execute();
        CommitCon();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QUuid TDM::createSession(const QString& emailPengguna, const QString& inpComp, const QString& inpIPAdd)
{
    try {
        requireOpen();
        const QUuid guid = QUuid::createUuid();
        Statement& find =
            Con1.cached(QStringLiteral("select ur.userrole_id from user_role ur join instansi_pengguna ip "
                                       "on ur.instansi_pengguna_id = ip.instansi_pengguna_id join pengguna p "
                                       "on ip.pengguna_id = p.pengguna_id where p.email=?1"));
        find.bind(1, emailPengguna);
        // No user role for the e-mail gives a null GUID and writes nothing.
        if (!find.step()) {
            find.reset();
            return QUuid();
        }
        // The first user_role linked to the e-mail is used; this lookup has no soft-delete or
        // application filter.
        const QString userRole = find.text(0);
        find.reset();
        Statement& ins = Con1.cached(QStringLiteral(
            "insert into token (token_id, userrole_id, app_id, ipaddr, browser, create_date, last_update) "
            "values (?1, ?2, ?3, ?4, ?5, datetime('now','localtime'), datetime('now','localtime'))"));
        // The stored token_id is SessionTokenId of the GUID, the same form expiredSession looks
        // up; both timestamps are local time.
        ins.bind(1, SessionTokenId(guid)).bind(2, userRole).bind(3, AppId).bind(4, inpIPAdd).bind(5, inpComp);
        ins.execute();
        CommitCon();
        return guid;
    } catch (const std::exception&) {
        return QUuid();
    }
}

void TDM::expiredSession(const QUuid& sessionID)
{
    try {
        requireOpen();
        Statement& st =
            Con1.cached(QStringLiteral("UPDATE token SET expired_date=datetime('now','localtime') WHERE token_id=?1"));
        st.bind(1, SessionTokenId(sessionID));
        // An unknown session id updates no row; every error is dropped here.
        st.execute();
        CommitCon();
    } catch (const std::exception&) {
    }
}

QString TDM::getPenggunaId(const QString& userEmail)
{
    requireOpen();
    // This lookup has no soft-delete filter and returns the first match, or a null string.
    Statement& st = Con1.cached(QStringLiteral("select pengguna_id from pengguna where email=?1"));
    st.bind(1, userEmail);
    const QString id = st.step() ? st.text(0) : QString();
    st.reset();
    return id;
}

QString TDM::getNamaSekolah()
{
    // These three read only the first row of mst_sekolah.
    return firstText(QStringLiteral("select nama from mst_sekolah"));
}

QString TDM::getNPSN()
{
    return firstText(QStringLiteral("select npsn from mst_sekolah"));
}

QString TDM::getSekolahID()
{
    return firstText(QStringLiteral("select sekolah_id from mst_sekolah"));
}

bool TDM::getCheckSatatus()
{
    // A submitted budget (tanggal_pengajuan set) that has no approval date yet counts.
    return firstCount(QStringLiteral("select count(1) from anggaran where tanggal_pengesahan is null and "
                                     "tanggal_pengajuan is not null and soft_delete=0")) > 0;
}

bool TDM::getApproveStatus()
{
    return firstCount(QStringLiteral("select count(1) from anggaran where tanggal_pengesahan is not null and "
                                     "tanggal_pengajuan is not null and is_approve=1 and soft_delete=0")) > 0;
}

bool TDM::getIsPengesahan()
{
    // The current revision of each fund source is its highest live is_revisi.
    return firstCount(QStringLiteral(
               "select count(1) from anggaran a "
               "join (select id_ref_sumber_dana, max(is_revisi) as is_revisi from anggaran where soft_delete=0 "
               "      group by id_ref_sumber_dana) c "
               "  on a.id_ref_sumber_dana = c.id_ref_sumber_dana and a.is_revisi = c.is_revisi "
               "where a.soft_delete=0 and a.is_aktif=1 and a.tanggal_pengajuan is null")) > 0;
}

int TDM::CopyTableRows(const QString& table, const QString& keyColumn)
{
    requireOpen();
    // Both names are checked before they are placed in SQL text.
    if (!isIdentifier(table) || !isIdentifier(keyColumn))
        throw Con1.error(QStringLiteral("not a table or column name: %1.%2").arg(table, keyColumn), 0);
    const QStringList targetColumns = Con1.tableColumns(table);
    if (targetColumns.isEmpty())
        throw Con1.error(QStringLiteral("table %1 does not exist in %2").arg(table, Con1.path()), 0);
    int keyIndex = -1;
    // The key column is matched without regard to case; with duplicate matches the last one wins.
    for (int i = 0; i < targetColumns.size(); ++i)
        if (targetColumns[i].compare(keyColumn, Qt::CaseInsensitive) == 0)
            keyIndex = i;
    if (keyIndex < 0)
        throw Con1.error(QStringLiteral("table %1 has no column %2").arg(table, keyColumn), 0);

    Statement source(Con2, QStringLiteral("select * from ") + quoteIdent(table));
    // Columns are paired by position and only the first n are copied: with 5 source and 6 target
    // columns, n is 5 and the sixth target column keeps its default on insert and its value on
    // update.
    const int n = std::min(source.columnCount(), static_cast<int>(targetColumns.size()));
    QStringList cols, marks, sets;
    for (int i = 0; i < n; ++i) {
        cols << quoteIdent(targetColumns[i]);
        marks << QStringLiteral("?%1").arg(i + 1);
        sets << quoteIdent(targetColumns[i]) + QStringLiteral("=?%1").arg(i + 1);
    }
    const QString key = quoteIdent(targetColumns[keyIndex]);
    Statement find(Con1, QStringLiteral("select 1 from %1 where %2 = ?1").arg(quoteIdent(table), key));
    Statement insert(Con1, QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(quoteIdent(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    // The key parameter follows the n column parameters, so with n = 5 the update ends in "where
    // key = ?6".
    Statement update(Con1, QStringLiteral("update %1 set %2 where %3 = ?%4")
                               .arg(quoteIdent(table), sets.join(QLatin1Char(',')), key)
                               .arg(n + 1));
    int written = 0;
    while (source.step()) {
        try {
            // The key is compared as the text of the source value, like every other key lookup.
            const QString keyText = keyIndex < n ? source.text(keyIndex) : QString();
            find.reset();
            find.bind(1, keyText);
            const bool exists = find.step();
            find.reset();
            Statement& target = exists ? update : insert;
            // Reset and clearBindings keep the previous row's values out of this one.
            target.reset();
            target.clearBindings();
            for (int i = 0; i < n; ++i)
                target.bindColumnOf(i + 1, source, i);
            if (exists)
                target.bind(n + 1, keyText);
            target.execute();
            ++written;
        } catch (const DbError&) {
            // a row the current file refuses is left out, like the rest of the copy goes on
        }
    }
    return written;
}

qint64 TDM::CopyItemReferenceTable()
{
    requireOpen();
    const QString table = QStringLiteral("ref_acuan_barang");
    const QStringList columns = Con1.tableColumns(table);
    QStringList params;
    // The insert has no column list, so each ":column" parameter stands for a Con1 column in table
    // order.
    for (const QString& c : columns)
        params << QLatin1Char(':') + c;
    // Without an open transaction every row would be a commit of its own; bulk copies need one.
    const BulkCache bulk(Con1);
    // The delete and all inserts share this transaction; an exception before commit() rolls them
    // back when it owns the transaction, and inside a caller's transaction the commit is left to
    // that caller.
    Transaction tx(Con1);
    Con1.exec(QStringLiteral("delete from ref_acuan_barang"));
    Statement insert(Con1,
                     QStringLiteral("INSERT INTO ref_acuan_barang VALUES (%1)").arg(params.join(QLatin1Char(','))));
    Statement source(Con2, QStringLiteral("select * from ref_acuan_barang"));
    const int n = std::min(source.columnCount(), static_cast<int>(columns.size()));
    qint64 copied = 0;
    while (source.step()) {
        insert.reset();
        insert.clearBindings();
        // Named parameters also carry positions 1 to N in order, so binding by position works;
        // parameters past n stay NULL after clearBindings.
        for (int i = 0; i < n; ++i)
            insert.bindColumnOf(i + 1, source, i);
        insert.execute();
        ++copied;
    }
    tx.commit();
    return copied;
}

bool TDM::AppendLogLine(const QString& fileName, const QString& line)
{
    // The result is whether the line was appended.
    return FileUtils::appendLogLine(fileName, line);
}
