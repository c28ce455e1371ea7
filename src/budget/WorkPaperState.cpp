/*
 * Builds the state of the work-paper window's panels from one year file: a fixed list of
 * fund-source sets, the current anggaran row of each set, whether its December and revision
 * cash-book months are closed, and the configured revision period. workPaperPanels and
 * panelOfSource read the current row through currentOf, then the closed periods, and pass both to
 * panelState, which sets the caption, visibility and enabled flag of every button. commandRefusal
 * checks a command against that panel state through buttonOf and, when the button is not offered
 * or acts on another source, returns the texts that explain why.
 */
#include "budget/WorkPaperState.h"

#include "core/DUMADBUtils.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The list is built once, on the first call, and lives for the whole program. Its order is the
// order of the panels in workPaperPanels. Each key is a comma list that currentOf splices into
// SQL, each prefix is the start of the button names, and each caption starts with a space, which
// commandRefusal trims.
const QList<FundSourceSet>& fundSourceSets()
{
    using C = FundSourceSet::Create;
    static const QList<FundSourceSet> sets{
        {QStringLiteral("1"), {1}, QStringLiteral(" BOS Reguler"), QStringLiteral("btnPusat"), C::Plain},
        {QStringLiteral("3"), {3}, QStringLiteral(" BOS Daerah"), QStringLiteral("btnKab"), C::Plain},
        {QStringLiteral("5"), {5}, QStringLiteral(" Lainnya"), QStringLiteral("btnLain"), C::Plain},
        {QStringLiteral("33"), {33}, QStringLiteral(" SiLPA BOS Reguler"), QStringLiteral("btnSiLPAPusat"), C::Silpa},
        {QStringLiteral("11,12"), {11, 12}, QStringLiteral(" BOS Afirmasi / Kinerja"), QStringLiteral("btnBOSTambahan"),
         C::ResetAfkin},
        {QStringLiteral("34,35"), {34, 35}, QStringLiteral(" SiLPA BOS Afirmasi / Kinerja"),
         QStringLiteral("btnSiLPAAfkin"), C::Silpa},
    };
    return sets;
}

// Returns the first set whose sources contain the number, pointing into the static list, so the
// pointer stays valid. An unknown source such as 2 gives nullptr.
const FundSourceSet* fundSourceSetOf(int source)
{
    for (const FundSourceSet& set : fundSourceSets())
        if (set.sources.contains(source))
            return &set;
    return nullptr;
}

WorkPaperConfig WorkPaperConfig::read(Database& db, int budgetYear)
{
    WorkPaperConfig c;
    c.budgetYear = budgetYear;
    c.monthPerubahan = readConfig(db, ConfigKey::MonthPerubahan);
    // its JSON keeps its quotes; a short value is a period number, possibly quoted
    const QString period = readConfig(db, ConfigKey::PeriodePerubahan);
    // A value shorter than three characters is kept as read. A longer one is read again with
    // readConfigRaw so that revisionPeriod can parse it as JSON.
    c.periodePerubahan = period.size() < 3 ? period : readConfigRaw(db, ConfigKey::PeriodePerubahan);
    c.bosTambahan = readConfig(db, ConfigKey::BosTambahan);
    c.allowedShifts = readConfig(db, ConfigKey::CountAllowPergeseran);
    return c;
}

// Works out the period id of the revision month. Up to 2020 it is 89 when the revision month is
// "3" and 86 otherwise; in 2021 and 2022 it is always 88. From 2023 on an empty setting falls back
// to the month itself ("3" gives 88); a value of one or two characters is used as it is; a longer
// one is searched as JSON.
QString revisionPeriod(const WorkPaperConfig& config)
{
    const bool march = config.monthPerubahan == QLatin1String("3");
    const QString fallback = march ? QStringLiteral("88") : config.monthPerubahan;
    QString period;
    if (config.budgetYear <= 2020)
        period = march ? QStringLiteral("89") : QStringLiteral("86");
    else if (config.budgetYear <= 2022)
        period = QStringLiteral("88");
    else if (config.periodePerubahan.isEmpty())
        period = fallback;
    else if (config.periodePerubahan.size() < 3)
        period = config.periodePerubahan;
    else {
        // a list of {"tahun": ..., "periodeId": ...}; the entry of the budget year counts
        const QJsonArray list = QJsonDocument::fromJson(config.periodePerubahan.toUtf8()).array();
        for (const QJsonValue& entry : list) {
            const QJsonObject o = entry.toObject();
            // Both sides are compared as text, so a tahun stored as the number 2024 or as the
            // string "2024" both match budget year 2024. Invalid JSON, or no matching entry,
            // leaves period empty.
            if (o.value(QLatin1String("tahun")).toVariant().toString() == QString::number(config.budgetYear)) {
                period = o.value(QLatin1String("periodeId")).toVariant().toString();
                break;
            }
        }
    }
    // Any result of zero or one character becomes 88. For example, monthPerubahan "7" with an
    // empty setting in 2024 gives "7", which ends here as 88.
    return period.size() <= 1 ? QStringLiteral("88") : period;
}

