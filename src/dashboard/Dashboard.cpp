/*
 * Reads the school header, the budget list, realisation rows, item rankings, the latest ledger
 * entries and per-source chart series for a dashboard. A Dashboard holds the database and the
 * session year. Budget names use the configured budget year when it parses, and the session year
 * otherwise. The chart methods share plannedRows (the month plan rows of a source's newest
 * revision) and spentRows (that year's spending rows, placed by month and account through those
 * plans). achievement, expenditureKinds and distribution add these up as Money, so totals stay
 * exact. The item rankings and latest entries stop at ListSize rows.
 */
#include "dashboard/Dashboard.h"

#include "cashbook/DUMAHelper.h"
#include "core/BudgetName.h"
#include "core/CashCodes.h"
#include "core/DUMADBUtils.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QHash>

#include <algorithm>

namespace {

// The row cap for expensiveItems, frequentItems and latestEntries; latestEntries also takes its
// cutoff from the row at offset ListSize-1 of each budget.
constexpr int ListSize = 20;

// 2024 gives "2024-01-01" and 987 gives "0987-01-01". spentRows uses this as a half-open range
// [this year, next year) on the transaction date text, which works because zero-padded ISO texts
// sort in date order.
QString yearStart(int year)
{
    return QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0'));
}

// "1" .. "12" of an ISO date text; 0 when the text is not one.
int monthOfDate(const QString& isoDate)
{
    bool ok = false;
    // Reads characters 6 and 7: "2024-03-15" gives 3. A text too short, or with non-digits there,
    // fails toInt and gives 0.
    const int month = isoDate.mid(5, 2).toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 0;
}

// Only a blank or whitespace-only NIP becomes "-"; any other text is returned as it is, without
// trimming.
QString orDash(const QString& nip)
{
    return nip.trimmed().isEmpty() ? QStringLiteral("-") : nip;
}

// The newest revisions: per fund source, the live rows whose is_revisi is the greatest of that source's live rows.
const QString NewestRevision =
    QStringLiteral("a.soft_delete=0 and a.is_revisi = (select max(b.is_revisi) from anggaran b where b.soft_delete=0 "
                   "and b.id_ref_sumber_dana=a.id_ref_sumber_dana)");

} // namespace

// A rejection reason wins over both dates. Otherwise: no dates means not yet submitted; a
// submission without approval means in process; both dates mean approved. An approval date with no
// submission date falls through to empty text.
QString dashboardBudgetStatus(const QString& submittedOn, const QString& approvedOn, const QString& rejection)
{
    if (!rejection.isEmpty())
        return QStringLiteral("Pengesahan ditolak: ") + rejection;
    if (submittedOn.isEmpty() && approvedOn.isEmpty())
        return QStringLiteral("Belum pengesahan");
    if (approvedOn.isEmpty())
        return QStringLiteral("Dalam proses pengesahan");
    if (!submittedOn.isEmpty())
        return QStringLiteral("Sudah disahkan");
    return QString();
}

QString expenditureKindOf(const QString& kodeRekening)
{
    if (kodeRekening == QLatin1String("5.1.02.02.01.0013"))
        return QStringLiteral("Honorarium");
    const QString head9 = kodeRekening.left(9);
    if (head9 == QLatin1String("5.1.02.01"))
        return QStringLiteral("Barang");
    if (head9 == QLatin1String("5.1.02.02"))
        return QStringLiteral("Jasa");
    if (head9 == QLatin1String("5.1.02.03"))
        return QStringLiteral("Pemeliharaan");
    if (head9 == QLatin1String("5.1.02.04"))
        return QStringLiteral("Perjalanan Dinas");
    const QString head6 = kodeRekening.left(6);
    if (head6 == QLatin1String("5.2.02") || head6 == QLatin1String("5.2.04"))
        return QStringLiteral("Modal Peralatan");
    if (head6 == QLatin1String("5.2.05"))
        return QStringLiteral("Modal Aset");
    return QString();
}

Dashboard::Dashboard(Database& db, int sessionYear) : m_db(db), m_year(sessionYear) {}

int Dashboard::namingYear()
{
    bool ok = false;
    // A blank or non-numeric configured year falls back to the session year.
    const int year = readConfig(m_db, ConfigKey::BudgetYear).trimmed().toInt(&ok);
    return ok ? year : m_year;
}

