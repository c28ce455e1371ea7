#include "db/YearUpgrade.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/AppReload.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "db/UpgradeLedgerScan.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <type_traits>

namespace {

// One step in its own transaction, or in the caller's when one is open.
template <typename Step> auto inTransaction(Database& db, Step&& step)
{
    Transaction t(db);
    if constexpr (std::is_void_v<decltype(step())>) {
        step();
        t.commit();
    } else {
        auto result = step();
        t.commit();
        return result;
    }
}

void runUpgradeScript(Database& db, const QString& name)
{
    const QString path = AppPaths::installFolder() + QStringLiteral("upgrades/") + name + QStringLiteral(".sql");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TolipError(QStringLiteral("upgrade script %1 cannot be read (%2); the installation is incomplete")
                             .arg(path, file.errorString()));
    const QString sql = QString::fromUtf8(file.readAll());
    try {
        db.exec(sql);
    } catch (const std::exception& e) {
        throw TolipError::withContext(QStringLiteral("while running %1").arg(path), e);
    }
}

qint64 countOf(Database& db, const QString& sql, const QString& value)
{
    Statement st(db, sql);
    st.bind(1, value);
    return st.step() ? st.int64(0) : 0;
}

int execCounting(Database& db, const QString& sql)
{
    db.exec(sql);
    return db.changes();
}

// Teacher items without teacher links get the teachers of other teacher items with the same free text.
int linkTeachersOfTeacherItems(Database& db)
{
    static const QString teacherActivities =
        QStringLiteral("select id_ref_kode from ref_kode where uraian_kode like '%guru%' and expired_date is null "
                       "and substr(id_kode,4,2) = '12'");
    Statement st(db, QStringLiteral("insert or replace into rapbs_ptk "
                                    "select a.id_rapbs,b.ptk_id,'',?1,?1 from "
                                    "(select id_rapbs, uraian_text from rapbs where id_ref_kode in (%1) "
                                    " and id_rapbs not in (select id_rapbs from rapbs_ptk)) a "
                                    "join (select distinct r.uraian_text, p.ptk_id from rapbs r "
                                    " join rapbs_ptk p on p.id_rapbs = r.id_rapbs where r.id_ref_kode in (%1)) b "
                                    "on a.uraian_text = b.uraian_text")
                         .arg(teacherActivities));
    st.bind(1, Clock::nowText());
    st.execute();
    return db.changes();
}

int clearImpossibleAmounts(Database& db)
{
    static const char* const statements[] = {
        "update rapbs set jumlah = 0 where (jumlah > 1000000000 or jumlah < -10000000000) and soft_delete=1",
        "update rapbs set harga_satuan = 0 where (harga_satuan > 1000000000 or harga_satuan < -10000000000) "
        "and soft_delete=1",
        "update rapbs_periode set jumlah = 0 where (jumlah > 1000000000 or jumlah < -10000000000) "
        "and id_rapbs in (select id_rapbs from rapbs where soft_delete=1)",
        "update rapbs_periode set harga_satuan = 0 where (harga_satuan > 1000000000 or harga_satuan < -10000000000) "
        "and id_rapbs in (select id_rapbs from rapbs where soft_delete=1)",
    };
    int changed = 0;
    for (const char* sql : statements)
        changed += execCounting(db, QString::fromLatin1(sql));
    return changed;
}

QStringList textColumn(Database& db, const QString& sql)
{
    Statement st(db, sql);
    QStringList values;
    while (st.step())
        values << st.text(0);
    return values;
}

// Converts one 36-character identifier in every place given; a value that is not a GUID, or whose
// updates fail, is skipped and leaves nothing half done.
bool convertIdentifier(Database& db, const QString& oldId, const QStringList& updates)
{
    db.exec(QStringLiteral("SAVEPOINT convert_id"));
    try {
        const QString newId = GuidTextToId(oldId);
        for (const QString& sql : updates) {
            Statement st(db, sql);
            st.bind(1, newId).bind(2, oldId);
            st.execute();
        }
        db.exec(QStringLiteral("RELEASE convert_id"));
        return true;
    } catch (const std::exception&) {
        db.exec(QStringLiteral("ROLLBACK TO convert_id"));
        db.exec(QStringLiteral("RELEASE convert_id"));
        return false;
    }
}

// The notes' pass reads a table that grows with the cash book; it is left out while the file's mark says
// the cash book is known good.
void convertGuidIdentifiers(Database& db, UpgradeReport& report, bool withNotes)
{
    // Children of a converted activity follow it: parent_kode holds the parent's id_ref_kode.
    const QStringList rapbsAndKode = {
        QStringLiteral("update rapbs set id_ref_kode=?1 where id_ref_kode=?2"),
        QStringLiteral("update ref_kode set id_ref_kode=?1 where id_ref_kode=?2"),
        QStringLiteral("update ref_kode set parent_kode=?1 where parent_kode=?2"),
    };
    const QStringList kodeOnly = rapbsAndKode.mid(1);
    const QStringList nota = {QStringLiteral("update kas_umum_nota set id_ref_kode=?1 where id_ref_kode=?2")};

    const struct
    {
        QString select;
        const QStringList& updates;
    } passes[] = {
        {QStringLiteral("select distinct cast(k.id_ref_kode as varchar(36)) as id_rapbs from rapbs r join ref_kode k "
                        "on r.id_ref_kode = k.id_ref_kode where length(k.id_ref_kode)=36"),
         rapbsAndKode},
        {QStringLiteral("select cast(id_ref_kode as varchar(36)) as id_rapbs from ref_kode "
                        "where length(id_ref_kode)=36"),
         kodeOnly},
        {QStringLiteral("select cast(id_ref_kode as varchar(36)) as id_ref_kode from kas_umum_nota "
                        "where length(id_ref_kode)=36"),
         nota},
    };
    for (const auto& pass : passes) {
        if (!withNotes && &pass.updates == &nota)
            continue;
        QSet<QString> seen;
        for (const QString& oldId : textColumn(db, pass.select)) {
            if (seen.contains(oldId))
                continue;
            seen.insert(oldId);
            if (convertIdentifier(db, oldId, pass.updates))
                ++report.convertedIds;
            else
                ++report.skippedIds;
        }
    }
}

// The cash book is only written when the scan found long identifiers in it.
int shortenLongIdentifiers(Database& db, bool inCashBook)
{
    static const char* const columns[][2] = {
        {"rapbs", "id_rapbs"},
        {"rapbs_periode", "id_rapbs"},
        {"rapbs_periode", "id_rapbs_periode"},
        {"kas_umum", "id_rapbs_periode"},
        {"rapbs_ptk", "id_rapbs"},
    };
    int changed = 0;
    for (const auto& [table, column] : columns) {
        if (!inCashBook && qstrcmp(table, "kas_umum") == 0)
            continue;
        changed +=
            execCounting(db, QStringLiteral("update %1 set %2=substr(%2,1,22) where length(%2)>22").arg(table, column));
    }
    return changed;
}

// salur and tracker are made by the program itself; a table of another shape is dropped and made again.
bool ensureTableShape(Database& db, const QString& table, int columns, const QString& script)
{
    const QStringList existing = db.tableColumns(table);
    if (existing.size() == columns)
        return false;
    if (!existing.isEmpty())
        db.exec(QStringLiteral("drop table ") + table);
    runUpgradeScript(db, script);
    return true;
}

// A budget's updater_id holds a row identifier: the user's pengguna_id, or, for a revision, the budget it
// revises. Older versions took the server's user lookup unchecked, so an error or login page that came back
// with a success status ended up there, and every later upload of the budget was refused. Such a value is
// repaired: a GUID text becomes its identifier; on a first version (is_revisi 0) the year file's one live
// user is what the budget's writer was, so its pengguna_id is written; where that cannot be known (several
// users, or a revision, whose predecessor the value no longer names) it is cleared.
int repairBudgetUpdaterIds(Database& db)
{
    static const QRegularExpression rowId(QStringLiteral("^[A-Za-z0-9_-]{22}$"));
    QString soleUser;
    {
        Statement users(db, QStringLiteral("select pengguna_id from pengguna where soft_delete=0"));
        if (users.step()) {
            soleUser = users.text(0);
            if (users.step() || !rowId.match(soleUser).hasMatch())
                soleUser.clear();
        }
    }
    struct Bad
    {
        QString id;
        QString repaired;
    };
    QList<Bad> bad;
    {
        Statement st(db, QStringLiteral("select id_anggaran, cast(updater_id as text), is_revisi from anggaran "
                                        "where updater_id is not null and updater_id <> ''"));
        while (st.step()) {
            const QString value = st.text(1);
            if (rowId.match(value).hasMatch())
                continue;
            QString repaired;
            const QString guid = value.trimmed();
            if ((guid.size() == 36 || guid.size() == 38) && !QUuid::fromString(guid).isNull())
                repaired = GuidToId(QUuid::fromString(guid));
            else if (st.integer(2) == 0)
                repaired = soleUser;
            bad.append({st.text(0), repaired});
        }
    }
    Statement upd(db, QStringLiteral("update anggaran set updater_id=?1 where id_anggaran=?2"));
    for (const Bad& b : bad) {
        if (b.repaired.isEmpty())
            upd.bindNull(1);
        else
            upd.bind(1, b.repaired);
        upd.bind(2, b.id);
        upd.execute();
        upd.reset();
    }
    return static_cast<int>(bad.size());
}

// Columns that newer versions write into tables every year file has; a file made before them gains
// them at the end of the table, so that copies between year files by column position stay aligned.
int addMissingColumns(Database& db)
{
    static const char* const columns[][3] = {
        {"pengguna", "alamat", "varchar(200) NULL"},
        {"pengguna", "kode_wilayah", "varchar(8) NULL"},
        {"mst_sekolah", "telepon", "varchar(20) NULL"},
    };
    int added = 0;
    for (const auto& [table, column, type] : columns) {
        const QStringList existing = db.tableColumns(QLatin1String(table));
        if (existing.isEmpty() || existing.contains(QLatin1String(column), Qt::CaseInsensitive))
            continue;
        db.exec(QStringLiteral("alter table %1 add column %2 %3")
                    .arg(QLatin1String(table), QLatin1String(column), QLatin1String(type)));
        ++added;
    }
    return added;
}

} // namespace

