#include "db/AppConfig.h"
#include "db/YearDatabase.h"

#include "core/AppPaths.h"
#include "core/FileUtils.h"
#include "core/MachineInfo.h"
#include "db/IntegrityCheck.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "db/UpgradeLedgerScan.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>

namespace {
std::atomic<bool> g_vacuumed{false};

QString logFile()
{
    return AppPaths::dataFolder() + QStringLiteral("err-yearFile.log");
}

// What a run killed while making the year file leaves beside it: the file under construction, its
// journal, and a half-finished copy. Nothing else writes these names, so they are thrown away.
void removeLeftovers(const QString& target)
{
    for (const char* suffix : {".new", ".new-journal", ".new.part", ".part"}) {
        const QString path = target + QLatin1String(suffix);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
}
} // namespace

YearDatabase::YearDatabase(TDM& dm) : m_dm(dm) {}

bool YearDatabase::worthCompacting(Database& db)
{
    // Rewriting a whole encrypted file costs seconds on a school's PC; it only pays when a tenth of it is
    // free pages left by deletions and rewrites.
    Statement freePages(db, QStringLiteral("PRAGMA freelist_count"));
    Statement pages(db, QStringLiteral("PRAGMA page_count"));
    if (!freePages.step() || !pages.step())
        return false;
    const qint64 free = freePages.integer(0);
    return free > 0 && free * 10 >= pages.integer(0);
}

void YearDatabase::resetVacuumFlag()
{
    g_vacuumed = false;
}

const QList<QPair<QString, QString>>& YearDatabase::identityTables()
{
    static const QList<QPair<QString, QString>> tables = {
        {QStringLiteral("app_config"), QStringLiteral("varname")},
        {QStringLiteral("pengguna"), QStringLiteral("pengguna_id")},
        {QStringLiteral("user_role"), QStringLiteral("userrole_id")},
        {QStringLiteral("instansi"), QStringLiteral("instansi_id")},
        {QStringLiteral("instansi_pengguna"), QStringLiteral("instansi_pengguna_id")},
        {QStringLiteral("mst_sekolah"), QStringLiteral("sekolah_id")},
        {QStringLiteral("sekolah_penjab"), QStringLiteral("id_penjab")},
    };
    return tables;
}

bool YearDatabase::openOlderFile(const QString& path)
{
    try {
        m_dm.openCon2(path);
        return true;
    } catch (const std::exception& e) {
        // An unreadable older file must not stop the start: note it and look further.
        m_skipped << path;
        FileUtils::appendLogLine(
            logFile(), QStringLiteral("%1 skipped %2: %3")
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODate), path, QString::fromUtf8(e.what())));
        return false;
    }
}

void YearDatabase::copyIdentity(bool withPersonsInCharge)
{
    for (const auto& [table, key] : identityTables()) {
        if (!withPersonsInCharge && table == QLatin1String("sekolah_penjab"))
            continue;
        m_dm.CopyTableRows(table, key);
    }
    // What was checked in the older file says nothing about this one.
    Statement forget(m_dm.Con1, QStringLiteral("delete from app_config where varName in (?1, ?2)"));
    forget.bind(1, ConfigKey::LedgerChecked).bind(2, ConfigKey::IntegrityChecked);
    forget.execute();
}

void YearDatabase::setYearConfig(const QString& year, bool alsoActiveYear)
{
    Statement st(m_dm.Con1, QStringLiteral("update app_config set varvalue=?1 where varname=?2"));
    st.bind(1, year).bind(2, ConfigKey::BudgetYear);
    st.execute();
    if (alsoActiveYear) {
        st.bind(1, year).bind(2, ConfigKey::ActiveYear);
        st.execute();
    }
}

QString YearDatabase::makeFromTemplate(const QString& target)
{
    const QString appDb = AppPaths::installFolder() + QStringLiteral("app.db");
    if (!QFileInfo::exists(appDb))
        throw MissingTemplateError();
    // The new file is built under a temporary name and only takes its real name when complete, so
    // a failure never leaves a half-made year file behind that the next start would take as done.
    const QString temp = target + QStringLiteral(".new");
    if (!FileUtils::copyFileReplace(appDb, temp, FileUtils::Access::OwnerOnly))
        throw TolipError(QStringLiteral("cannot copy the template to %1").arg(temp));
    return temp;
}

void YearDatabase::finishNewFile(const QString& temp, const QString& target)
{
    m_dm.Con1.close();
    m_dm.Con2.close();
    // A rename is complete or not done at all: a kill here leaves either the year file or the ".new" file,
    // which the next run removes.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        throw TolipError(QStringLiteral("cannot replace %1").arg(target));
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        throw TolipError(QStringLiteral("cannot write %1").arg(target));
    }
}

