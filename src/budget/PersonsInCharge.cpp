/*
 * Keeps the school's persons in charge (head, treasurer, committee) as up to PenjabTabCount
 * consecutive month periods that cover January to December of the budget year. load seeds an empty
 * table from last year's file or else from the school row, reads the live periods into state, and
 * retiles their months. The window then edits the periods through changeEndMonth. state.tabs (tag
 * = start month) and state.arrData describe the same periods index by index, and computeMonths
 * derives the arrData months from the tabs. save checks completeness and tiling, soft-deletes
 * every live row, updates or inserts each kept period, and then reassigns budget rows to the
 * January period.
 */
#include "budget/PersonsInCharge.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "db/Transaction.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

int clampMonth(int month)
{
    return std::clamp(month, 1, 12);
}

QString firstDay(int year, int month)
{
    return QDate(year, month, 1).toString(QStringLiteral("yyyy-MM-dd"));
}

QString lastDay(int year, int month)
{
    // Takes the first of the next month minus one day: (2024, 2) gives 2024-02-29, and (y, 12)
    // gives y-12-31.
    return QDate(year, month, 1).addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
}

qint64 count(Database& db, const QString& sql)
{
    Statement st(db, sql);
    // A query that returns no row counts as 0.
    return st.step() ? st.int64(0) : 0;
}

// Hides the tabs from `from` on and marks their periods removed.
void removeTabsFrom(PenjabState& state, int from)
{
    // Periods are only marked Delete, not removed, so arrData indexes keep matching the tabs; tabs
    // past arrData's end are only reset.
    for (int j = from; j < PenjabTabCount; ++j) {
        state.tabs[j] = PenjabTab();
        if (j < state.arrData.size())
            state.arrData[j].Delete = true;
    }
}

// Closes the second connection when the copy is done, whatever happened.
struct Con2Closer
{
    Database& db;
    // Close errors are swallowed because this runs on every exit from the seed, including during
    // unwinding, where a throwing destructor would terminate.
    ~Con2Closer()
    {
        try {
            db.close();
        } catch (...) {
        }
    }
};

} // namespace

// The years are parsed from login text; text that is not a number gives 0, which save refuses as a
// missing budget year.
PenjabSession PenjabSession::fromLogin(const TLoginInfo& login)
{
    PenjabSession s;
    s.schoolId = login.sekolah_id;
    s.budgetYear = login.tahun_anggaran.toInt();
    s.activeYear = login.tahun_aktif.toInt();
    s.dataFolder = AppPaths::dataFolder();
    return s;
}

QString periodCaption(int startMonth, int endMonth)
{
    return MonthName(startMonth) + QStringLiteral(" - ") + MonthName(endMonth);
}

// A following visible tab that starts after January ends this one a month earlier: a next tag of 7
// gives 6. In every other case the period runs to December.
int endMonthOfTab(const PenjabState& state, int tab)
{
    const int next = tab + 1;
    if (next < PenjabTabCount && state.tabs[next].visible && state.tabs[next].tag > 1)
        return state.tabs[next].tag - 1;
    return 12;
}

// Returns the end month actually applied, which can differ from the request; an out-of-range tab
// leaves the state alone and returns the request unchanged.
int changeEndMonth(PenjabState& state, int tab, int endMonth)
{
    if (tab < 0 || tab >= PenjabTabCount || tab >= state.arrData.size())
        return endMonth;
    const int start = state.tabs[tab].tag;
    int e = clampMonth(endMonth);
    // a later period spans at least two months; the first may end in January
    if (tab > 0 && e <= start)
        e = std::min(start + 1, 12);

    // Reaching December, or editing the last possible tab, drops every later period.
    if (e == 12 || tab + 1 >= PenjabTabCount) {
        e = 12;
        removeTabsFrom(state, tab + 1);
        state.arrData[tab].BulanEnd = 12;
        state.tabs[tab].caption = MonthName(start) + QStringLiteral(" - Desember");
        computeMonths(state);
        return e;
    }

    const int next = tab + 1;
    // A period added here gets a fresh id and LoadData false, so save inserts it instead of
    // updating.
    if (state.arrData.size() <= next) {
        TArrDataPenjab added;
        added.IdPenjab = UniqueId();
        added.LoadData = false;
        state.arrData.append(added);
    }
    state.arrData[next].Delete = false;
    state.arrData[tab].BulanEnd = e;
    state.arrData[next].BulanStart = e + 1;
    state.tabs[next].tag = e + 1;
    state.tabs[next].visible = true;
    // A later tab that would start before the following period has a month of its own goes, with every tab
    // after it, so that the periods stay consecutive.
    for (int j = next + 1; j < PenjabTabCount; ++j) {
        if (state.tabs[j].visible && state.tabs[j].tag <= e + 1) {
            removeTabsFrom(state, j);
            break;
        }
    }
    state.arrData[next].BulanEnd = endMonthOfTab(state, next);
    // Ending in November leaves December as the whole next period, so its caption names one month.
    state.tabs[next].caption =
        e == 11 ? QStringLiteral("Desember") : periodCaption(e + 1, state.arrData[next].BulanEnd);
    state.tabs[tab].caption = periodCaption(start, e);
    // the months of every period follow the tabs, as the save writes them
    computeMonths(state);
    return e;
}