int allowedShifts(const WorkPaperConfig& config)
{
    bool ok = false;
    // The value is trimmed first, so " 2 " gives 2. An empty or non-numeric value, and -1, both
    // mean 99.
    const int n = config.allowedShifts.trimmed().toInt(&ok);
    return !ok || n == -1 ? 99 : n;
}

// From 2023 on, every "BOS" becomes "BOSP". A caption that already held "BOSP" turns into "BOSPP"
// and is then brought back, so " SiLPA BOSP Reguler" stays as it is.
QString captionOfYear(const QString& caption, int budgetYear)
{
    if (budgetYear <= 2022)
        return caption;
    QString text = caption;
    text.replace(QLatin1String("BOS"), QLatin1String("BOSP"));
    text.replace(QLatin1String("BOSPP"), QLatin1String("BOSP"));
    return text;
}

namespace {

BudgetRecord recordOf(Statement& st)
{
    // The column positions must follow the select in currentOf. submitted and approvedDate only
    // record whether tanggal_pengajuan and tanggal_pengesahan are set.
    BudgetRecord r;
    r.id = st.text(0);
    r.source = st.integer(1);
    r.isRevisi = st.integer(2);
    r.isApprove = st.integer(3);
    r.submitted = !st.isNull(4);
    r.approvedDate = !st.isNull(5);
    r.rejection = st.text(6);
    r.volume = st.int64(7);
    r.unitPrice = st.money(8);
    r.total = st.money(9);
    r.remainder = st.money(10);
    r.idPenjab = st.text(11);
    return r;
}

// The current row of a set is the first non-deleted row of its sources: the highest is_revisi
// wins, and the newest create_date breaks ties. It is nullopt when the sources have no live row.
std::optional<BudgetRecord> currentOf(Database& db, const QString& sourceList)
{
    // sourceList comes from the fixed sets or from a number, never from outside text
    Statement st(db, QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, a.is_revisi, a.is_approve, "
                                    "a.tanggal_pengajuan, a.tanggal_pengesahan, ifnull(a.alasan_penolakan, ''), "
                                    "a.volume, a.harga_satuan, a.jumlah, a.sisa_anggaran, ifnull(a.id_penjab, '') "
                                    "from anggaran a where a.soft_delete = 0 and a.id_ref_sumber_dana in (%1) "
                                    "order by a.is_revisi desc,a.create_date desc")
                         .arg(sourceList));
    if (!st.step())
        return std::nullopt;
    return recordOf(st);
}

} // namespace

std::optional<BudgetRecord> currentBudget(Database& db, const FundSourceSet& set)
{
    return currentOf(db, set.key);
}

// Reads one source on its own, so 12 ignores rows of 11, whereas currentBudget reads the whole
// "11,12" set.
std::optional<BudgetRecord> currentBudgetOfSource(Database& db, int source)
{
    return currentOf(db, QString::number(source));
}

