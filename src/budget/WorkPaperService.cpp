/*
 * Carries out the work-paper writes on the main connection: creating a budget row (fresh or copied
 * from last year's file), the shift and revision that copy the current row with its items, taking
 * back a pending shift, deleting all rows or the revisions, and resetting a source. Each write
 * opens a WriteTransaction, asks refusal for its command inside it so the check and the write see
 * the same data, and commits once at the end; an early return skips the commit. insertBudget
 * writes every new anggaran row. copyItems duplicates items, staff links and period rows through
 * temp mapping tables in chunks, reporting to the optional observer and stopping when it asks.
 */
#include "budget/WorkPaperService.h"

#include "budget/PreviousYearCopy.h"
#include "budget/ServerPreparation.h"
#include "budget/WorkPaperState.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "db/Transaction.h"

#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

using Result = WorkPaperOutcome::Result;

// The first column of the first row as text, or an empty string when the statement yields no row.
QString firstText(Statement& st)
{
    return st.step() ? st.text(0) : QString();
}

// Copies the refusal's three texts into a Refused outcome; no budget id is set.
WorkPaperOutcome refusedWith(const Refusal& r)
{
    WorkPaperOutcome o = WorkPaperOutcome::of(Result::Refused);
    o.message = {r.caption, r.title, r.text};
    return o;
}

// Rows copied per statement: small enough for a progress bar that moves and a cancel that answers soon.
constexpr qint64 CopyChunk = 2000;

} // namespace

// Ids are taken as they are, and both years are parsed from text with toInt, so a missing or
// non-numeric year becomes 0.
WorkPaperSession WorkPaperSession::of(const TLoginInfo& login)
{
    WorkPaperSession s;
    s.schoolId = login.sekolah_id;
    s.userId = login.pengguna_id;
    s.budgetYear = login.tahun_anggaran.toInt();
    s.activeYear = login.tahun_aktif.toInt();
    s.bentukPendidikan = static_cast<int>(login.bentuk_pendidikan);
    return s;
}

WorkPaperService::WorkPaperService(TDM& dm, WorkPaperSession session, ProgressObserver* observer)
    : m_dm(dm), m_db(dm.Con1), m_session(std::move(session)), m_observer(observer)
{
}

// The first live person-in-charge row whose start month is January, in any year. Empty when there
// is none; among several matches, no order is set.
QString WorkPaperService::januaryPenjab()
{
    Statement st(m_db, QStringLiteral("select id_penjab from sekolah_penjab where soft_delete=0 and "
                                      "cast(strftime('%m', tanggal_mulai) as int) = 1"));
    return firstText(st);
}

QString WorkPaperService::closedMonthPenjab(const QString& oldBudgetId)
{
    // the last month of the old row whose cash book is closed lies within the period in charge
    Statement st(m_db, QStringLiteral("select id_penjab from sekolah_penjab where soft_delete=0 and "
                                      "cast((select max(id_periode)-80 from aktivasi_bku where id_anggaran=?1 and "
                                      "(saldo_akhir_bank is not null or saldo_akhir_bank_sisa is not null)) as int) "
                                      ">= cast(strftime('%m', tanggal_mulai) as int) and "
                                      "cast((select max(id_periode)-80 from aktivasi_bku where id_anggaran=?1 and "
                                      "(saldo_akhir_bank is not null or saldo_akhir_bank_sisa is not null)) as int) "
                                      "<= cast(strftime('%m', tanggal_selesai) as int)"));
    // One bind serves both uses of ?1. When the old row has no closed month, the subquery is NULL,
    // the comparisons fail and the result is empty. shift then falls back to januaryPenjab, while
    // revise passes the empty id on, which is stored as NULL.
    st.bind(1, oldBudgetId);
    return firstText(st);
}

QString WorkPaperService::previousYearFile() const
{
    // The file of the session's budget year minus one, e.g. 2023 for a 2024 session.
    return AppPaths::yearFilePath(m_session.budgetYear - 1);
}

bool WorkPaperService::previousYearFileExists() const
{
    return QFile::exists(previousYearFile());
}

bool WorkPaperService::hasLiveRow(const QString& sourceList)
{
    // sourceList is built from numbers here, never from outside text
    Statement st(m_db,
                 QStringLiteral("select count(1) from anggaran where soft_delete=0 and id_ref_sumber_dana in (%1)")
                     .arg(sourceList));
    // Soft-deleted rows are left out but inactive ones count, so a live inactive row still blocks
    // a new one.
    return st.step() && st.int64(0) > 0;
}