QString Dashboard::budgetName(const QString& sourceName, int isRevisi)
{
    return planBudgetName(sourceName, isRevisi, namingYear());
}

std::optional<DashboardSchool> Dashboard::school()
{
    // Of the persons in charge the live period that began last, else the school's own head teacher and
    // administrator. The school shows also when its region rows are missing: the header needs none of them, and
    // a blank header for a school that is there would be wrong.
    Statement st(m_db,
                 QStringLiteral("select s.npsn, s.nama, ifnull(s.alamat,''), coalesce(p.ks, s.kepsek, ''), "
                                "coalesce(p.nip_ks, s.nip_kepsek, ''), coalesce(p.bendahara, s.tu, ''), "
                                "coalesce(p.nip_bendahara, s.nip_tu, ''), ifnull(s.jumlah_siswa, 0) "
                                "from mst_sekolah s "
                                "left join sekolah_penjab p on p.id_penjab = (select x.id_penjab from sekolah_penjab x "
                                "  where x.sekolah_id = s.sekolah_id and x.soft_delete=0 "
                                "  order by x.tanggal_mulai desc, x.create_date desc limit 1) "
                                "order by s.rowid limit 1"));
    // Only an empty mst_sekolah gives nullopt; missing person-in-charge rows only make the names
    // fall back to the school's own columns.
    if (!st.step())
        return std::nullopt;
    DashboardSchool s;
    s.npsn = st.text(0);
    s.nama = st.text(1);
    s.alamat = st.text(2);
    s.kepsek = st.text(3);
    // Only the two NIP fields get the dash; an empty name stays empty.
    s.nipKepsek = orDash(st.text(4));
    s.bendahara = st.text(5);
    s.nipBendahara = orDash(st.text(6));
    s.jumlahSiswa = st.int64(7);
    return s;
}

QList<DashboardBudget> Dashboard::budgets()
{
    // Only active rows among the newest revision of each source. If that revision has several live
    // active rows, each is listed, ordered by creation within its source.
    Statement st(m_db, QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, s.nama_sumber_dana, a.is_revisi, "
                                      "a.jumlah, ifnull(a.tanggal_pengajuan,''), ifnull(a.tanggal_pengesahan,''), "
                                      "ifnull(a.alasan_penolakan,'') "
                                      "from anggaran a join ref_sumber_dana s on s.id_ref_sumber_dana = "
                                      "a.id_ref_sumber_dana where a.is_aktif=1 and %1 "
                                      "order by a.id_ref_sumber_dana, a.create_date, a.id_anggaran")
                           .arg(NewestRevision));
    QList<DashboardBudget> list;
    while (st.step()) {
        DashboardBudget b;
        b.id = st.text(0);
        b.source = st.integer(1);
        b.nama = budgetName(st.text(2), st.integer(3));
        b.jumlah = st.money(4);
        b.status = dashboardBudgetStatus(st.text(5), st.text(6), st.text(7));
        list << b;
    }
    return list;
}