// A period counts as closed only when the count of non-deleted aktivasi_bku rows of that period
// and budget with the column filled is exactly 1. A period id that is not numeric binds as 0.
ClosedPeriods closedPeriodsOf(Database& db, const FundSourceSet& set, const QString& budgetId,
                              const QString& revisionPeriodId)
{
    // SiLPA sets close their months in the columns of the remainder
    const QString column = set.sources.first() >= 30 ? QStringLiteral("saldo_akhir_bank_sisa")
                                                     : QStringLiteral("saldo_akhir_bank");
    const auto closed = [&](const QString& period) {
        Statement st(db, QStringLiteral("select count(1) as open_button from aktivasi_bku where soft_delete=0 and "
                                        "id_periode=?1 and %1 is not null and id_anggaran=?2")
                             .arg(column));
        st.bind(1, period.toInt()).bind(2, budgetId);
        return st.step() && st.integer(0) == 1;
    };
    // Period 92 and the revision period are checked in this order, following the member order of
    // ClosedPeriods.
    return {closed(QStringLiteral("92")), closed(revisionPeriodId)};
}

// The checks run in priority order: an approved row reads "approved" even when it has shifts, and
// a pending shift is reported before a revision level of 100 or more.
QString PanelState::stateName() const
{
    if (!current)
        return QStringLiteral("none");
    const BudgetRecord& r = *current;
    if (r.isApprove == 1)
        return QStringLiteral("approved");
    if (r.shifts() > 0 && !r.approvedDate)
        return QStringLiteral("shift pending");
    if (r.isRevisi >= 100)
        return QStringLiteral("revision");
    if (r.submitted)
        return r.rejection.isEmpty() ? QStringLiteral("submitted") : QStringLiteral("rejected");
    return QStringLiteral("draft");
}

PanelState panelState(const FundSourceSet& set, const std::optional<BudgetRecord>& current,
                      const ClosedPeriods& closed, const WorkPaperConfig& config, int chosenSource)
{
    using C = FundSourceSet::Create;
    const bool afkin = set.create == C::ResetAfkin;
    PanelState p;
    p.key = set.key;
    p.current = current;
    p.closed = closed;
    p.budgetYear = config.budgetYear;
    p.revisionPeriod = revisionPeriod(config);
    // The Afirmasi/Kinerja set has no create button. Its create slot is the Reset button, named
    // with the prefix plus "RS", for example "btnBOSTambahanRS".
    p.create = {afkin ? set.prefix + QStringLiteral("RS") : set.prefix,
                afkin                      ? QStringLiteral("Reset")
                : set.create == C::Silpa ? QStringLiteral("Buat Kertas Kerja SiLPA")
                                         : QStringLiteral("Buat Kertas Kerja")};
    p.shift = {set.prefix + QStringLiteral("G"), QStringLiteral("Pergeseran")};
    p.cancelShift = {set.prefix + QStringLiteral("GR"), QStringLiteral("Batal Pergeseran")};
    p.revision = {set.prefix + QStringLiteral("R"), QStringLiteral("Perubahan")};
    p.remove = {set.prefix + QStringLiteral("H"), QStringLiteral("Hapus")};

    // the source the buttons act on: the current row's, else the user's choice, else the set's first
    p.tag = current ? current->source : (set.sources.contains(chosenSource) ? chosenSource : set.sources.first());
    QString caption = set.caption;
    // Any tag other than 35 gets the Afirmasi caption. With no row and no choice, the set's shared
    // caption stays.
    if (set.key == QLatin1String("34,35") && (current || chosenSource != 0))
        caption = p.tag == 35 ? QStringLiteral("SiLPA BOS Kinerja") : QStringLiteral("SiLPA BOS Afirmasi");
    p.caption = captionOfYear(caption, config.budgetYear);
    // Other sets keep visible as PanelState initialises it.
    if (afkin)
        p.visible = !config.bosTambahan.isEmpty();
    else if (set.key == QLatin1String("33"))
        p.visible = config.budgetYear < 2023;

    // With no row only the create button is set, and the function returns before any other button
    // is touched.
    if (!current) {
        p.create.visible = p.create.enabled = true;
        return p;
    }
    const BudgetRecord& r = *current;
    p.create.visible = false;
    p.cancelShift.visible = false;
    p.shift.visible = p.revision.visible = p.remove.visible = true;
    // For Afirmasi/Kinerja, Reset shows below revision level 100 and Hapus at 100 or more; the two
    // are never both visible.
    if (afkin) {
        p.remove.visible = r.isRevisi >= 100;
        p.create.visible = r.isRevisi < 100;
    }
    // On an approved row, a closed revision month before any revision switches shift off and
    // revision on. Otherwise shifting stays open until December is closed.
    if (r.isApprove == 1) {
        p.remove.enabled = true;
        if (afkin)
            p.create.enabled = true;
        if (closed.revisionPeriod && r.isRevisi < 100) {
            p.shift.enabled = false;
            p.revision.enabled = true;
        } else {
            p.shift.enabled = !closed.december;
            p.revision.enabled = false;
        }
        return p;
    }
    // Delete and revision are disabled until the shift is approved or cancelled.
    if (r.shifts() > 0 && !r.approvedDate) {
        // a shift waiting for its approval: it can be taken back while it may still be edited
        p.cancelShift.visible = true;
        p.cancelShift.enabled = r.editable();
        p.shift.visible = false;
        p.remove.enabled = p.revision.enabled = false;
        if (afkin) {
            p.remove.visible = false;
            p.create.visible = true;
            p.create.enabled = false;
        }
        return p;
    }
    // Draft, submitted, rejected and unapproved revision rows allow neither a shift nor a
    // revision.
    p.shift.enabled = p.revision.enabled = false;
    p.remove.enabled = true;
    if (afkin) {
        p.remove.enabled = r.isRevisi >= 100;
        p.create.enabled = r.isRevisi < 100;
    }
    return p;
}