// Inserts a live, active, unapproved anggaran row under a fresh id and returns that id.
// create_date and last_update both get the current time through the repeated ?9, and an empty
// idPenjab is stored as NULL rather than as empty text.
QString WorkPaperService::insertBudget(int source, qint64 volume, const Money& unitPrice, const Money& total,
                                       const Money& remainder, int isRevisi, const QString& updaterId,
                                       const QString& idPenjab)
{
    const QString id = UniqueId();
    Statement st(m_db, QStringLiteral("insert into anggaran (id_anggaran,id_ref_sumber_dana,sekolah_id,volume,"
                                      "harga_satuan,jumlah,sisa_anggaran,is_approve,is_revisi,is_aktif,soft_delete,"
                                      "create_date,last_update,updater_id,id_penjab) values "
                                      "(?1,?2,?3,?4,?5,?6,?7,0,?8,1,0,?9,?9,?10,?11)"));
    st.bind(1, id).bind(2, source).bind(3, m_session.schoolId).bind(4, volume).bind(5, unitPrice).bind(6, total);
    st.bind(7, remainder).bind(8, isRevisi).bind(9, Clock::nowText()).bind(10, updaterId);
    if (idPenjab.isEmpty())
        st.bindNull(11);
    else
        st.bind(11, idPenjab);
    st.execute();
    return id;
}

// Reads the config and the source's panel state on every call. An unknown source is refused with
// its number in the text, and an empty Refusal from commandRefusal means the command may run
// (nullopt).
std::optional<WorkPaperOutcome> WorkPaperService::refusal(int source, WorkPaperCommand command)
{
    const WorkPaperConfig config = WorkPaperConfig::read(m_db, m_session.budgetYear);
    const std::optional<PanelState> panel = panelOfSource(m_db, config, source);
    if (!panel)
        return refusedWith({QStringLiteral("Aktivasi Kertas Kerja"), QString(),
                            QStringLiteral("Sumber dana %1 tidak dikenal").arg(source)});
    const Refusal r = commandRefusal(*panel, command, source);
    if (r.isEmpty())
        return std::nullopt;
    return refusedWith(r);
}

std::optional<WorkPaperOutcome> WorkPaperService::notRegistered(int source, qint64 students) const
{
    // BOS Reguler is counted per student: a school the ministry's decree does not list has none
    if (source != 1 || m_session.budgetYear < 2020 || students > 0)
        return std::nullopt;
    // Only source 1 in budget year 2020 or later with no students is refused. For example, source
    // 1 in 2021 with 0 students gives the warning, with 5 students it gives nullopt, and source 3
    // with 0 students gives nullopt.
    return refusedWith({QStringLiteral("Peringatan"), QString(), NotRegisteredText});
}

bool WorkPaperService::cancelled() const
{
    // Without an observer, nothing is ever cancelled.
    return m_observer && m_observer->cancelRequested();
}

void WorkPaperService::progress(qint64 done, qint64 total)
{
    if (m_observer)
        m_observer->progress(done, total);
}

