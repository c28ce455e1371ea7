/*
 * Decides which month buttons of a budget are shown, which one month may be activated or closed
 * next, and where the deletion command sits, using plain values only. It then turns that decision
 * into a refusal for each months command. readMonthButtons loads the budget's fund source and
 * revision, the configured revision period and the aktivasi_bku rows, and passes them to
 * decideMonthButtons, which picks a MonthScheme by year, revision and fund source. The refusal
 * functions only inspect the resulting MonthWindowState, so it must be read first, and a set lock
 * key turns everything into the frozen state. approvedBudgets separately lists one approved budget
 * per fund source.
 */
#include "cashbook/MonthActivation.h"

#include "cashbook/DUMAHelper.h"
#include "core/BudgetName.h"
#include "core/DUMADBUtils.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Statement.h"

#include <algorithm>

namespace {

int indexOf(int idPeriode)
{
    // Maps a period to its array slot: 81 gives 0 and 92 gives 11. Callers test isMonth first,
    // because any other value would index outside the twelve slots.
    return idPeriode - MonthButtons::FirstPeriod;
}

bool isMonth(int idPeriode)
{
    return idPeriode >= MonthButtons::FirstPeriod && idPeriode <= MonthButtons::LastPeriod;
}

// The months a budget shows, the rows its decision looks at (after `above`, before `below`), the month enabled
// when none of those rows exists, and how many months it may activate.
struct MonthScheme
{
    // By default January to June are shown, every row from 81 to 92 is read, and January is
    // enabled when no row exists. No month may be activated until a scheme sets limit.
    int firstShown = 81;
    int lastShown = 86;
    int above = 80;
    int below = 93;
    int whenNone = 81;
    int limit = 0;
    // False when the year and fund source have no rule: the default months are shown, but no
    // button is enabled and no deletion command is placed.
    bool ruled = true;
};

MonthScheme schemeOf(const MonthRuleInput& in)
{
    MonthScheme s;
    // An is_revisi above 99 is treated as an amended budget.
    const bool amended = in.isRevisi > 99;
    const bool m3 = in.monthPerubahan3;
    // From 2020 only the revision and the initial budget's last period matter, not the fund
    // source. Example: a budget that is not amended, with lastInitialPeriod 88, shows 81 to 88,
    // reads rows before 89 and may activate 8 months.
    if (in.budgetYear >= 2020) {
        if (amended) {
            s.lastShown = 92;
            s.limit = 12;
        } else {
            s.lastShown = in.lastInitialPeriod;
            s.below = in.lastInitialPeriod + 1;
            s.limit = in.lastInitialPeriod - 80;
        }
        return s;
    }
    // Before 2020 a month_perubahan of "3" moves the end of the initial months from 86 to 89, and
    // the number of months that may be activated from 6 to 9.
    const int firstHalfEnd = m3 ? 89 : 86;
    const int limit = m3 ? 9 : 6;
    if (amended) {
        // the amended budget takes over after the initial one's months
        s.firstShown = m3 ? 90 : 87;
        // An amended budget's limit equals the count of its own months: 90 to 92 gives 3, and 87
        // to 92 gives 6.
        s.lastShown = 92;
        s.above = s.firstShown - 1;
        s.whenNone = s.firstShown;
        s.limit = m3 ? 3 : 6;
    } else if (in.idRefSumberDana == 1) {
        s.lastShown = firstHalfEnd;
        s.below = firstHalfEnd + 1;
        s.limit = limit;
    } else if (in.idRefSumberDana == 11 || in.idRefSumberDana == 12 ||
               (in.idRefSumberDana >= 33 && in.idRefSumberDana <= 35)) {
        // Source 34 shows only the first months up to firstHalfEnd, and the others of this group
        // show all twelve. For this group, rows are read only up to 91, because below is 92.
        s.lastShown = in.idRefSumberDana == 34 ? firstHalfEnd : 92;
        s.below = 92;
        s.limit = limit;
    } else {
        // Those years had no months for other fund sources: show the default half year, offer nothing.
        s.ruled = false;
    }
    return s;
}

} // namespace