// The revision period is computed once for all panels. The closed months are read only when a set
// has a current row.
QList<PanelState> workPaperPanels(Database& db, const WorkPaperConfig& config)
{
    const QString period = revisionPeriod(config);
    QList<PanelState> panels;
    for (const FundSourceSet& set : fundSourceSets()) {
        const std::optional<BudgetRecord> current = currentBudget(db, set);
        const ClosedPeriods closed = current ? closedPeriodsOf(db, set, current->id, period) : ClosedPeriods{};
        panels << panelState(set, current, closed, config);
    }
    return panels;
}

// Create and Reset both map to the create slot, because for Afirmasi/Kinerja that slot holds the
// Reset button.
const ButtonState& buttonOf(const PanelState& panel, WorkPaperCommand command)
{
    switch (command) {
    case WorkPaperCommand::Shift:
        return panel.shift;
    case WorkPaperCommand::CancelShift:
        return panel.cancelShift;
    case WorkPaperCommand::Revise:
        return panel.revision;
    case WorkPaperCommand::Delete:
        return panel.remove;
    case WorkPaperCommand::Create:
    case WorkPaperCommand::Reset:
        break;
    }
    return panel.create;
}

namespace {

const QString GateCaption = QStringLiteral("Aktivasi Kertas Kerja");

// The reason a command that the panel does not offer is refused, from the state of the current row.
QString refusalText(const PanelState& p, WorkPaperCommand command, const QString& name)
{
    using C = WorkPaperCommand;
    // The checks run from the general to the specific: a hidden panel, then the wrong kind of
    // create or reset, then a missing row, then the state of the row. The last text of each case
    // covers whatever remains; for Shift that is a closed December.
    const bool afkin = p.key == QLatin1String("11,12");
    if (!p.visible)
        return afkin
                   ? QStringLiteral("Kertas kerja %1 belum tersedia: dana tambahan belum diterima dari server")
                         .arg(name)
                   : QStringLiteral("Kertas kerja %1 tidak dipakai pada tahun anggaran %2").arg(name).arg(p.budgetYear);
    if (command == C::Create && afkin)
        return QStringLiteral("Kertas kerja %1 dibuat oleh sinkronisasi data dari server").arg(name);
    if (command == C::Reset && !afkin)
        return QStringLiteral("Reset hanya untuk kertas kerja %1")
            .arg(captionOfYear(QStringLiteral("BOS Afirmasi / "
                                              "Kinerja"),
                               p.budgetYear));
    if (!p.current)
        return QStringLiteral("Kertas kerja %1 belum dibuat").arg(name);
    const BudgetRecord& r = *p.current;
    const QString state = p.stateName();
    const bool pending = state == QLatin1String("shift pending");
    // The period id minus 80 gives the month number, so period 88 passes 8.
    const QString month = MonthName(p.revisionPeriod.toInt() - 80);
    switch (command) {
    case C::Create:
        return QStringLiteral("Kertas kerja %1 sudah ada").arg(name);
    case C::Shift:
        if (pending)
            return QStringLiteral("Pergeseran sebelumnya belum disahkan");
        if (r.isApprove != 1)
            return QStringLiteral("Pergeseran hanya dapat dibuat dari kertas kerja yang sudah disahkan");
        if (p.closed.revisionPeriod && r.isRevisi < 100)
            return QStringLiteral("Bulan %1 sudah ditutup: buat Perubahan, bukan Pergeseran").arg(month);
        return QStringLiteral("Bulan Desember sudah ditutup: pergeseran tidak dapat dibuat lagi");
    case C::CancelShift:
        if (pending)
            return QStringLiteral("Pergeseran sudah diajukan ke server dan belum ditolak: tidak dapat dibatalkan");
        return QStringLiteral("Tidak ada pergeseran yang menunggu pengesahan");
    case C::Revise:
        if (pending)
            return QStringLiteral("Pergeseran sebelumnya belum disahkan");
        if (r.isRevisi >= 100)
            return QStringLiteral("Perubahan anggaran sudah dibuat");
        if (r.isApprove != 1)
            return QStringLiteral("Perubahan hanya dapat dibuat dari kertas kerja yang sudah disahkan");
        return QStringLiteral("Perubahan dapat dibuat setelah bulan %1 ditutup").arg(month);
    case C::Delete:
        if (pending)
            return QStringLiteral("Pergeseran belum disahkan: batalkan pergeseran terlebih dahulu");
        return QStringLiteral("Kertas kerja %1 tidak dihapus: gunakan Reset").arg(name);
    case C::Reset:
        if (pending)
            return QStringLiteral("Pergeseran belum disahkan: batalkan pergeseran terlebih dahulu");
        return QStringLiteral("Kertas kerja %1 sudah berupa perubahan: gunakan Hapus").arg(name);
    }
    return QString();
}

} // namespace