// Either the previous-year copy or a fresh row is written, never both, and the single commit
// follows whichever succeeded. The refusal and the checks run under the same transaction as the
// write.
WorkPaperOutcome WorkPaperService::createWorkPaper(int source, const Money& amount, qint64 studentCount,
                                                   bool copyPreviousYear)
{
    WriteTransaction work(m_db, "work_paper_create");
    if (const auto refused = refusal(source, WorkPaperCommand::Create))
        return *refused;
    // Only sources 1, 3 and 5 are created here; any other source returns NothingToDo without
    // writing.
    if (source != 1 && source != 3 && source != 5)
        return WorkPaperOutcome::of(Result::NothingToDo);
    if (const auto refused = notRegistered(source, studentCount))
        return *refused;
    // One live row per source: an existing row, even an inactive one, means NothingToDo.
    if (hasLiveRow(QString::number(source)))
        return WorkPaperOutcome::of(Result::NothingToDo);
    // Before 2021, source 1's amount is per student: 900000 with 100 students gives a total of
    // 90000000. From 2021 on, and for the other sources, the amount is already the total.
    const Money total = source == 1 && m_session.budgetYear < 2021 ? amount * studentCount : amount;
    // BOS Reguler is counted per student; the other sources are one amount
    const qint64 volume = source == 1 ? studentCount : 1;
    // For source 1 the unit price stays the per-student amount even from 2021 on, when the total
    // is the amount itself, so volume times price need not equal the total then.
    const Money unitPrice = source == 1 ? amount : total;

    WorkPaperOutcome result = WorkPaperOutcome::of(Result::Done);
    if (copyPreviousYear) {
        PreviousYearCopyInput in;
        in.source = source;
        in.budgetYear = m_session.budgetYear;
        in.schoolId = m_session.schoolId;
        in.userId = m_session.userId;
        in.volume = volume;
        // Only the copy rounds source 1's unit price to whole rupiah; the fresh row below stores
        // it unrounded.
        in.unitPrice = source == 1 ? amount.rounded(Money::Rounding::HalfEvenRupiah) : unitPrice;
        in.total = total;
        in.januaryPenjab = januaryPenjab();
        PreviousYearCopyResult copy;
        try {
            // The copy runs in a savepoint inside the outer transaction. Only a Copied result
            // releases it; a cancelled, empty or failed copy leaves it unreleased before anything
            // else is written.
            Savepoint attempt(m_db, "previous_year_copy");
            m_dm.openCon2(previousYearFile());
            // Closes Con2 when the block ends, whether the copy returns or throws, so last year's
            // file does not stay open.
            struct CloseCon2
            {
                Database& db;
                ~CloseCon2() { db.close(); }
            } closeCon2{m_dm.Con2};
            copy = copyPreviousYearWorkPaper(m_db, m_dm.Con2, in, m_observer);
            if (copy.result == PreviousYearCopyResult::Result::Copied)
                attempt.release();
        } catch (const std::exception& e) {
            // an error that ended the whole transaction leaves nothing to fall back on
            if (!m_db.inTransaction())
                throw;
            // Any other error becomes a notice carrying its text, and a fresh row follows as if
            // there were no approved work paper. The budget id of a partial copy is cleared.
            result.message = {PreviousYearCaption, QString(), QString::fromStdString(e.what())};
            copy.result = PreviousYearCopyResult::Result::NoApprovedWorkPaper;
            copy.budgetId.clear();
        }
        // A cancelled copy returns without committing and without writing a fresh row.
        if (copy.result == PreviousYearCopyResult::Result::Cancelled)
            return WorkPaperOutcome::of(Result::Cancelled);
        if (copy.result == PreviousYearCopyResult::Result::Copied) {
            work.commit();
            result.budgetId = copy.budgetId;
            result.copiedPreviousYear = true;
            return result;
        }
        // A copy that ran without an exception but did not copy gets the standard no-previous-year
        // notice. An exception's own notice is kept.
        if (result.message.isEmpty())
            result.message = {PreviousYearCaption, QString(), NoPreviousYearText};
    }
    // The fresh row has is_revisi 0 and an empty remainder, with the session user as updater.
    result.budgetId = insertBudget(source, volume, unitPrice, total, Money(), 0, m_session.userId, januaryPenjab());
    work.commit();
    return result;
}

WorkPaperOutcome WorkPaperService::createSilpaReguler(const Money& amount)
{
    WriteTransaction work(m_db, "work_paper_silpa");
    if (const auto refused = refusal(33, WorkPaperCommand::Create))
        return *refused;
    if (hasLiveRow(QStringLiteral("33")))
        return WorkPaperOutcome::of(Result::NothingToDo);
    // Source 33 stores volume 0 and an empty unit price, with the amount only as the total.
    const QString id = insertBudget(33, 0, Money(), amount, Money(), 0, m_session.userId, januaryPenjab());
    work.commit();
    return WorkPaperOutcome::of(Result::Done, id);
}

WorkPaperOutcome WorkPaperService::createSilpaAfkin(int source, const Money& amount)
{
    WriteTransaction work(m_db, "work_paper_silpa");
    if (const auto refused = refusal(source, WorkPaperCommand::Create))
        return *refused;
    // Sources 34 and 35 share one slot: a live row of either one blocks a new row for both.
    if ((source != 34 && source != 35) || hasLiveRow(QStringLiteral("34,35")))
        return WorkPaperOutcome::of(Result::NothingToDo);
    // Volume 1, with the amount as both unit price and total.
    const QString id = insertBudget(source, 1, amount, amount, Money(), 0, m_session.userId, januaryPenjab());
    work.commit();
    return WorkPaperOutcome::of(Result::Done, id);
}

// Opens no transaction itself; shift calls it inside its own. Only the shift-count setting is read
// into an otherwise default config before allowedShifts gives the limit. With a limit of 2, one
// shift made gives Done, and two made give the refusal naming 2 and 2.
WorkPaperOutcome WorkPaperService::checkShiftLimit(int source)
{
    const std::optional<BudgetRecord> current = currentBudgetOfSource(m_db, source);
    if (!current)
        return WorkPaperOutcome::of(Result::NothingToDo);
    WorkPaperConfig config;
    config.allowedShifts = readConfig(m_db, ConfigKey::CountAllowPergeseran);
    const int limit = allowedShifts(config);
    if (current->shifts() < limit)
        return WorkPaperOutcome::of(Result::Done);
    WorkPaperOutcome o = WorkPaperOutcome::of(Result::Refused);
    o.message = {QStringLiteral("Pergeseran Dibatasi"), QStringLiteral("Jumlah pergeseran dibatasi dinas"),
                 QStringLiteral("Maximal pergeseran yang dibolehkan oleh dinas %1, anda sudah melakukan sebanyak %2")
                     .arg(limit)
                     .arg(current->shifts())};
    return o;
}

