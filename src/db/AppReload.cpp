/*
 * Runs the data side of reloading a year: the folders are prepared, the year's file is made and
 * connected, and a configured file is upgraded and repaired. Beside that are a login check that
 * compares the open file's budget ids with last year's file over Con2, a soft deletion of tax rows
 * whose payment was deleted, and a lookup of the session's school. Con2 is used only for the
 * duration of the check.
 */
#include "db/AppReload.h"

#include "core/AppFolders.h"
#include "core/AppPaths.h"
#include "core/CashCodes.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFileInfo>
#include <QSet>

ReloadResult reloadYearData(TDM& dm, int year, bool search)
{
    ReloadResult result;
    AppFolders::prepareUserFolders();
    AppFolders::refreshFromDownloads();

    YearDatabase years(dm);
    // The file is prepared before it is connected, so that a missing year file exists by the time
    // Con1 opens it.
    result.createdFile = years.PrepareYearDatabase(year);
    result.connect = years.ConnectYearDatabase(year, search);
    result.fileDBBefore = years.fileDBBefore();
    dm.errorLogFolder = AppPaths::dataFolder();

    // A file that is not set up for a school holds nothing to upgrade yet; the first configuration
    // fills it and the login upgrades it.
    if (result.connect.configured) {
        // A failing upgrade leaves a readable file open; the window reports the upgrade's own error.
        try {
            // When the upgrade throws, Repair2021Balances is skipped and its field keeps its
            // default value.
            result.upgrade = UpgradeYearFile(dm, year);
            result.repair2021 = Repair2021Balances(dm, year);
        } catch (const MissingTemplateError&) {
            // A missing template is passed on to the caller, while any other failure becomes
            // upgradeError text and the partial result is still returned.
            throw;
        } catch (const std::exception& e) {
            result.upgradeError = QString::fromUtf8(e.what());
        }
    }
    // The commit runs in every case that returns: unconfigured files, successful upgrades and
    // failed ones alike.
    dm.CommitCon();
    return result;
}

namespace {

QSet<QString> budgetIds(Database& db)
{
    QSet<QString> ids;
    // Every row is taken, soft-deleted ones included, since the query has no filter.
    Statement st(db, QStringLiteral("select id_anggaran from anggaran"));
    while (st.step())
        ids.insert(st.text(0));
    return ids;
}

} // namespace

YearFileCheck CheckValidasiTahun(TDM& dm, int year)
{
    YearFileCheck check;
    check.year = year;
    check.previousYear = year - 1;
    const QString previous = AppPaths::dataFolder() + AppPaths::yearFileName(year - 1);
    // A missing previous file returns ok true with no shared budgets.
    if (!QFileInfo::exists(previous))
        return check;
    try {
        dm.openCon2(previous);
        const QSet<QString> before = budgetIds(dm.Con2);
        // Con2 is closed as soon as its ids are read, before the ids of Con1 are read.
        dm.Con2.close();
        for (const QString& id : budgetIds(dm.Con1)) {
            if (before.contains(id))
                ++check.sharedBudgets;
        }
    } catch (const std::exception&) {
        // An unreadable file of last year cannot be the source of a copy we could tell apart.
        dm.Con2.close();
        return check;
    }
    // For example two ids found in both files give sharedBudgets 2 and ok false.
    check.ok = check.sharedBudgets == 0;
    return check;
}

int deleteTaxRowsOfDeletedPayments(Database& db)
{
    Statement st(db, QStringLiteral("update kas_umum set soft_delete=1 where parent_id_kas_umum in "
                                    "(select id_kas_umum from kas_umum where soft_delete = 1) "
                                    "and soft_delete=0 and id_ref_bku in (%1)")
                         .arg(CashCodes::joined(CashCodes::regTaxChildCodes())));
    // Only children that are still live and belong to a soft-deleted parent are marked, and only
    // those whose id_ref_bku is among the tax child codes; the count comes from changes() of this
    // one update.
    st.execute();
    return db.changes();
}

std::optional<SessionSchool> sessionSchool(TDM& dm, const QString& sekolahId)
{
    try {
        Statement st(dm.Con1,
                     QStringLiteral("select npsn,bentuk_pendidikan_id,nama from mst_sekolah where sekolah_id=?"));
        st.bind(1, sekolahId);
        if (!st.step())
            return std::nullopt;
        SessionSchool school{st.text(0), static_cast<unsigned>(st.integer(1)), st.text(2)};
        // A second row with the same sekolah_id gives no result rather than the first row.
        if (st.step())
            return std::nullopt;
        return school;
    } catch (const std::exception&) {
        // A query error also gives no result, so callers cannot tell a failure from a missing
        // school.
        return std::nullopt;
    }
}
