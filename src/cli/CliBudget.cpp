// budget commands on work papers: what the work-paper window shows and does, as JSON.
#include "cli/CliContext.h"

#include "budget/ServerPreparation.h"
#include "budget/WorkPaperOps.h"
#include "budget/WorkPaperState.h"
#include "db/Statement.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// A button of the panel; one the panel does not offer says why, as the operation would refuse it.
ordered_json toJson(const PanelState& p, WorkPaperCommand command)
{
    // The button's own state is looked up first; its name, caption and visibility flags are copied
    // as they are, whether or not the command could run.
    const ButtonState& b = buttonOf(p, command);
    ordered_json j;
    j["name"] = b.name.toStdString();
    j["caption"] = b.caption.toStdString();
    j["visible"] = b.visible;
    j["enabled"] = b.enabled;
    // The refusal is asked with the panel's tag as the fund source, the same value reported as
    // id_ref_sumber_dana; the "refusal" key is written only when there is a text, so an allowed
    // button has no such key at all.
    const Refusal refused = commandRefusal(p, command, p.tag);
    if (!refused.isEmpty())
        j["refusal"] = refused.text.toStdString();
    return j;
}

} // namespace

// Opens the year file, builds the panels from the year's work-paper configuration and prints one
// JSON object per panel, as an array indented by two spaces; it has no failing path of its own and
// returns 0.
int cmdBudgetState(CliContext& c)
{
    c.openYear();
    const QList<PanelState> panels = workPaperPanels(c.dm.Con1, WorkPaperConfig::read(c.dm.Con1, c.year));
    ordered_json list = ordered_json::array();
    for (const PanelState& p : panels) {
        ordered_json j;
        j["set"] = p.key.toStdString();
        j["caption"] = p.caption.toStdString();
        j["visible"] = p.visible;
        // A panel without a current budget reports id_anggaran as JSON null, while is_revisi and
        // jumlah below are then left out rather than set to null.
        j["id_anggaran"] = p.current ? ordered_json(p.current->id.toStdString()) : ordered_json(nullptr);
        j["id_ref_sumber_dana"] = p.tag;
        j["state"] = p.stateName().toStdString();
        if (p.current) {
            j["is_revisi"] = p.current->isRevisi;
            j["jumlah"] = p.current->total.toPlainText().toStdString();
        }
        // The set keyed "11,12" gets no Create entry: its "create" key reports the Reset command
        // instead, so for that set "create" describes the reset.
        const bool afkin = p.key == QLatin1String("11,12");
        using C = WorkPaperCommand;
        j["buttons"] = ordered_json::object({{"create", toJson(p, afkin ? C::Reset : C::Create)},
                                             {"shift", toJson(p, C::Shift)},
                                             {"cancel_shift", toJson(p, C::CancelShift)},
                                             {"revision", toJson(p, C::Revise)},
                                             {"delete", toJson(p, C::Delete)}});
        list.push_back(j);
    }
    CliContext::out() << QString::fromStdString(list.dump(2)) << '\n';
    return 0;
}

// The session of the year file: its school, its (first live) user unless --user names one, the CLI's year.
WorkPaperSession fileSession(CliContext& c)
{
    // Both years are the CLI's year. When mst_sekolah has no row, schoolId and bentukPendidikan
    // keep their defaults.
    WorkPaperSession s;
    s.budgetYear = c.year;
    s.activeYear = c.year;
    Statement school(c.dm.Con1, QStringLiteral("select sekolah_id, bentuk_pendidikan_id from mst_sekolah limit 1"));
    if (school.step()) {
        s.schoolId = school.text(0);
        s.bentukPendidikan = school.integer(1);
    }
    // A --user option wins; otherwise the earliest created user with soft_delete 0 is taken, and
    // with no such user the id stays empty.
    s.userId = c.option("user");
    if (s.userId.isEmpty()) {
        Statement user(c.dm.Con1, QStringLiteral("select pengguna_id from pengguna where soft_delete=0 "
                                                 "order by create_date limit 1"));
        if (user.step())
            s.userId = user.text(0);
    }
    return s;
}

// An absent or empty option gives a default Money; text that Money::parse rejects throws
// UsageError, which runCli reports with exit code 2, and since the amounts are read as call
// arguments the operation itself never starts.
Money moneyOption(CliContext& c, const char* name)
{
    const QString text = c.option(name);
    if (text.isEmpty())
        return Money();
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        throw UsageError{QStringLiteral("--%1 is not an amount: %2").arg(QLatin1String(name), text)};
    return *m;
}