WorkPaperOutcome WorkPaperService::shift(int source)
{
    WriteTransaction work(m_db, "work_paper_shift");
    if (const auto refused = refusal(source, WorkPaperCommand::Shift))
        return *refused;
    // Any outcome other than Done is returned unchanged. That is a refusal, or NothingToDo when
    // the source has no current row.
    const WorkPaperOutcome limit = checkShiftLimit(source);
    if (limit.result != Result::Done)
        return limit;
    const std::optional<BudgetRecord> current = currentBudgetOfSource(m_db, source);
    // only an approved work paper is shifted (the window offers nothing else)
    if (!current || current->isApprove != 1)
        return WorkPaperOutcome::of(Result::NothingToDo);

    const Money unitPrice = current->unitPrice.rounded(Money::Rounding::HalfEvenRupiah);
    // keepTotal is false only for sources up to 3, before 2021, on a row that is not a revision.
    // Then the total is recomputed as rounded unit price times volume, e.g. 900000.4 rounds to
    // 900000, and times 100 gives 90000000.
    const bool keepTotal = source > 3 || m_session.budgetYear >= 2021 || current->isRevisi >= 100;
    const Money total = keepTotal ? current->total : unitPrice * current->volume;
    // The person in charge is the one covering the current row's last closed cash-book month, else
    // the January one.
    QString penjab = closedMonthPenjab(current->id);
    if (penjab.isEmpty())
        penjab = januaryPenjab();

    // The new row's is_revisi is one above the current row's (100 gives 101), and its updater_id
    // points back to the current row. The copied items likewise point back to their originals.
    const QString id = insertBudget(source, current->volume, unitPrice, total,
                                    current->remainder.rounded(Money::Rounding::HalfEvenRupiah), current->isRevisi + 1,
                                    current->id, penjab);
    // A cancel during the copy returns Cancelled before the commit.
    if (!copyItems(current->id, id))
        return WorkPaperOutcome::of(Result::Cancelled);
    work.commit();
    return WorkPaperOutcome::of(Result::Done, id);
}

WorkPaperOutcome WorkPaperService::revise(int source, const RevisionInput& input)
{
    WriteTransaction work(m_db, "work_paper_revision");
    if (const auto refused = refusal(source, WorkPaperCommand::Revise))
        return *refused;
    // from 2021 BOS Reguler takes the server's ceiling, which a school outside the decree does not have either
    const bool noCeiling = source == 1 && m_session.activeYear >= 2021 && input.pagu <= Money();
    if (const auto refused = notRegistered(source, noCeiling ? 0 : input.studentCount))
        return *refused;
    {
        // A live, active row at is_revisi 100 means a revision already exists, so this returns
        // NothingToDo and at most one is made.
        Statement st(m_db, QStringLiteral("select count(1) from anggaran where is_revisi=100 and soft_delete=0 and "
                                          "is_aktif=1 and id_ref_sumber_dana=?1"));
        st.bind(1, source);
        if (st.step() && st.int64(0) > 0)
            return WorkPaperOutcome::of(Result::NothingToDo);
    }
    // The base is the non-revision row with the highest is_revisi, that is the latest shift or
    // else the first version.
    Statement base(m_db, QStringLiteral("select id_anggaran,harga_satuan,volume,jumlah,sisa_anggaran from anggaran "
                                        "where soft_delete=0 and is_revisi<100 and is_aktif=1 and "
                                        "id_ref_sumber_dana=?1 order by is_revisi desc"));
    base.bind(1, source);
    if (!base.step())
        return WorkPaperOutcome::of(Result::NothingToDo);
    const QString baseId = base.text(0);
    const Money unitPrice = base.money(1).rounded(Money::Rounding::HalfEvenRupiah);
    const qint64 oldVolume = base.int64(2);
    const Money oldTotal = base.money(3);
    const Money remainder = base.money(4).rounded(Money::Rounding::HalfEvenRupiah);
    // Resetting ends the read, so the statement holds no open cursor while the inserts below run
    // on the same connection.
    base.reset();

    const qint64 students = input.studentCount;
    qint64 volume = students;
    Money price = unitPrice;
    Money total;
    // Source 1's total follows the active year, and its volume is the student count. In 2020, 3/10
    // of the unit price goes per lost student: price 900000, old volume 100 and 90 students give
    // 900000 × 30 / 10 = 2700000 off the old total. Before 2020 the total is price times students;
    // from 2021 it is the server's ceiling.
    if (source == 1) {
        if (m_session.activeYear == 2020) // 30 % of the lost students' unit cost goes; exact: the cost is whole
            total = oldTotal - unitPrice.mulRatio(3 * (oldVolume - students), 10, Money::Rounding::HalfEvenToGrid);
        else if (m_session.activeYear < 2020)
            total = unitPrice * students;
        else
            total = input.pagu;
    } else if (input.amount > Money()) {
        // Other sources with an amount become one unit at the rounded amount, with the exact
        // amount as total. Without an amount, they keep the base's rounded unit price as the
        // total, with the student count as volume.
        price = input.amount.rounded(Money::Rounding::HalfEvenRupiah);
        volume = 1;
        total = input.amount;
    } else {
        total = unitPrice;
    }

    // The remainder carries over rounded and the row gets is_revisi 100, with the base as updater.
    // The person in charge comes from the base's closed months and is NULL when there are none.
    const QString id = insertBudget(source, volume, price, total, remainder, 100, baseId, closedMonthPenjab(baseId));
    if (!copyItems(baseId, id))
        return WorkPaperOutcome::of(Result::Cancelled);
    work.commit();
    return WorkPaperOutcome::of(Result::Done, id);
}