int initialBudgetLastPeriod(int budgetYear, const QString& periodePerubahan, const QString& monthPerubahan)
{
    // Returned for 2020 to 2022, and whenever the configured value cannot be read as a month.
    constexpr int fallback = 88;
    if (budgetYear <= 2019)
        return 86;
    if (budgetYear <= 2022)
        return fallback;
    QString text;
    // A revision period shorter than three characters is taken as a period number itself; a longer
    // one is passed with the year to DUMAHelper::PeriodIdForYear.
    if (!periodePerubahan.isEmpty())
        text = periodePerubahan.size() < 3 ? periodePerubahan
                                           : DUMAHelper::PeriodIdForYear(periodePerubahan, QString::number(budgetYear));
    else
        text = monthPerubahan == QLatin1String("3") ? QString::number(fallback) : monthPerubahan;
    // Without a revision period, a month_perubahan of "3" maps to 88 and any other value is read
    // as a period number. So "7" becomes 7, fails isMonth and yields 88, while "89" yields 89.
    bool ok = false;
    const int period = text.toInt(&ok);
    // Anything but a month of the year would leave no month to activate at all.
    return ok && isMonth(period) ? period : fallback;
}

bool MonthButtons::isShown(int idPeriode) const
{
    return isMonth(idPeriode) && shown[indexOf(idPeriode)];
}

MonthState MonthButtons::state(int idPeriode) const
{
    // Periods outside 81 to 92 report NotActive instead of indexing out of range.
    return isMonth(idPeriode) ? states[indexOf(idPeriode)] : MonthState::NotActive;
}

MonthButtons decideMonthButtons(const MonthRuleInput& in)
{
    MonthButtons b;
    // Every row of the budget sets its month's state, including months the scheme neither shows
    // nor reads.
    b.states.fill(MonthState::NotActive);
    for (const ActivatedMonth& m : in.months)
        if (isMonth(m.idPeriode))
            b.states[indexOf(m.idPeriode)] = m.closed ? MonthState::Closed : MonthState::Open;

    const MonthScheme s = schemeOf(in);
    for (int p = s.firstShown; p <= s.lastShown; ++p)
        if (isMonth(p))
            b.shown[indexOf(p)] = true;
    b.limit = s.limit;
    // These two flags depend on the fund source alone, so they are set even when the scheme has no
    // rule.
    b.transferEnabled = in.idRefSumberDana < 30;
    b.sptmhEnabled = in.idRefSumberDana == 1;
    if (!s.ruled)
        return b;

    // Only rows strictly between above and below take part in choosing the next month. They are
    // sorted here, so the order they arrive in does not matter.
    QList<ActivatedMonth> read;
    for (const ActivatedMonth& m : in.months)
        if (m.idPeriode > s.above && m.idPeriode < s.below)
            read.append(m);
    std::sort(read.begin(), read.end(),
              [](const ActivatedMonth& a, const ActivatedMonth& c) { return a.idPeriode < c.idPeriode; });

    // With no row yet, the scheme's first month is offered for activation with the inactive image,
    // and no deletion command is placed.
    if (read.isEmpty()) {
        b.enabledPeriod = s.whenNone;
        return b;
    }
    const ActivatedMonth& last = read.last();
    // The highest month read is still open: it becomes the enabled button with the active image,
    // so clicking it closes the month, and the deletion command sits under it.
    if (!last.closed) {
        b.enabledPeriod = last.idPeriode;
        b.enabledActive = true;
        b.deletionUnder = last.idPeriode;
    } else if (read.size() < s.limit && b.isShown(last.idPeriode + 1)) {
        // A gap left by deleted months must not push the next month past the budget's own months.
        b.enabledPeriod = last.idPeriode + 1;
        // Example: rows 81 and 82 both closed, with limit 6, enable 83 for activation, and the
        // deletion command also sits under 83.
        b.deletionUnder = b.enabledPeriod;
    } else {
        // Either the limit is reached or the next month is not shown. No month is enabled
        // (enabledPeriod stays 0), and deletion sits under the last row's month.
        b.deletionUnder = last.idPeriode;
    }
    // Up to 2020 the tag carries the month, so directDeletionRefusal can recover it: deletion
    // under 83 gives the tag 183.
    if (in.budgetYear <= 2020) {
        b.deletion = DeletionCommand::HapusBku;
        b.deletionTag = b.deletionUnder + 100;
    } else {
        b.deletion = DeletionCommand::PengajuanHapusBku;
    }
    return b;
}