// Gives the arrData index of the first kept period that lacks a head, treasurer or committee name,
// where whitespace counts as empty; -1 when all are filled. NIPs are not checked.
int firstIncompletePeriod(const PenjabState& state)
{
    for (int i = 0; i < state.arrData.size(); ++i) {
        const TArrDataPenjab& p = state.arrData[i];
        if (p.Delete)
            continue;
        if (p.KepsekNew.trimmed().isEmpty() || p.BendaharaNew.trimmed().isEmpty() || p.KomiteNew.trimmed().isEmpty())
            return i;
    }
    return -1;
}

// Tags 1, 5 and 9 give January–April, May–August and September–December. A period is last, ending
// in December, when it is the final one or the next is marked Delete, and the first period always
// starts in January.
void computeMonths(PenjabState& state)
{
    const int n = static_cast<int>(std::min<qsizetype>(state.arrData.size(), PenjabTabCount));
    for (int i = n - 1; i >= 0; --i) {
        TArrDataPenjab& p = state.arrData[i];
        p.BulanStart = i == 0 ? 1 : clampMonth(state.tabs[i].tag);
        const bool last = i == n - 1 || state.arrData[i + 1].Delete;
        p.BulanEnd = last ? 12 : clampMonth(state.tabs[i + 1].tag - 1);
    }
}

// The hundreds of is_revisi count revisions and the rest count shifts: 203 gives "… - Perubahan 2,
// Pergeseran 3", 100 gives "… - Perubahan", 5 gives "… - Pergeseran 5".
QString budgetRowName(int fundSource, int isRevisi)
{
    QString base = FundSourceName(fundSource);
    if (base.isEmpty())
        base = QStringLiteral("Sumber Dana %1").arg(fundSource);
    QStringList parts;
    const int revisions = isRevisi / 100;
    const int shifts = isRevisi % 100;
    if (revisions == 1)
        parts << QStringLiteral("Perubahan");
    else if (revisions > 1)
        parts << QStringLiteral("Perubahan %1").arg(revisions);
    if (shifts > 0)
        parts << QStringLiteral("Pergeseran %1").arg(shifts);
    return parts.isEmpty() ? base : base + QStringLiteral(" - ") + parts.join(QStringLiteral(", "));
}

PersonsInCharge::PersonsInCharge(TDM& dm, PenjabSession session) : m_dm(dm), m_session(std::move(session)) {}

PenjabState PersonsInCharge::load()
{
    seedIfEmpty();
    Database& db = m_dm.Con1;
    PenjabState state;
    Statement st(db, QStringLiteral("select cast(strftime('%m', tanggal_mulai) as int) bulan_start, "
                                    "cast(strftime('%m', tanggal_selesai) as int) bulan_end, id_penjab, "
                                    "ifnull(ks,''), ifnull(nip_ks,''), ifnull(bendahara,''), ifnull(nip_bendahara,''), "
                                    "ifnull(komite,''), ifnull(nip_komite,'') from sekolah_penjab "
                                    "where soft_delete=0 order by bulan_start, rowid"));
    // Live rows beyond PenjabTabCount are not read, so they are absent from the state.
    while (st.step() && state.arrData.size() < PenjabTabCount) {
        const int i = static_cast<int>(state.arrData.size());
        TArrDataPenjab p;
        // the first period always starts in January
        p.BulanStart = i == 0 ? 1 : clampMonth(st.integer(0));
        // An end stored before its start is raised to the start: stored May to March loads as May
        // to May.
        p.BulanEnd = std::max(p.BulanStart, clampMonth(st.integer(1)));
        p.IdPenjab = st.text(2);
        p.KepsekNew = st.text(3);
        p.NIPKepsekNew = st.text(4);
        p.BendaharaNew = st.text(5);
        p.NIPBendaharaNew = st.text(6);
        p.KomiteNew = st.text(7);
        p.NIPKomiteNew = st.text(8);
        p.LoadData = true;
        state.arrData.append(p);
        state.tabs[i] = {p.BulanStart, periodCaption(p.BulanStart, p.BulanEnd), true};
    }
    if (state.arrData.isEmpty()) {
        // Nothing to seed from (older years): one new period for the whole year, written on saving.
        TArrDataPenjab p;
        p.IdPenjab = UniqueId();
        state.arrData.append(p);
        state.tabs[0] = {1, periodCaption(1, 12), true};
    }
    // the months follow the tabs, so that periods stored with gaps or overlaps are saved tiled again
    computeMonths(state);
    const qint64 revised =
        count(db, QStringLiteral("select count(1) from anggaran where soft_delete=0 and is_revisi > 0"));
    m_dm.CommitCon();
    // The budget button shows only with more than one period and at least one live revised or
    // shifted budget row.
    state.showBudgetButton = state.arrData.size() > 1 && revised > 0;
    return state;
}