// Returns false when the observer cancels. The rows written until then are inside the caller's
// transaction, which then returns without committing.
bool WorkPaperService::copyItems(const QString& oldBudget, const QString& newBudget)
{
    BulkCache cache(m_db);
    // New ids come from a mapping of old to new, filled by one prepared statement; the rows themselves are
    // copied by a few INSERT ... SELECT statements over ranges of the mapping.
    m_db.exec(QStringLiteral(
        "drop table if exists temp.work_paper_items; drop table if exists temp.work_paper_periods; "
        "create temp table work_paper_items (seq integer primary key, old_id text not null, new_id text not null); "
        "create temp table work_paper_periods (seq integer primary key, old_id text not null, new_id text not null, "
        "new_item text not null)"));
    // Drops the temp maps whenever copyItems ends, by return or by exception. Errors while
    // dropping are swallowed so the destructor never throws.
    struct DropMaps
    {
        Database& db;
        ~DropMaps()
        {
            try {
                db.exec(QStringLiteral("drop table if exists temp.work_paper_items; "
                                       "drop table if exists temp.work_paper_periods"));
            } catch (...) {
            }
        }
    } dropMaps{m_db};

    // Maps old item ids to new ones, so that each period row below can find its new item.
    QHash<QString, QString> newItemOf;
    {
        Statement items(m_db, QStringLiteral("select id_rapbs from rapbs where soft_delete=0 and id_anggaran=?1"));
        Statement map(m_db, QStringLiteral("insert into temp.work_paper_items (old_id,new_id) values (?1,?2)"));
        items.bind(1, oldBudget);
        // The map's seq is assigned 1, 2, 3 and so on in insert order in the freshly created
        // table, and the chunked copies below use those numbers as ranges.
        while (items.step()) {
            const QString newId = UniqueId();
            newItemOf.insert(items.text(0), newId);
            map.reset();
            map.bind(1, items.text(0)).bind(2, newId);
            map.execute();
        }
    }
    qint64 periods = 0;
    {
        // Only live periods of live items are mapped. The items were read with the same filter on
        // the same budget row, so each period finds its new item in newItemOf.
        Statement rows(m_db, QStringLiteral("select p.id_rapbs_periode,p.id_rapbs from rapbs_periode p "
                                            "join rapbs r on r.id_rapbs=p.id_rapbs where r.soft_delete=0 and "
                                            "p.soft_delete=0 and r.id_anggaran=?1"));
        Statement map(m_db, QStringLiteral("insert into temp.work_paper_periods (old_id,new_id,new_item) "
                                           "values (?1,?2,?3)"));
        rows.bind(1, oldBudget);
        while (rows.step()) {
            map.reset();
            map.bind(1, rows.text(0)).bind(2, UniqueId()).bind(3, newItemOf.value(rows.text(1)));
            map.execute();
            ++periods;
        }
    }
    // The progress total counts items and periods alike, e.g. 3000 items and 9000 periods give
    // 12000 steps. A cancel before any copy writes nothing but the maps.
    const qint64 items = newItemOf.size();
    const qint64 total = items + periods;
    progress(0, total);
    if (cancelled())
        return false;

    const QString now = Clock::nowText();
    // CROSS JOIN keeps the mapping as the outer loop, so each range reads its rows by primary key
    Statement copyItem(
        m_db, QStringLiteral("insert into rapbs (id_rapbs,sekolah_id,id_anggaran,id_ref_kode,id_ref_tahun_anggaran,"
                             "kode_rekening,id_barang,urutan,uraian,uraian_text,volume,satuan,harga_satuan,jumlah,"
                             "v1,s1,v2,s2,v3,s3,v4,s4,keterangan,soft_delete,create_date,last_update,updater_id) "
                             "select m.new_id,r.sekolah_id,?3,r.id_ref_kode,r.id_ref_tahun_anggaran,"
                             "r.kode_rekening,r.id_barang,r.urutan,r.uraian,r.uraian_text,r.volume,r.satuan,"
                             "r.harga_satuan,r.jumlah,r.v1,r.s1,r.v2,r.s2,r.v3,r.s3,r.v4,r.s4,r.keterangan,"
                             "r.soft_delete,?4,?4,r.id_rapbs from temp.work_paper_items m cross join rapbs r "
                             "on r.id_rapbs=m.old_id where m.seq between ?1 and ?2"));
    // Staff links are copied over the same range of items as each item chunk, right after it.
    Statement copyLinks(m_db, QStringLiteral("insert into rapbs_ptk (id_rapbs,ptk_id,nama,create_date,last_update) "
                                             "select m.new_id,k.ptk_id,k.nama,?3,?3 from temp.work_paper_items m "
                                             "cross join rapbs_ptk k on k.id_rapbs=m.old_id "
                                             "where m.seq between ?1 and ?2"));
    Statement copyPeriod(
        m_db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode,id_rapbs,id_periode,volume,satuan,"
                             "harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,v4,s4,soft_delete,create_date,last_update,"
                             "updater_id) select m.new_id,m.new_item,p.id_periode,p.volume,p.satuan,"
                             "p.harga_satuan,p.jumlah,p.v1,p.s1,p.v2,p.s2,p.v3,p.s3,p.v4,p.s4,p.soft_delete,"
                             "?3,?3,p.id_rapbs_periode from temp.work_paper_periods m cross join rapbs_periode p "
                             "on p.id_rapbs_periode=m.old_id where m.seq between ?1 and ?2"));
    qint64 done = 0;
    // For example, 4500 items give the ranges 1–2000, 2001–4000 and 4001–4500, with a cancel check
    // after each.
    for (qint64 from = 1; from <= items; from += CopyChunk) {
        const qint64 to = std::min(items, from + CopyChunk - 1);
        copyItem.reset();
        copyItem.bind(1, from).bind(2, to).bind(3, newBudget).bind(4, now);
        copyItem.execute();
        copyLinks.reset();
        copyLinks.bind(1, from).bind(2, to).bind(3, now);
        copyLinks.execute();
        done += to - from + 1;
        progress(done, total);
        if (cancelled())
            return false;
    }
    // Periods are copied after every item, so the item row each new period points to already
    // exists.
    for (qint64 from = 1; from <= periods; from += CopyChunk) {
        const qint64 to = std::min(periods, from + CopyChunk - 1);
        copyPeriod.reset();
        copyPeriod.bind(1, from).bind(2, to).bind(3, now);
        copyPeriod.execute();
        done += to - from + 1;
        progress(done, total);
        if (cancelled())
            return false;
    }
    return true;
}