MonthWindowState readMonthButtons(Database& db, int budgetYear, const QString& idAnggaran)
{
    MonthWindowState w;
    w.idAnggaran = idAnggaran;
    {
        Statement st(db, QStringLiteral("select id_ref_sumber_dana, is_revisi from anggaran where id_anggaran=:id"));
        st.bind(":id", idAnggaran);
        // A missing budget throws before any configuration is read.
        if (!st.step())
            throw TolipError(QStringLiteral("anggaran %1 tidak ditemukan").arg(idAnggaran));
        w.idRefSumberDana = st.integer(0);
        w.isRevisi = st.integer(1);
    }
    const QString monthPerubahan = readConfig(db, ConfigKey::MonthPerubahan);
    // The JSON form of the revision period needs its quotes; a period number may have been written quoted.
    QString periode = readConfig(db, ConfigKey::PeriodePerubahan);
    if (periode.size() >= 3)
        periode = readConfigRaw(db, ConfigKey::PeriodePerubahan);
    w.lastInitialPeriod = initialBudgetLastPeriod(budgetYear, periode, monthPerubahan);

    // A non-empty lock value for the fund source freezes the window. All months are NotActive and
    // January to June are shown. Everything else keeps its default, so no button is enabled and
    // deletion stays None.
    if (!readConfig(db, ConfigKey::LockBkuPrefix + QString::number(w.idRefSumberDana)).isEmpty()) {
        w.frozen = true;
        w.frozenText = DeletionPendingText;
        w.buttons.states.fill(MonthState::NotActive);
        for (int p = 81; p <= 86; ++p)
            w.buttons.shown[indexOf(p)] = true;
        return w;
    }

    MonthRuleInput in;
    in.budgetYear = budgetYear;
    in.idRefSumberDana = w.idRefSumberDana;
    in.isRevisi = w.isRevisi;
    in.lastInitialPeriod = w.lastInitialPeriod;
    in.monthPerubahan3 = monthPerubahan == QLatin1String("3");
    // A SiLPA budget closes its months in the _sisa column; the column name is one of two constants.
    const QString closing = DUMAHelper::isSilpaSource(w.idRefSumberDana) ? QStringLiteral("saldo_akhir_bank_sisa")
                                                                         : QStringLiteral("saldo_akhir_bank");
    Statement st(db, QStringLiteral("select id_periode, %1 as saldo_akhir from aktivasi_bku where "
                                    "id_anggaran=:id_anggaran and id_periode>80 and soft_delete=0 order by id_periode")
                         .arg(closing));
    st.bind(":id_anggaran", idAnggaran);
    while (st.step())
        in.months.append({st.integer(0), !st.isNull(1)});
    w.buttons = decideMonthButtons(in);
    return w;
}

namespace {

std::optional<Refusal> frozenRefusal(const MonthWindowState& w)
{
    if (!w.frozen)
        return std::nullopt;
    // A frozen state with an empty frozenText still refuses, using the default pending text.
    return Refusal{MonthsWindowCaption, QString(), w.frozenText.isEmpty() ? DeletionPendingText : w.frozenText};
}

} // namespace

Refusal monthNotOffered(int idPeriode, const QString& verb)
{
    // Periods outside the year's months are named by their plain number instead of a month name.
    const QString name = isMonth(idPeriode) ? MonthName(idPeriode - 80) : QString::number(idPeriode);
    return Refusal{MonthsWindowCaption, QString(), QStringLiteral("Bulan %1 tidak dapat %2 sekarang").arg(name, verb)};
}

std::optional<Refusal> activationRefusal(const MonthWindowState& w, int idPeriode)
{
    if (auto r = frozenRefusal(w))
        return r;
    // Refused unless this month is the enabled one and is not yet open. closingRefusal below
    // applies the same test with the image reversed.
    if (w.buttons.enabledPeriod != idPeriode || w.buttons.enabledActive)
        return monthNotOffered(idPeriode, QStringLiteral("diaktifkan"));
    return std::nullopt;
}