// An empty Refusal means the command may run. Otherwise the caption, title and text are meant to
// be shown as they are.
Refusal commandRefusal(const PanelState& panel, WorkPaperCommand command, int source)
{
    const ButtonState& button = buttonOf(panel, command);
    // A Create on Afirmasi/Kinerja gets the title "Buat Kertas Kerja", because the caption of its
    // button is "Reset".
    const QString title = command == WorkPaperCommand::Reset ? QStringLiteral("Reset")
                          : command == WorkPaperCommand::Create && panel.key == QLatin1String("11,12")
                              ? QStringLiteral("Buat Kertas Kerja")
                              : button.caption;
    const QString name = panel.caption.trimmed();
    const bool afkin = panel.key == QLatin1String("11,12");
    // Create and Reset share one button, so each is offered only on its own kind of set.
    const bool rightButton = command == WorkPaperCommand::Create  ? !afkin
                             : command == WorkPaperCommand::Reset ? afkin
                                                                  : true;
    const bool offered = panel.visible && button.visible && button.enabled && rightButton;
    if (!offered)
        return {GateCaption, title, refusalText(panel, command, name)};
    // the buttons of a set of two act on the source of its row (cancelling a shift finds that row by itself)
    if (source != panel.tag && command != WorkPaperCommand::CancelShift)
        return {GateCaption, title,
                QStringLiteral("Kertas kerja %1 bersumber dana %2, bukan %3")
                    .arg(name, captionOfYear(FundSourceName(panel.tag), panel.budgetYear),
                         captionOfYear(FundSourceName(source), panel.budgetYear))};
    return {};
}

// A source outside every set gives nullopt. The chosen source is passed only when there is no row,
// so an existing row's own source always sets the tag.
std::optional<PanelState> panelOfSource(Database& db, const WorkPaperConfig& config, int source)
{
    const FundSourceSet* set = fundSourceSetOf(source);
    if (!set)
        return std::nullopt;
    const std::optional<BudgetRecord> current = currentBudget(db, *set);
    const ClosedPeriods closed =
        current ? closedPeriodsOf(db, *set, current->id, revisionPeriod(config)) : ClosedPeriods{};
    return panelState(*set, current, closed, config, current ? 0 : source);
}