// Takes back the newest row of a source when it is a shift not yet approved. It is deleted
// outright, not soft-deleted, together with its staff links, periods and items.
WorkPaperOutcome WorkPaperService::cancelShift(int source)
{
    WriteTransaction work(m_db, "work_paper_cancel_shift");
    if (const auto refused = refusal(source, WorkPaperCommand::CancelShift))
        return *refused;
    if (source == 34 || source == 11) {
        // the buttons of a set of two carry its first source; the row may be of the other
        Statement st(m_db, QStringLiteral("select id_ref_sumber_dana from anggaran where soft_delete=0 and "
                                          "id_ref_sumber_dana in (?1,?2) order by is_revisi desc"));
        // Example: source 34 looks at rows of 34 and 35 and switches to whichever has the highest
        // is_revisi.
        st.bind(1, source).bind(2, source + 1);
        if (st.step())
            source = st.integer(0);
    }
    Statement top(m_db, QStringLiteral("select id_anggaran,is_revisi,is_approve from anggaran where soft_delete = 0 "
                                       "and id_ref_sumber_dana=?1 order by is_revisi desc"));
    top.bind(1, source);
    if (!top.step())
        return WorkPaperOutcome::of(Result::NothingToDo);
    // is_revisi 0 or 100 (a first version or a revision) and any approved row are left alone,
    // while an unapproved row at 101 or 102 is removed.
    const QString id = top.text(0);
    // only a shift waiting for approval is taken back; anything else would lose a work paper
    if (top.integer(1) % 100 == 0 || top.integer(2) == 1)
        return WorkPaperOutcome::of(Result::NothingToDo);
    top.reset();

    // Children go first: staff links and periods are found through the items, so they must be
    // deleted before the items and finally the budget row.
    for (const char* sql : {"delete from rapbs_ptk where id_rapbs in (select id_rapbs from rapbs where id_anggaran=?1)",
                            "delete from rapbs_periode where id_rapbs in (select id_rapbs from rapbs where "
                            "id_anggaran=?1)",
                            "delete from rapbs where id_anggaran=?1", "delete from anggaran where id_anggaran=?1"}) {
        Statement st(m_db, QString::fromLatin1(sql));
        st.bind(1, id);
        st.execute();
    }
    work.commit();
    return WorkPaperOutcome::of(Result::Done, id);
}