std::optional<Refusal> closingRefusal(const MonthWindowState& w, int idPeriode)
{
    if (auto r = frozenRefusal(w))
        return r;
    if (w.buttons.enabledPeriod != idPeriode || !w.buttons.enabledActive)
        return monthNotOffered(idPeriode, QStringLiteral("ditutup"));
    return std::nullopt;
}

std::optional<Refusal> sendRefusal(const MonthWindowState& w, int idPeriode)
{
    if (auto r = frozenRefusal(w))
        return r;
    // Sending looks only at the month's state, so any closed month may be sent again, not just the
    // enabled one.
    if (w.buttons.state(idPeriode) != MonthState::Closed)
        return monthNotOffered(idPeriode, QStringLiteral("dikirim"));
    return std::nullopt;
}

std::optional<Refusal> directDeletionRefusal(const MonthWindowState& w, int idPeriode)
{
    if (auto r = frozenRefusal(w))
        return r;
    const MonthButtons& b = w.buttons;
    if (b.deletion != DeletionCommand::HapusBku)
        return Refusal{QStringLiteral("Hapus BKU"), QString(),
                       QStringLiteral("Hapus BKU langsung hanya untuk tahun anggaran sampai 2020; mulai 2021 "
                                      "ajukan Pengajuan Hapus BKU")};
    if (b.deletionUnder == 0)
        return Refusal{QStringLiteral("Hapus BKU"), QString(), QStringLiteral("Belum ada bulan aktif")};
    // The month asked for must be the one the tag carries, which is deletionUnder.
    if (b.deletionTag - 100 != idPeriode)
        return monthNotOffered(idPeriode, QStringLiteral("dihapus"));
    return std::nullopt;
}

std::optional<Refusal> deletionRequestRefusal(const MonthWindowState& w)
{
    if (auto r = frozenRefusal(w))
        return r;
    const MonthButtons& b = w.buttons;
    if (b.deletion != DeletionCommand::PengajuanHapusBku)
        return Refusal{QStringLiteral("Pengajuan Hapus BKU"), QString(),
                       QStringLiteral("Pengajuan Hapus BKU mulai tahun anggaran 2021; sampai 2020 gunakan Hapus BKU")};
    if (b.deletionUnder == 0)
        return Refusal{QStringLiteral("Info Hapus BKU"), QString(), QStringLiteral("Belum ada bulan aktif")};
    return std::nullopt;
}

QList<MonthBudget> approvedBudgets(Database& db, int budgetYear)
{
    // A budget counts as approved when both dates are set and its rejection reason is null or
    // empty. The join keeps only budgets whose school row exists in mst_sekolah.
    Statement st(db,
                 QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, s.kode, s.nama_sumber_dana, "
                                "a.is_revisi, a.jumlah, a.tanggal_pengesahan "
                                "from anggaran a join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                "join mst_sekolah m on m.sekolah_id = a.sekolah_id "
                                "where a.is_aktif=1 and a.soft_delete=0 and a.tanggal_pengajuan is not null "
                                "and a.tanggal_pengesahan is not null and ifnull(a.alasan_penolakan,'')='' "
                                "order by a.id_ref_sumber_dana, a.is_revisi desc, a.tanggal_pengesahan desc"));
    QList<MonthBudget> list;
    while (st.step()) {
        const int source = st.integer(1);
        // the first row of each fund source is its highest revision, latest approved
        if (!list.isEmpty() && list.last().idRefSumberDana == source)
            continue;
        MonthBudget b;
        b.idAnggaran = st.text(0);
        b.idRefSumberDana = source;
        b.kode = st.text(2);
        b.isRevisi = st.integer(4);
        // The display name depends on the fund source name, the revision and the year.
        b.nama = planBudgetName(st.text(3), b.isRevisi, budgetYear);
        b.jumlah = st.money(5);
        b.tanggalPengesahan = st.text(6);
        list.append(b);
    }
    return list;
}