namespace {


// The anggaran rows of the source after the operation, newest level first.
void printRows(CliContext& c, int source)
{
    // Live rows come before soft-deleted ones, revisions before originals and, within each, the
    // newest created first; soft-deleted rows are printed too, and a null id_penjab becomes an
    // empty string.
    Statement st(c.dm.Con1, QStringLiteral("select id_anggaran, id_ref_sumber_dana, volume, harga_satuan, jumlah, "
                                           "sisa_anggaran, is_approve, is_revisi, is_aktif, soft_delete, updater_id, "
                                           "ifnull(id_penjab, '') from anggaran where id_ref_sumber_dana=?1 "
                                           "order by soft_delete, is_revisi desc, create_date desc"));
    st.bind(1, source);
    ordered_json rows = ordered_json::array();
    while (st.step()) {
        ordered_json r;
        r["id_anggaran"] = st.text(0).toStdString();
        r["id_ref_sumber_dana"] = st.integer(1);
        r["volume"] = st.int64(2);
        r["harga_satuan"] = st.money(3).toPlainText().toStdString();
        r["jumlah"] = st.money(4).toPlainText().toStdString();
        r["sisa_anggaran"] = st.money(5).toPlainText().toStdString();
        r["is_approve"] = st.integer(6);
        r["is_revisi"] = st.integer(7);
        r["is_aktif"] = st.integer(8);
        r["soft_delete"] = st.integer(9);
        r["updater_id"] = st.text(10).toStdString();
        r["id_penjab"] = st.text(11).toStdString();
        rows.push_back(r);
    }
    CliContext::out() << QString::fromStdString(rows.dump(2)) << '\n';
}

} // namespace

// --source is read before the year file is opened, so a missing source fails without touching it.
// Each branch leaves a WorkPaperResult: Refused prints the refusal and Nothing a message, both
// with exit 1; any other kind prints its notice, if any, and then the source's rows with exit 0.
int cmdBudgetChange(CliContext& c, const QString& sub)
{
    const int source = c.requiredIntOption("source");
    c.openYear();
    const std::unique_ptr<WorkPaperOps> ops = makeWorkPaperOps(c.dm, fileSession(c));
    WorkPaperResult result;
    if (sub == QLatin1String("create")) {
        const qint64 students = c.intOption("students", 0);
        // Sources 33, 34 and 35 take the SiLPA creation, which uses only --amount; --students and
        // --copy are ignored for them.
        if (source == 33 || source == 34 || source == 35)
            result = ops->createSilpa(source, moneyOption(c, "amount"));
        else
            result = ops->create(source, moneyOption(c, "amount"), students, c.flag("copy"), nullptr);
    } else if (sub == QLatin1String("shift")) {
        // The shift is tried only when shiftAllowed does not refuse; a refusal stays in result and
        // reaches the common Refused branch below.
        result = ops->shiftAllowed(source);
        if (result.kind != WorkPaperResult::Kind::Refused)
            result = ops->shift(source, nullptr);
    } else if (sub == QLatin1String("revise")) {
        result = ops->revise(source, c.intOption("students", 0), moneyOption(c, "amount"), moneyOption(c, "pagu"),
                             nullptr);
    } else if (sub == QLatin1String("cancel-shift")) {
        result = ops->cancelShift(source);
    } else if (sub == QLatin1String("delete")) {
        result = c.flag("revision-only") ? ops->deleteRevision(source) : ops->deleteAll(source);
    } else if (sub == QLatin1String("reset")) {
        if (c.flag("yes")) {
            // --yes skips the question and calls resetAfkin directly; a refusal comes back in its
            // result like any other.
            result = ops->resetAfkin(source);
        } else {
            // the window's question, with the rows that would go, unless the service refuses the reset anyway
            result = ops->allowed(source, WorkPaperCommand::Reset);
            if (result.kind != WorkPaperResult::Kind::Refused) {
                // Nothing is written here: the question and the rows a reset would retire are
                // printed as a refusal with exit code 1, so the caller must repeat the command
                // with --yes to reset.
                printRefusal({QStringLiteral("Konfirmasi Reset Anggaran"), QString(),
                              QStringLiteral("Reset Anggaran untuk BOS Afirmasi / Kinerja ? (--yes)\n") +
                                  ops->resetRows(source).text()});
                return 1;
            }
        }
    } else {
        // An unknown subcommand throws UsageError, which runCli turns into exit code 2.
        throw UsageError{QStringLiteral("unknown budget command: %1").arg(sub)};
    }
    if (result.kind == WorkPaperResult::Kind::Refused) {
        printRefusal({result.caption, result.title, result.text});
        return 1;
    }
    if (result.kind == WorkPaperResult::Kind::Nothing) {
        // the window would not offer it in this state
        CliContext::err() << QStringLiteral("tidak ada yang diubah: budget %1 --source %2 tidak berlaku pada "
                                            "keadaan kertas kerja ini")
                                 .arg(sub)
                                 .arg(source)
                          << '\n';
        return 1;
    }
    // The notice goes to standard error so that standard output holds only the JSON rows.
    if (!result.notice.isEmpty())
        CliContext::err() << result.notice << '\n';
    printRows(c, source);
    return 0;
}