// Soft-deletes every live row of the source, shifts and revisions included; items and cash book
// are not touched. changes() tells whether any row went, and NothingToDo means none did.
WorkPaperOutcome WorkPaperService::deleteAll(int source)
{
    WriteTransaction work(m_db, "work_paper_delete");
    if (const auto refused = refusal(source, WorkPaperCommand::Delete))
        return *refused;
    Statement st(m_db, QStringLiteral("update anggaran set soft_delete = 1 where soft_delete = 0 and "
                                      "id_ref_sumber_dana=?1"));
    st.bind(1, source);
    st.execute();
    const bool any = m_db.changes() > 0;
    work.commit();
    return WorkPaperOutcome::of(any ? Result::Done : Result::NothingToDo);
}

// Retires every live revision (is_revisi 100 and above) and returns to the newest non-revision
// row. Revisions are taken newest first, and each approved one hands its cash book to the next
// older revision, or to the return row for the oldest.
WorkPaperOutcome WorkPaperService::deleteRevision(int source)
{
    WriteTransaction work(m_db, "work_paper_delete_revision");
    if (const auto refused = refusal(source, WorkPaperCommand::Delete))
        return *refused;
    QString returnRow;
    {
        Statement st(m_db, QStringLiteral("select id_anggaran from anggaran where id_ref_sumber_dana=?1 and "
                                          "soft_delete=0 and is_revisi=(select max(is_revisi) from anggaran where "
                                          "id_ref_sumber_dana=?1 and soft_delete=0 and is_revisi<100)"));
        st.bind(1, source);
        returnRow = firstText(st);
    }
    struct Row
    {
        QString id;
        bool approved = false;
    };
    QList<Row> revisions;
    {
        Statement st(m_db, QStringLiteral("select id_anggaran,case when is_approve=1 and "
                                          "ifnull(tanggal_pengesahan,'') <> '' then 1 else 0 end from anggaran "
                                          "where id_ref_sumber_dana=?1 and soft_delete=0 and is_revisi>=100 "
                                          "order by is_revisi desc"));
        st.bind(1, source);
        while (st.step())
            revisions << Row{st.text(0), st.integer(1) == 1};
    }
    // Nothing is written unless there is both a revision and a row to return to.
    if (revisions.isEmpty() || returnRow.isEmpty())
        return WorkPaperOutcome::of(Result::NothingToDo);

    // From active year 2020 on, each revision first loses its activations with id_periode above 88
    // and its cash-book rows dated from 1 September of the active year onward.
    const QString september = QStringLiteral("%1-09-01").arg(m_session.activeYear);
    Statement activations(m_db, QStringLiteral("UPDATE aktivasi_bku SET soft_delete=1 WHERE id_periode > 88 and "
                                               "id_anggaran=?1"));
    Statement lateLedger(m_db, QStringLiteral("UPDATE kas_umum SET soft_delete=1 WHERE tanggal_transaksi >= ?2 and "
                                              "id_anggaran=?1"));
    // the cash book of an approved revision points at its period rows: back to the rows they were copied from
    Statement backLinks(m_db, QStringLiteral("update kas_umum set id_rapbs_periode=(select rp.updater_id from "
                                             "rapbs_periode rp where rp.id_rapbs_periode=kas_umum.id_rapbs_periode) "
                                             "where id_rapbs_periode is not null and id_rapbs_periode in (select "
                                             "rp.id_rapbs_periode from rapbs_periode rp join rapbs r on "
                                             "rp.id_rapbs=r.id_rapbs where r.id_anggaran=?1)"));
    Statement moveLedger(m_db, QStringLiteral("UPDATE kas_umum SET id_anggaran=?2 WHERE id_anggaran=?1"));
    Statement copyActivations(
        m_db, QStringLiteral("INSERT OR REPLACE into aktivasi_bku select ?2 as id_anggaran,id_periode,"
                             "tanggal_aktivasi,tanggal_finish,saldo_awal_bank,saldo_awal_tunai,saldo_akhir_bank,"
                             "saldo_akhir_tunai,saldo_awal_bank_sisa,saldo_awal_tunai_sisa,saldo_akhir_bank_sisa,"
                             "saldo_akhir_tunai_sisa,soft_delete,create_date,last_update,updater_id "
                             "from aktivasi_bku where id_anggaran=?1"));
    Statement remove(m_db, QStringLiteral("UPDATE anggaran SET soft_delete=1,last_update=?2 WHERE id_anggaran=?1"));
    const QString now = Clock::nowText();
    for (qsizetype i = 0; i < revisions.size(); ++i) {
        const Row& x = revisions[i];
        // Example: revisions at 101 and 100 hand over 101 to 100 and 100 to the return row.
        const QString y = i + 1 < revisions.size() ? revisions[i + 1].id : returnRow;
        if (m_session.activeYear >= 2020) {
            activations.reset();
            activations.bind(1, x.id);
            activations.execute();
            lateLedger.reset();
            lateLedger.bind(1, x.id).bind(2, september);
            lateLedger.execute();
        }
        // Only an approved revision with a ratification date passes on its cash book. Its period
        // links are pointed back to the rows they were copied from through updater_id, the cash
        // book moves to y, and the activations are copied to y, replacing rows with the same key.
        if (x.approved) {
            backLinks.reset();
            backLinks.bind(1, x.id);
            backLinks.execute();
            moveLedger.reset();
            moveLedger.bind(1, x.id).bind(2, y);
            moveLedger.execute();
            copyActivations.reset();
            copyActivations.bind(1, x.id).bind(2, y);
            copyActivations.execute();
        }
        // Every revision is soft-deleted, approved or not, with last_update set to one shared
        // time.
        remove.reset();
        remove.bind(1, x.id).bind(2, now);
        remove.execute();
    }
    work.commit();
    return WorkPaperOutcome::of(Result::Done, returnRow);
}