UpgradeReport UpgradeYearFile(TDM& dm, int year)
{
    Database& db = dm.Con1;
    UpgradeReport report;
    report.year = year;
    report.ledgerIndexesMade = inTransaction(db, [&] { return EnsureLedgerIndexes(db); });
    report.addedColumns = inTransaction(db, [&] { return addMissingColumns(db); });
    report.repairedUpdaterIds = inTransaction(db, [&] { return repairBudgetUpdaterIds(db); });

    if (year == 2022) {
        inTransaction(db, [&] {
            if (countOf(db, QStringLiteral("select count(1) from ref_kode where id_ref_kode = ?1"),
                        QStringLiteral("D4pbOEMxcUesPHQKeaKoIg")) == 0) {
                runUpgradeScript(db, QStringLiteral("UniScript31"));
                report.uniScript31 = true;
            }
        });
        inTransaction(db, [&] {
            if (countOf(db, QStringLiteral("select count(1) from ref_kode where id_kode=?1"),
                        QStringLiteral("03.03.74.")) == 0) {
                runUpgradeScript(db, QStringLiteral("UniScript32"));
                report.uniScript32 = true;
            }
        });
        report.teacherLinks = inTransaction(db, [&] { return linkTeachersOfTeacherItems(db); });
    }

    // One read of the cash book tells which of its steps have anything to do; a file whose mark says the
    // cash book passed them since its last write skips even that read.
    LedgerScan cashBook;
    bool ledgerKnownGood = false;
    if (year > 2021) {
        inTransaction(db, [&] { ensureLedgerCheckTriggers(db); });
        ledgerKnownGood = ledgerChecksCurrent(db, year);
        report.ledgerChecksSkipped = ledgerKnownGood;
        report.clearedAmounts = inTransaction(db, [&] { return clearImpossibleAmounts(db); });
        inTransaction(db, [&] { convertGuidIdentifiers(db, report, !ledgerKnownGood); });
        if (!ledgerKnownGood)
            cashBook = scanLedgerTable(db, QStringLiteral("kas_umum"));
        report.shortenedIds =
            inTransaction(db, [&] { return shortenLongIdentifiers(db, cashBook.longRapbsPeriodeIds); });
        report.removedEmptyRows = inTransaction(db, [&] {
            return execCounting(db, QStringLiteral("delete from aktivasi_bku where id_anggaran='' ")) +
                   execCounting(db, QStringLiteral("delete from anggaran where sekolah_id='' "));
        });
        report.salurCreated = inTransaction(
            db, [&] { return ensureTableShape(db, QStringLiteral("salur"), 14, QStringLiteral("UniScript33")); });
        report.trackerCreated = inTransaction(
            db, [&] { return ensureTableShape(db, QStringLiteral("tracker"), 11, QStringLiteral("UniScript34")); });
    }

    if (year > 2022) {
        // Budgets of "SiLPA BOS Reguler" are closed: 3 is a value no query of live budgets sees.
        report.closedSilpaBudgets = inTransaction(db, [&] {
            return execCounting(
                db, QStringLiteral("update anggaran set soft_delete=3 where id_ref_sumber_dana=33 and soft_delete=0"));
        });
        if (cashBook.kenangaIncomeTaxRows) {
            const KenangaFix kenanga = FixKenangaTaxRows(db);
            report.kenangaTaxRows = kenanga.taxRowsAdded;
            report.kenangaIncomeTaxRowsDeleted = kenanga.incomeTaxRowsDeleted;
        }
        // Shortened identifiers and deleted rows leave the order as the scan saw it; added rows do not.
        report.kasUmumResorted =
            resortLedgerTable(db, QStringLiteral("kas_umum"), report.kenangaTaxRows == 0 ? &cashBook : nullptr);
    }

    // Written last: every repair above that wrote the cash book has already cleared any older mark.
    if (year > 2021 && !ledgerKnownGood) {
        report.taxRowsOfDeletedPayments = inTransaction(db, [&] { return deleteTaxRowsOfDeletedPayments(db); });
        inTransaction(db, [&] { rememberLedgerChecks(db, year); });
    }

    dm.CommitCon();
    dm.setUpgradeDone(year);
    return report;
}

UpgradeReport upgradeYearFileIfDue(TDM& dm, int year)
{
    if (dm.upgradeDone(year)) {
        UpgradeReport report;
        report.year = year;
        report.alreadyDone = true;
        return report;
    }
    return UpgradeYearFile(dm, year);
}