// Years up to 2020 are never seeded. Soft-deleted rows count too, so a table whose rows were all
// removed is not seeded again.
void PersonsInCharge::seedIfEmpty()
{
    if (m_session.activeYear <= 2020)
        return;
    if (count(m_dm.Con1, QStringLiteral("select count(1) from sekolah_penjab")) >= 1)
        return;
    if (!seedFromPreviousYear())
        seedFromSchool();
}

// Returns false when the old file is missing or cannot be opened, shares no id_penjab column, or
// has no live rows; seedIfEmpty then seeds from the school.
bool PersonsInCharge::seedFromPreviousYear()
{
    const QString path = m_session.dataFolder + AppPaths::yearFileName(m_session.activeYear - 1);
    if (!QFileInfo::exists(path))
        return false;
    // The closer exists before the open, so the second connection is closed on every return path,
    // including the failed open.
    Con2Closer closer{m_dm.Con2};
    try {
        m_dm.openCon2(path);
    } catch (const std::exception&) {
        // an unreadable old file must not keep the window from opening: the school seeds instead
        return false;
    }
    // Column by column, by name: the two files may come from different versions of the schema.
    const QStringList here = m_dm.Con1.tableColumns(QStringLiteral("sekolah_penjab"));
    const QSet<QString> there = [&] {
        const QStringList cols = m_dm.Con2.tableColumns(QStringLiteral("sekolah_penjab"));
        return QSet<QString>(cols.begin(), cols.end());
    }();
    // Keeps this file's column order, limited to the columns both tables have.
    QStringList columns;
    for (const QString& c : here)
        if (there.contains(c))
            columns << c;
    if (!columns.contains(QLatin1String("id_penjab")))
        return false;

    QStringList params;
    // Placeholders ?1..?n follow the column order, so bindColumnOf(i + 1, read, i) copies each
    // value into the same named column.
    for (int i = 1; i <= columns.size(); ++i)
        params << QStringLiteral("?%1").arg(i);
    Statement read(m_dm.Con2, QStringLiteral("select %1 from sekolah_penjab where soft_delete=0 order by rowid")
                                  .arg(columns.join(QLatin1Char(','))));
    Transaction tx(m_dm.Con1);
    Statement write(m_dm.Con1, QStringLiteral("insert into sekolah_penjab (%1) values (%2)")
                                   .arg(columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    int rows = 0;
    while (read.step()) {
        for (int i = 0; i < columns.size(); ++i)
            write.bindColumnOf(i + 1, read, i);
        write.execute();
        ++rows;
    }
    if (rows == 0)
        return false;
    tx.commit();
    return true;
}

// Writes one whole-year period per mst_sekolah row, using sekolah_id as both the period id and the
// updater. The treasurer comes from the tu columns, and the committee comes from the
// configuration, stored as null when empty.
void PersonsInCharge::seedFromSchool()
{
    const QString year = QString::number(m_session.budgetYear);
    const QString komite = readConfig(m_dm.Con1, ConfigKey::NamaKomite);
    const QString nipKomite = readConfig(m_dm.Con1, ConfigKey::NipKomite);
    Transaction tx(m_dm.Con1);
    Statement st(
        m_dm.Con1,
        QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, tanggal_selesai, ks, "
                       "nip_ks, email_ks, telp_ks, bendahara, nip_bendahara, email_bendahara, telp_bendahara, "
                       "komite, nip_komite, soft_delete, create_date, last_update, updater_id) "
                       "select sekolah_id, sekolah_id, ?1, ?2, kepsek, nip_kepsek, email_kepsek, null, "
                       "tu, nip_tu, email_tu, null, ?3, ?4, 0, ?5, ?5, sekolah_id from mst_sekolah"));
    st.bind(1, year + QStringLiteral("-01-01")).bind(2, year + QStringLiteral("-12-31"));
    if (komite.isEmpty())
        st.bindNull(3);
    else
        st.bind(3, komite);
    if (nipKomite.isEmpty())
        st.bindNull(4);
    else
        st.bind(4, nipKomite);
    st.bind(5, Clock::nowText());
    st.execute();
    tx.commit();
}

// The steps run in order: completeness, budget year, tiling, then a check under the write lock
// that each loaded period still exists. Any refusal returns with saved false before anything is
// written.
PersonsInCharge::SaveResult PersonsInCharge::save(PenjabState& state)
{
    SaveResult result;
    result.incompleteTab = firstIncompletePeriod(state);
    if (result.incompleteTab >= 0)
        return result;
    const int year = m_session.budgetYear;
    if (year < 1900)
        throw TolipError(QStringLiteral("while saving the persons in charge: no budget year in the session"));
    if (const std::optional<Refusal> refusal = periodSetRefusal(state)) {
        result.refusal = *refusal;
        return result;
    }

    Database& db = m_dm.Con1;
    const QString now = Clock::nowText();
    const QString january = firstDay(year, 1);
    // the periods to update are read under the write lock: each must still be a live row
    WriteTransaction tx(db, "penjab_save");
    {
        Statement live(db, QStringLiteral("select 1 from sekolah_penjab where id_penjab=?1 and soft_delete=0"));
        for (const TArrDataPenjab& p : state.arrData) {
            // New periods are not checked because they have no row yet.
            if (p.Delete || !p.LoadData)
                continue;
            live.reset();
            live.bind(1, p.IdPenjab);
            // A loaded period whose row is no longer live makes the whole save refuse, so the user
            // reloads instead of reviving a row removed elsewhere.
            if (!live.step()) {
                result.refusal = Refusal{PenjabTexts::Caption, QString(), PenjabTexts::unknownPeriod(p.IdPenjab)};
                return result;
            }
        }
    }
    // Counted before the soft delete, so live rows not in the list, such as rows beyond
    // PenjabTabCount that load skipped, still trigger the repoint below.
    const qint64 liveBefore = count(db, QStringLiteral("select count(1) from sekolah_penjab where soft_delete=0"));
    // the list replaces the whole set: every live period goes, the kept ones come back below
    db.exec(QStringLiteral("update sekolah_penjab set soft_delete=1 where soft_delete=0"));
    Statement update(db, QStringLiteral("update sekolah_penjab set tanggal_mulai=?2, tanggal_selesai=?3, ks=?4, "
                                        "nip_ks=?5, bendahara=?6, nip_bendahara=?7, komite=?8, nip_komite=?9, "
                                        "soft_delete=0, last_update=?10, updater_id=?11 where id_penjab=?1"));
    Statement insert(db, QStringLiteral("insert into sekolah_penjab (id_penjab, sekolah_id, tanggal_mulai, "
                                        "tanggal_selesai, ks, nip_ks, bendahara, nip_bendahara, komite, nip_komite, "
                                        "soft_delete, create_date, last_update, updater_id) "
                                        "values (?1, ?12, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10, ?10, ?11)"));
    qint64 kept = 0;
    bool removed = false;
    for (const TArrDataPenjab& p : state.arrData) {
        if (p.Delete) {
            removed = true;
            continue;
        }
        ++kept;
        // the period's values, the same for the update and the insert (which also takes ?12)
        const auto bindPeriod = [&](Statement& st) -> Statement& {
            st.reset();
            return st.bind(1, p.IdPenjab)
                .bind(2, firstDay(year, clampMonth(p.BulanStart)))
                .bind(3, lastDay(year, clampMonth(p.BulanEnd)))
                .bind(4, p.KepsekNew)
                .bind(5, p.NIPKepsekNew)
                .bind(6, p.BendaharaNew)
                .bind(7, p.NIPBendaharaNew)
                .bind(8, p.KomiteNew)
                .bind(9, p.NIPKomiteNew)
                .bind(10, now)
                .bind(11, m_session.schoolId);
        };
        // The update also sets soft_delete back to 0, reviving the row the blanket soft delete
        // just removed.
        if (p.LoadData)
            bindPeriod(update).execute();
        else
            bindPeriod(insert).bind(12, m_session.schoolId).execute();
    }
    // The January period is found by its exact start date, the first day of the budget year.
    if (removed || liveBefore > kept) {
        // budget rows that pointed to a period that went move to the January period
        Statement repoint(db, QStringLiteral("update anggaran set id_penjab=(select id_penjab from sekolah_penjab "
                                             "where soft_delete=0 and tanggal_mulai=?1 limit 1) where id_anggaran in "
                                             "(select a.id_anggaran from anggaran a join sekolah_penjab b "
                                             "on a.id_penjab = b.id_penjab where b.soft_delete=1)"));
        repoint.bind(1, january);
        repoint.execute();
    }
    // Budget rows with no period take the live period starting in January, matched by month only.
    if (count(db, QStringLiteral("select count(1) from anggaran where ifnull(id_penjab,'') = ''")) >= 1) {
        Statement jan(db, QStringLiteral("select id_penjab from sekolah_penjab where soft_delete=0 and "
                                         "cast(strftime('%m', tanggal_mulai) as int) = 1 limit 1"));
        if (jan.step()) {
            const QString id = jan.text(0);
            jan.reset();
            Statement fill(db, QStringLiteral("update anggaran set id_penjab=?1 where ifnull(id_penjab,'') = ''"));
            fill.bind(1, id);
            fill.execute();
        }
    }
    tx.commit();
    m_dm.CommitCon();
    result.saved = true;
    return result;
}

QString PenjabTexts::unknownPeriod(const QString& idPenjab)
{
    return QStringLiteral("Periode penanggung jawab %1 tidak ditemukan, muat ulang data lalu simpan kembali")
        .arg(idPenjab);
}

// Kept periods must start in January, each must begin the month after the one before, none may end
// before its start or after December, there may be no more than PenjabTabCount of them, and the
// last must end in December. For example, 1–4 with 5–12 passes, while 1–4 with 6–12, or 1–4 alone,
// is refused, as is a list with no kept periods.
std::optional<Refusal> periodSetRefusal(const PenjabState& state)
{
    int expectedStart = 1;
    int kept = 0;
    for (const TArrDataPenjab& p : state.arrData) {
        if (p.Delete)
            continue;
        ++kept;
        if (p.BulanStart != expectedStart || p.BulanEnd < p.BulanStart || p.BulanEnd > 12 || kept > PenjabTabCount)
            return Refusal{PenjabTexts::Caption, QString(), PenjabTexts::NotTiled};
        expectedStart = p.BulanEnd + 1;
    }
    if (kept == 0 || expectedStart != 13)
        return Refusal{PenjabTexts::Caption, QString(), PenjabTexts::NotTiled};
    return std::nullopt;
}

// Lists only live revised or shifted budget rows, each with its display name and current period
// id, which is empty when none is set.
QList<PenjabBudgetRow> PersonsInCharge::budgetRows()
{
    QList<PenjabBudgetRow> rows;
    Statement st(m_dm.Con1, QStringLiteral("select id_anggaran, id_ref_sumber_dana, is_revisi, ifnull(id_penjab,'') "
                                           "from anggaran where soft_delete=0 and is_revisi > 0 "
                                           "order by id_ref_sumber_dana, is_revisi, create_date"));
    while (st.step())
        rows.append({st.text(0), budgetRowName(st.integer(1), st.integer(2)), st.text(3)});
    return rows;
}

QList<PenjabPeriodChoice> PersonsInCharge::periodChoices()
{
    QList<PenjabPeriodChoice> choices;
    Statement st(m_dm.Con1, QStringLiteral("select id_penjab, cast(strftime('%m', tanggal_mulai) as int) bulan_start, "
                                           "cast(strftime('%m', tanggal_selesai) as int) from sekolah_penjab "
                                           "where soft_delete=0 order by bulan_start, rowid"));
    while (st.step())
        choices.append({st.text(0), periodCaption(st.integer(1), st.integer(2))});
    return choices;
}

// Writes one budget row's period in its own transaction.
void PersonsInCharge::setBudgetPeriod(const QString& idAnggaran, const QString& idPenjab)
{
    Transaction tx(m_dm.Con1);
    Statement st(m_dm.Con1, QStringLiteral("update anggaran set id_penjab=?1 where id_anggaran=?2"));
    st.bind(1, idPenjab).bind(2, idAnggaran);
    st.execute();
    tx.commit();
}