WorkPaperOutcome WorkPaperService::resetAfkin(int source)
{
    WriteTransaction work(m_db, "work_paper_reset");
    if (const auto refused = refusal(source, WorkPaperCommand::Reset))
        return *refused;
    // The current row is the one with the highest is_revisi, then the newest created; its unit
    // price becomes both unit price and total of the fresh row.
    Statement current(m_db, QStringLiteral("select harga_satuan from anggaran where soft_delete=0 and "
                                           "id_ref_sumber_dana=?1 order by is_revisi desc,create_date desc"));
    current.bind(1, source);
    if (!current.step())
        return WorkPaperOutcome::of(Result::NothingToDo);
    const Money amount = current.money(0);
    current.reset();

    // every live row of the source goes, so that the fresh row is the current one
    const QString rows = QStringLiteral("(select id_anggaran from anggaran where soft_delete=0 and "
                                        "id_ref_sumber_dana=?1)");
    // The budget rows go last, because every statement finds its rows through the still-live
    // budget rows of the source.
    for (const QString& sql :
         {QStringLiteral("update kas_umum set soft_delete=1 where id_anggaran in %1"),
          QStringLiteral("update aktivasi_bku set soft_delete=1 where id_anggaran in %1"),
          QStringLiteral("update rapbs_periode set soft_delete=1 where id_rapbs in (select id_rapbs from rapbs "
                         "where id_anggaran in %1)"),
          QStringLiteral("update rapbs set soft_delete=1 where id_anggaran in %1"),
          QStringLiteral("update anggaran set soft_delete=1 where id_anggaran in %1")}) {
        Statement st(m_db, sql.arg(rows));
        st.bind(1, source);
        st.execute();
    }
    // The fresh row has volume 1, is_revisi 0 and the January person in charge.
    const QString id = insertBudget(source, 1, amount, amount, Money(), 0, m_session.userId, januaryPenjab());
    work.commit();
    return WorkPaperOutcome::of(Result::Done, id);
}

// Counts what resetAfkin would retire, for sources 11 and 12 only. Any other source, or a
// statement with no row, gives RetiredRows as default-constructed.
RetiredRows WorkPaperService::resetRows(int source)
{
    RetiredRows r;
    if (source != 11 && source != 12)
        return r;
    // b and i follow the same live rows as the reset's subqueries; periods, cash book and
    // activations are counted only where still live.
    Statement st(
        m_db,
        QStringLiteral("with b as (select id_anggaran from anggaran where soft_delete=0 and id_ref_sumber_dana=?1), "
                       "i as (select id_rapbs from rapbs where soft_delete=0 and id_anggaran in b) "
                       "select (select count(1) from b), (select count(1) from i), "
                       "(select count(1) from rapbs_periode where soft_delete=0 and id_rapbs in i), "
                       "(select count(1) from kas_umum where soft_delete=0 and id_anggaran in b), "
                       "(select count(1) from aktivasi_bku where soft_delete=0 and id_anggaran in b)"));
    st.bind(1, source);
    if (st.step()) {
        r.budgets = st.int64(0);
        r.items = st.int64(1);
        r.itemMonths = st.int64(2);
        r.ledgerRows = st.int64(3);
        r.months = st.int64(4);
    }
    return r;
}

// Puts the five counts into the one sentence shown in the question before the reset.
QString RetiredRows::text() const
{
    return QStringLiteral("Yang akan dihapus: %1 kertas kerja, %2 rincian belanja, %3 rincian bulan, %4 baris BKU, "
                          "%5 bulan aktivasi BKU")
        .arg(budgets)
        .arg(items)
        .arg(itemMonths)
        .arg(ledgerRows)
        .arg(months);
}