bool YearDatabase::PrepareYearDatabase(int year)
{
    m_skipped.clear();
    const QString dataFolder = AppPaths::dataFolder();
    FileUtils::forceDirectories(dataFolder);
    const QString target = dataFolder + AppPaths::yearFileName(year);
    removeLeftovers(target);
    if (QFileInfo::exists(target))
        return false;

    m_dm.Con1.close();
    const QString temp = makeFromTemplate(target);
    try {
        m_dm.openCon1(temp);
        // The source is the newest other file that opens: the year before the last supported one down to 2018.
        const QStringList files = AppPaths::arrFile();
        m_fileDBBefore.clear();
        for (int i = files.size() - 2; i >= 0; --i) {
            const QString path = dataFolder + files[i];
            if (!QFileInfo::exists(path) || !openOlderFile(path))
                continue;
            m_fileDBBefore = files[i];
            break;
        }
        Transaction tx(m_dm.Con1);
        if (!m_fileDBBefore.isEmpty()) {
            copyIdentity(true);
            m_dm.CopyItemReferenceTable();
        }
        setYearConfig(QString::number(year), true);
        tx.commit();
        finishNewFile(temp, target);
    } catch (...) {
        m_dm.Con1.close();
        m_dm.Con2.close();
        QFile::remove(temp);
        throw;
    }
    return true;
}

YearDatabase::ConnectResult YearDatabase::ConnectYearDatabase(int year, bool search)
{
    m_skipped.clear();
    ConnectResult result;
    const QString dataFolder = AppPaths::dataFolder();
    result.compName = MachineInfo::computerName();
    result.ipAddr = MachineInfo::lastIpAddress();
    result.tempLoc = AppPaths::userFolder() + QStringLiteral("query/");
    FileUtils::forceDirectories(result.tempLoc);
    result.dbLocation = dataFolder + AppPaths::yearFileName(year);
    m_dm.errorLogFolder = dataFolder;
    removeLeftovers(result.dbLocation);

    m_dm.openCon1(result.dbLocation);
    if (!g_vacuumed.exchange(true) && worthCompacting(m_dm.Con1)) {
        const BulkCache bulk(m_dm.Con1);
        m_dm.Con1.exec(QStringLiteral("VACUUM"));
        m_dm.Con1.reopen();
    }

    result.configured = AppConfig(m_dm).active();
    if (!result.configured) {
        const QStringList files = AppPaths::arrFile();
        for (int i = files.size() - 2; i >= 0; --i) {
            const QString path = dataFolder + files[i];
            if (files[i] == AppPaths::yearFileName(year) || !QFileInfo::exists(path) || !openOlderFile(path))
                continue;
            bool active = false;
            try {
                active = readConfig(m_dm.Con2, ConfigKey::Active) == QLatin1String("1");
            } catch (const std::exception& e) {
                m_skipped << path;
                FileUtils::appendLogLine(logFile(), QStringLiteral("%1 skipped %2: %3")
                                                        .arg(QDateTime::currentDateTime().toString(Qt::ISODate), path,
                                                             QString::fromUtf8(e.what())));
            }
            if (!active) {
                m_dm.Con2.close();
                continue;
            }
            m_fileDBBefore = files[i];
            Transaction tx(m_dm.Con1);
            copyIdentity(false);
            // The copied configuration names the older file's year; the file keeps its own.
            setYearConfig(QString::number(year), false);
            tx.commit();
            m_dm.Con2.close();
            result.configured = true;
            break;
        }
    }
    result.startFirstConfiguration = !result.configured && search;
    return result;
}

void YearDatabase::createFrom(int pickedYear, int previousYear)
{
    m_skipped.clear();
    const QString dataFolder = AppPaths::dataFolder();
    const QString target = dataFolder + AppPaths::yearFileName(pickedYear);
    const QString source = dataFolder + AppPaths::yearFileName(previousYear);
    m_dm.Con1.close();
    removeLeftovers(target);
    const QString temp = makeFromTemplate(target);
    try {
        m_dm.openCon1(temp);
        m_dm.openCon2(source);
        m_fileDBBefore = AppPaths::yearFileName(previousYear);
        Transaction tx(m_dm.Con1);
        copyIdentity(true);
        setYearConfig(QString::number(pickedYear), true);
        tx.commit();
        finishNewFile(temp, target);
    } catch (...) {
        m_dm.Con1.close();
        m_dm.Con2.close();
        QFile::remove(temp);
        throw;
    }
}

void YearDatabase::openExisting(int year)
{
    const QString path = AppPaths::dataFolder() + AppPaths::yearFileName(year);
    removeLeftovers(path);
    m_dm.openCon1(path);
}