QList<RealisationRow> Dashboard::realisationSummary()
{
    struct Budget
    {
        QString id;
        QString nama;
    };
    QList<Budget> budgets;
    {
        // Every live, active revision with a live ledger row, so a revised source can appear twice.
        Statement st(m_db, QStringLiteral("select a.id_anggaran, s.nama_sumber_dana, a.is_revisi from anggaran a "
                                          "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                          "where a.soft_delete=0 and a.is_aktif=1 and exists (select 1 from kas_umum "
                                          "k where k.id_anggaran = a.id_anggaran and k.soft_delete=0) "
                                          "order by a.id_ref_sumber_dana, a.is_revisi, a.id_anggaran"));
        while (st.step())
            budgets.append({st.text(0), budgetName(st.text(1), st.integer(2))});
    }
    DUMAHelper helper(m_db, m_year, QString());
    // A last-transaction date equal to midnight on 1 January of the session year is taken to mean
    // no activity this year. That row shows "-" and its money fields keep their zero defaults.
    const QDateTime newYear(QDate(m_year, 1, 1), QTime(0, 0));
    QList<RealisationRow> rows;
    for (const Budget& b : budgets) {
        RealisationRow r;
        r.idAnggaran = b.id;
        r.nama = b.nama;
        // The balance is read first; SpendingTotals is queried only for budgets that pass the
        // new-year check.
        const TBalanceSummary balance = helper.YearBalance(b.id);
        if (balance.tanggal_terakhir != newYear) {
            r.bulanPeriode = MonthName(balance.tanggal_terakhir.date().month());
            r.totalTransaksi = helper.SpendingTotals(b.id).belanja;
            r.sisaBank = balance.saldo_nontunai;
            r.sisaTunai = balance.saldo_tunai;
        } else {
            r.bulanPeriode = QStringLiteral("-");
        }
        rows << r;
    }
    return rows;
}

QList<ExpensiveItem> Dashboard::expensiveItems()
{
    // The inner join on ref_acuan_barang drops plan rows with no catalogue good. The left join on
    // ref_kode keeps rows without a code, giving empty code texts. Ties on unit price are ordered
    // by id_rapbs, so the list is stable.
    Statement st(m_db,
                 QStringLiteral("select ifnull(k.id_kode,''), ifnull(k.uraian_kode,''), ifnull(r.uraian_text,''), "
                                "r.harga_satuan from anggaran a join rapbs r on r.id_anggaran = a.id_anggaran "
                                "join ref_acuan_barang g on g.id_barang = r.id_barang "
                                "left join ref_kode k on k.id_ref_kode = r.id_ref_kode "
                                "where r.soft_delete=0 and %1 "
                                "order by r.harga_satuan desc, r.id_rapbs limit %2")
                     .arg(NewestRevision)
                     .arg(ListSize));
    QList<ExpensiveItem> list;
    while (st.step())
        list.append({st.text(0), st.text(1), st.text(2), st.money(3)});
    return list;
}

QList<FrequentItem> Dashboard::frequentItems()
{
    // Groups plan rows by good name, counting the rows and summing their volumes. When a group
    // mixes units, satuan is the largest unit text, and an all-null group gives empty text. Ties
    // on volume are ordered by name.
    Statement st(m_db, QStringLiteral("select g.nama_barang, count(*), sum(r.volume), ifnull(max(r.satuan),'') "
                                      "from anggaran a join rapbs r on r.id_anggaran = a.id_anggaran "
                                      "join ref_acuan_barang g on g.id_barang = r.id_barang "
                                      "where r.soft_delete=0 and %1 "
                                      "group by g.nama_barang order by sum(r.volume) desc, g.nama_barang limit %2")
                           .arg(NewestRevision)
                           .arg(ListSize));
    QList<FrequentItem> list;
    while (st.step()) {
        FrequentItem f;
        f.namaBarang = st.text(0);
        f.jumlahKegiatan = st.int64(1);
        f.volume = st.int64(2);
        f.satuan = st.text(3);
        list << f;
    }
    return list;
}

QList<LatestEntry> Dashboard::latestEntries()
{
    // Rows marked deleted are left out: a deleted payment is no longer spending, and showing it among the latest
    // entries would tell the user it still counts.
    //
    // The newest rows of the whole book, found budget by budget through the index on (id_anggaran,
    // tanggal_transaksi) instead of sorting the whole book: the twentieth newest shown row of any one budget
    // bounds the twentieth newest overall from below, so only the rows from the greatest such date on are read.
    // The cross joins keep kas_umum the outer table, which lets the index give the order.
    const QString joins =
        QStringLiteral("from kas_umum k cross join rapbs_periode rp cross join rapbs r cross join ref_kode rk "
                       "cross join ref_rekening rr "
                       "where k.id_anggaran = :id and k.soft_delete=0 and k.tanggal_transaksi >= :from "
                       "and rp.id_rapbs_periode = k.id_rapbs_periode and rp.soft_delete=0 "
                       "and r.id_rapbs = rp.id_rapbs and r.soft_delete=0 and rk.id_ref_kode = r.id_ref_kode "
                       "and rr.kode_rekening = k.kode_rekening ");
    struct Budget
    {
        QString id;
        QString nama;
    };
    QList<Budget> budgets;
    {
        // Every live budget, with no is_aktif or revision filter, so entries booked on older
        // revisions can also appear.
        Statement st(m_db, QStringLiteral("select a.id_anggaran, s.nama_sumber_dana, a.is_revisi from anggaran a "
                                          "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                          "where a.soft_delete=0"));
        while (st.step())
            budgets.append({st.text(0), budgetName(st.text(1), st.integer(2))});
    }
    // Stays empty when no budget has ListSize shown rows; every date text compares >= it, so the
    // second pass then reads every shown row.
    QString cutoff;
    {
        // The row at offset ListSize-1 is a budget's twentieth newest, and the empty :from lets
        // this first pass see all of its rows. Example: if budget A's twentieth newest is
        // 2024-03-01 and B's is 2024-05-10, the cutoff is 2024-05-10. B alone has twenty rows on
        // or after that date, so no older row can be in the overall top twenty.
        Statement st(m_db, QStringLiteral("select k.tanggal_transaksi %1 order by k.tanggal_transaksi desc "
                                          "limit 1 offset %2")
                               .arg(joins)
                               .arg(ListSize - 1));
        for (const Budget& b : budgets) {
            st.bind(":id", b.id).bind(":from", QString());
            if (st.step())
                cutoff = std::max(cutoff, st.text(0));
            // Resetting lets the one prepared statement be bound again for the next budget.
            st.reset();
        }
    }
    struct Row
    {
        LatestEntry entry;
        QString tanggal;
        QString created;
        QString id;
    };
    QList<Row> rows;
    Statement st(m_db, QStringLiteral("select k.tanggal_transaksi, k.create_date, k.id_kas_umum, rk.id_kode, "
                                      "rk.uraian_kode, rr.rekening, ifnull(k.no_bukti,''), k.uraian, k.saldo, "
                                      "ifnull(k.volume,0) %1")
                           .arg(joins));
    // Collects every shown row on or after the cutoff from each budget. This can be more than
    // ListSize rows, so they are sorted and cut below.
    for (const Budget& b : budgets) {
        st.bind(":id", b.id).bind(":from", cutoff);
        while (st.step()) {
            Row r;
            r.tanggal = st.text(0);
            r.created = st.text(1);
            r.id = st.text(2);
            r.entry.sumberDana = b.nama;
            r.entry.tanggal = DUMAHelper::ParseIsoDate(r.tanggal);
            r.entry.kode = st.text(3);
            r.entry.kegiatan = st.text(4);
            r.entry.rekening = st.text(5);
            r.entry.noBukti = st.text(6);
            r.entry.uraian = st.text(7);
            r.entry.saldo = st.money(8);
            r.entry.volume = st.int64(9);
            rows << r;
        }
        st.reset();
    }
    // Newest transaction date first, then newest creation time, then the greater id. Rows from
    // different budgets that share a date therefore always come out in the same order.
    std::sort(rows.begin(), rows.end(), [](const Row& x, const Row& y) {
        if (x.tanggal != y.tanggal)
            return x.tanggal > y.tanggal;
        if (x.created != y.created)
            return x.created > y.created;
        return x.id > y.id;
    });
    QList<LatestEntry> list;
    for (int i = 0; i < rows.size() && i < ListSize; ++i)
        list << rows[i].entry;
    return list;
}

QStringList Dashboard::newestBudgets(int source)
{
    // The ids of the newest revision's live rows for one source, active or not, unlike budgets(),
    // which also requires is_aktif.
    Statement st(m_db, QStringLiteral("select a.id_anggaran from anggaran a where a.id_ref_sumber_dana = :source "
                                      "and %1 order by a.id_anggaran")
                           .arg(NewestRevision));
    st.bind(":source", source);
    QStringList ids;
    while (st.step())
        ids << st.text(0);
    return ids;
}

QList<Dashboard::PlannedRow> Dashboard::plannedRows(int source)
{
    // Month rows are summed here so that the amounts stay exact.
    Statement& st = m_db.cached(QStringLiteral("select rp.id_rapbs_periode, rp.id_periode, r.kode_rekening, "
                                               "rr.kode_rekening is not null and rr.expired_date is null, rp.jumlah "
                                               "from rapbs r join rapbs_periode rp on rp.id_rapbs = r.id_rapbs "
                                               "left join ref_rekening rr on rr.kode_rekening = r.kode_rekening "
                                               "where r.id_anggaran = :id and r.soft_delete=0 and rp.soft_delete=0"));
    QList<PlannedRow> rows;
    for (const QString& id : newestBudgets(source)) {
        st.bind(":id", id);
        while (st.step())
            rows.append({st.text(0), st.integer(1), st.text(2), st.integer(3) != 0, st.money(4)});
        st.reset();
    }
    return rows;
}

QList<Dashboard::SpentRow> Dashboard::spentRows(int source, const QList<PlannedRow>& planned)
{
    // A spending row counts when its month plan and that plan's item are live. The live month plans of the
    // newest revisions are known from the planned rows, so the ledger is read through the index on
    // (id_anggaran, tanggal_transaksi) alone; only a row booked on another month plan is looked up.
    QHash<QString, std::optional<QString>> accountOf; // month plan -> its item's account; nullopt: not live
    // Seeds the map with every planned month plan, so lookup runs only for ledger rows booked on
    // another plan. Each lookup answer, found or not, is also stored, so no plan id is queried
    // twice in one call.
    accountOf.reserve(planned.size());
    for (const PlannedRow& p : planned)
        accountOf.insert(p.idRapbsPeriode, p.kodeRekening);
    Statement& lookup = m_db.cached(
        QStringLiteral("select r.kode_rekening from rapbs_periode rp join rapbs r on r.id_rapbs = rp.id_rapbs "
                       "where rp.id_rapbs_periode = :id and rp.soft_delete=0 and r.soft_delete=0"));
    const auto account = [&](const QString& idRapbsPeriode) -> std::optional<QString> {
        const auto found = accountOf.constFind(idRapbsPeriode);
        if (found != accountOf.constEnd())
            return *found;
        lookup.bind(":id", idRapbsPeriode);
        std::optional<QString> a;
        // No row means the month plan or its item is deleted (or absent), and nullopt is stored.
        if (lookup.step())
            a = lookup.text(0);
        lookup.reset();
        accountOf.insert(idRapbsPeriode, a);
        return a;
    };

    // Reads only rows with a spending code in id_ref_bku that name a month plan.
    Statement& st = m_db.cached(
        QStringLiteral("select k.id_rapbs_periode, k.tanggal_transaksi, k.saldo from kas_umum k "
                       "where k.id_anggaran = :id and k.tanggal_transaksi >= :start and k.tanggal_transaksi < :end "
                       "and k.soft_delete=0 and k.id_ref_bku in (%1) and k.id_rapbs_periode is not null")
            .arg(CashCodes::joined(CashCodes::spendingCodes())));
    QList<SpentRow> rows;
    for (const QString& id : newestBudgets(source)) {
        // Limits rows to the session year: from its 1 January up to, but not including, the next
        // year's 1 January.
        st.bind(":id", id).bind(":start", yearStart(m_year)).bind(":end", yearStart(m_year + 1));
        while (st.step()) {
            const int month = monthOfDate(st.text(1));
            // A date with no valid month is skipped, which keeps every returned month in 1..12 for
            // the callers' array indexes.
            if (month == 0)
                continue;
            const std::optional<QString> kodeRekening = account(st.text(0));
            // Spending on a plan that is not live is dropped rather than counted without an
            // account.
            if (kodeRekening)
                rows.append({month, *kodeRekening, st.money(2)});
        }
        st.reset();
    }
    return rows;
}

std::array<AchievementPoint, 12> Dashboard::achievement(int source)
{
    std::array<Money, 12> planned{}, spent{};
    const QList<PlannedRow> plan = plannedRows(source);
    // Period ids 81 through 92 are taken as January through December (81 goes to index 0, 92 to
    // index 11); rows of any other period are left out of the plan line.
    for (const PlannedRow& p : plan)
        if (p.idPeriode >= 81 && p.idPeriode <= 92)
            planned[p.idPeriode - 81] += p.jumlah;
    for (const SpentRow& s : spentRows(source, plan))
        spent[s.month - 1] += s.saldo;
    // Running sums: each point is the sum from January up to its month.
    std::array<AchievementPoint, 12> points;
    Money runningPlan, runningSpent;
    // Example: a plan of 100 in January and 50 in February gives points 100 and 150; spending is
    // accumulated the same way.
    for (int m = 0; m < 12; ++m) {
        runningPlan += planned[m];
        runningSpent += spent[m];
        points[m] = {MonthName(m + 1), runningPlan, runningSpent};
    }
    return points;
}

Money Dashboard::achievementTotal(int source)
{
    // Prefers an active row of the newest revision, then the lowest id. A source with no live row
    // gives zero.
    Statement st(m_db, QStringLiteral("select a.jumlah from anggaran a where a.id_ref_sumber_dana = :source and %1 "
                                      "order by a.is_aktif desc, a.id_anggaran limit 1")
                           .arg(NewestRevision));
    st.bind(":source", source);
    return st.step() ? st.money(0) : Money();
}

QList<ExpenditureKind> Dashboard::expenditureKinds(int source)
{
    // Slices in the order of the rules; the accounts that match none last, as one slice without a name.
    static const QStringList order = {QStringLiteral("Honorarium"),
                                      QStringLiteral("Barang"),
                                      QStringLiteral("Jasa"),
                                      QStringLiteral("Pemeliharaan"),
                                      QStringLiteral("Perjalanan Dinas"),
                                      QStringLiteral("Modal Peralatan"),
                                      QStringLiteral("Modal Aset"),
                                      QString()};
    std::array<Money, 8> sums{};
    std::array<bool, 8> present{};
    // Unlike achievement and distribution, this sums planned rows of every period, but only those
    // whose account is current.
    for (const PlannedRow& p : plannedRows(source)) {
        if (!p.accountCurrent)
            continue;
        // expenditureKindOf only returns texts that are in order, including the empty one at index
        // 7, so i always lies in 0..7.
        const int i = order.indexOf(expenditureKindOf(p.kodeRekening));
        sums[i] += p.jumlah;
        present[i] = true;
    }
    QList<ExpenditureKind> kinds;
    // Kinds with no current row are left out. A kind whose rows add up to zero is still shown.
    for (int i = 0; i < order.size(); ++i)
        if (present[i])
            kinds.append({order[i], sums[i]});
    return kinds;
}

std::array<DistributionMonth, 12> Dashboard::distribution(int source)
{
    std::array<DistributionMonth, 12> months;
    for (int m = 0; m < 12; ++m)
        months[m].bulan = MonthName(m + 1);
    const QList<PlannedRow> plan = plannedRows(source);
    for (const PlannedRow& p : plan) {
        // The same 81..92 month mapping as achievement; other periods add to no month.
        if (p.idPeriode < 81 || p.idPeriode > 92)
            continue;
        DistributionMonth& d = months[p.idPeriode - 81];
        d.perencanaan += p.jumlah;
        // Splits each total by account head "5.1" or "5.2"; any other head counts only in
        // perencanaan.
        const QString head = p.kodeRekening.left(3);
        if (head == QLatin1String("5.1"))
            d.perencanaan51 += p.jumlah;
        else if (head == QLatin1String("5.2"))
            d.perencanaan52 += p.jumlah;
    }
    // Spending is split by account the same way; s.month is in 1..12 because spentRows skips other
    // dates.
    for (const SpentRow& s : spentRows(source, plan)) {
        DistributionMonth& d = months[s.month - 1];
        d.realisasi += s.saldo;
        const QString head = s.kodeRekening.left(3);
        if (head == QLatin1String("5.1"))
            d.realisasi51 += s.saldo;
        else if (head == QLatin1String("5.2"))
            d.realisasi52 += s.saldo;
    }
    return months;
}

QList<ChartedSource> Dashboard::chartedSources()
{
    QList<ChartedSource> list;
    {
        // Leaves out source ids 2, 4 and 99 and any source with an expiry date; the total for each
        // source is filled in below.
        Statement st(m_db, QStringLiteral("select id_ref_sumber_dana, nama_sumber_dana from ref_sumber_dana "
                                          "where id_ref_sumber_dana not in (2, 4, 99) and expired_date is null "
                                          "order by id_ref_sumber_dana"));
        while (st.step())
            list.append({st.integer(0), st.text(1), Money()});
    }
    // Runs after the source statement's scope has closed, with one achievementTotal query per
    // source.
    for (ChartedSource& c : list)
        c.jumlah = achievementTotal(c.source);
    return list;
}
