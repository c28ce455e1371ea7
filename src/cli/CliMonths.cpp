// months commands: the months window's buttons and budget list on a year file, as JSON.
#include "cli/CliContext.h"

#include "budget/WorkPaperService.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "core/DUMADBUtils.h"
#include "core/ProgressObserver.h"
#include "core/Refusal.h"
#include "db/Statement.h"
#include "server/PasswordReset.h"
#include "sync/MonthSync.h"

#include <nlohmann/json.hpp>

// Gathers what the month exchange needs. userName stays unset when no pengguna row matches the
// session's user id.
MonthServerContext monthServerContext(CliContext& c, const WorkPaperSession& session)
{
    MonthServerContext m;
    m.server = serverSettings(c);
    m.account = configuredSchoolAccount(c.dm, QString::number(c.year));
    Statement user(c.dm.Con1, QStringLiteral("select email from pengguna where pengguna_id=?1"));
    user.bind(1, session.userId);
    if (user.step())
        m.userName = user.text(0);
    m.penggunaId = session.userId;
    m.sekolahId = session.schoolId;
    m.budgetYear = c.year;
    return m;
}

namespace {

using nlohmann::ordered_json;

// NotActive and any value not listed in the switch both give "not active".
const char* stateText(MonthState s)
{
    switch (s) {
    case MonthState::Open:
        return "open";
    case MonthState::Closed:
        return "closed";
    case MonthState::NotActive:
        break;
    }
    return "not active";
}

// Reports each period from FirstPeriod to LastPeriod. A closed month at or before sentThrough
// shows as "sent": with sentThrough 83, a closed 82 is "sent" and a closed 84 is "closed". Only
// enabledPeriod is enabled, and its image is "active" only when enabledActive is also set.
ordered_json stateJson(const MonthWindowState& w, int sentThrough)
{
    const MonthButtons& b = w.buttons;
    ordered_json j;
    j["id_anggaran"] = w.idAnggaran.toStdString();
    j["id_ref_sumber_dana"] = w.idRefSumberDana;
    j["is_revisi"] = w.isRevisi;
    j["frozen"] = w.frozen;
    j["message"] = w.frozenText.toStdString();
    j["limit"] = b.limit;
    ordered_json months = ordered_json::array();
    for (int p = MonthButtons::FirstPeriod; p <= MonthButtons::LastPeriod; ++p) {
        ordered_json m;
        m["id_periode"] = p;
        m["name"] = MonthName(p).toStdString();
        m["state"] = b.state(p) == MonthState::Closed && p <= sentThrough ? "sent" : stateText(b.state(p));
        m["shown"] = b.isShown(p);
        m["enabled"] = b.enabledPeriod == p;
        m["image"] = b.enabledPeriod == p && b.enabledActive ? "active" : "inactive";
        months.push_back(m);
    }
    j["months"] = months;
    ordered_json commands = ordered_json::array();
    // Only "Hapus BKU" carries the month tag and the under value. The request variant is listed by
    // its name alone.
    if (b.deletion == DeletionCommand::HapusBku) {
        ordered_json d;
        d["command"] = "Hapus BKU";
        d["under"] = b.deletionUnder;
        d["tag"] = b.deletionTag;
        commands.push_back(d);
    } else if (b.deletion == DeletionCommand::PengajuanHapusBku) {
        ordered_json d;
        d["command"] = "Pengajuan Hapus BKU";
        commands.push_back(d);
    }
    if (b.transferEnabled)
        commands.push_back(ordered_json{{"command", "Penerimaan Transfer"}});
    if (b.sptmhEnabled)
        commands.push_back(ordered_json{{"command", "Cetak SPTMH"}});
    j["commands"] = commands;
    return j;
}

// Reads the window's buttons and how far the budget's months were sent, then builds the state JSON
// from both.
ordered_json stateJson(CliContext& c, const QString& budget)
{
    return stateJson(readMonthButtons(c.dm.Con1, c.year, budget), MonthBook::sentThrough(c.dm.Con1, budget));
}

// The month a command names: 1..12 or the period 81..92.
int monthOption(CliContext& c, const char* name)
{
    // Accepts a calendar month or a period id. For example, 3 and 83 both give 83, while 13 or 93
    // is refused.
    const int m = c.requiredIntOption(name);
    if (m >= 1 && m <= 12)
        return m + 80;
    if (m >= 81 && m <= 92)
        return m;
    throw UsageError{QStringLiteral("--%1 is a month 1 to 12").arg(QLatin1String(name))};
}

// A refusal that is no rule of the months window (a failed exchange): its text on standard error, exit 1.
int failed(const QString& text)
{
    CliContext::err() << text << Qt::endl;
    return 1;
}

// Forwards exchange progress to standard error. An empty status is skipped, and Qt::endl flushes
// each line as it happens.
class MonthStepLines : public ProgressObserver
{
public:
    void status(const QString& text) override
    {
        if (!text.isEmpty())
            CliContext::err() << text << Qt::endl;
    }
    void step(const QString& text) override { CliContext::err() << text << Qt::endl; }
};

// The months commands call the cash book's operations, which read the months window's rule inside their write
// transaction and refuse (RefusedError) what the window does not offer; runCli prints the refusal, exit 1.
struct MonthCommand
{
    // Built first by each command, so the year file is open, the budget's source read and the
    // session loaded before any later option is checked.
    CliContext& c;
    QString budget;
    int source = 0;
    WorkPaperSession session;

    explicit MonthCommand(CliContext& context) : c(context)
    {
        budget = c.requiredOption("budget");
        c.openYear();
        source = c.budgetSource(budget);
        session = fileSession(c);
    }
    MonthBook book() { return MonthBook(c.dm.Con1, c.year, session.userId); }
    MonthDeletion deletion() { return MonthDeletion(c.dm.Con1, c.year, session.userId); }
    MonthServerContext server() { return monthServerContext(c, session); }
    // Merges extra keys into the budget's fresh state; a key with the same name replaces the
    // state's value. Always returns 0.
    int print(ordered_json extra = ordered_json::object())
    {
        ordered_json j = stateJson(c, budget);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            j[it.key()] = it.value();
        CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
        return 0;
    }
};

int activate(CliContext& c)
{
    MonthCommand m(c);
    const int period = monthOption(c, "month");
    MonthBook book = m.book();
    // Refuses a month the window does not offer for activation, before the server is asked for anything.
    ActivationPlan plan = book.planActivation(m.budget, period);
    // Activation needs transfer data from the server: fetch it, then plan again so the plan
    // reflects the fetched rows. A failed fetch exits 1 with its panel text.
    if (plan.needsServerData) {
        MonthStepLines lines;
        const MonthServerResult fetched = MonthSync(c.dm.Con1, m.server(), lines).fetchTransfers(m.budget);
        if (!fetched.ok())
            return failed(fetched.panel);
        plan = book.planActivation(m.budget, period);
    }
    OpeningAmounts amounts = plan.amounts;
    if (plan.needsDialog) {
        // The opening dialog: bank and cash always add up to the total.
        const bool bankGiven = !c.option("opening-bank").isEmpty();
        const bool cashGiven = !c.option("opening-cash").isEmpty();
        // The missing side is the total minus the given side. With a total of 1000, --opening-cash
        // 300 gives bank 700 and cash 300. Both given must add up to the total exactly, and
        // neither may be negative.
        Money bank = bankGiven ? moneyOption(c, "opening-bank") : plan.dialogTotal - moneyOption(c, "opening-cash");
        Money cash = cashGiven ? moneyOption(c, "opening-cash") : plan.dialogTotal - bank;
        if (bank < Money() || cash < Money() || bank + cash != plan.dialogTotal)
            throw UsageError{QStringLiteral("--opening-bank and --opening-cash add up to the SiLPA total %1")
                                 .arg(plan.dialogTotal.toPlainText())};
        amounts = MonthBook::dialogAmounts(bank, cash);
    } else if (!c.option("opening-bank").isEmpty() || !c.option("opening-cash").isEmpty()) {
        throw UsageError{QStringLiteral("only the first month of a SiLPA budget (or of BOS from 2023) takes opening "
                                        "amounts")};
    }
    book.activate(m.budget, period, amounts);
    return m.print({{"activated", period}});
}

// Closes the month, then sends it. When sending fails, --keep-unsent keeps the month closed.
// Otherwise the closing is undone, any undo failures are printed, and the command exits 1 even
// after a successful undo.
int close(CliContext& c)
{
    MonthCommand m(c);
    const int period = monthOption(c, "month");
    // Both amounts are parsed before any check, so a bad --interest fails before the book is
    // touched.
    const Money interest = moneyOption(c, "interest");
    const Money tax = moneyOption(c, "interest-tax");
    MonthBook book = m.book();
    // The closing dialog's limits: refuses a month that is not the budget's open month.
    book.closingLimits(m.budget, period);
    const MonthMessage note = book.silpa2022Note(period);
    if (!note.isEmpty())
        CliContext::err() << note.caption << ": " << note.text << Qt::endl;
    // Reads the rule and the limits again inside its transaction, and refuses what the dialog refuses.
    book.close(m.budget, period, interest, tax);
    MonthStepLines lines;
    const MonthSendResult sent = MonthSync(c.dm.Con1, m.server(), lines).sendMonth(m.budget, m.source, period);
    if (sent.ok())
        return m.print({{"closed", period}, {"sent", true}, {"start_month", sent.startMonth}});
    // The continuation question is printed on every failed send, whichever way the flag then
    // decides.
    CliContext::err() << ContinuationQuestion << Qt::endl;
    if (c.flag("keep-unsent"))
        return m.print({{"closed", period}, {"sent", false}});
    const QStringList failures = book.undoClosing(m.budget, period);
    for (const QString& f : failures)
        CliContext::err() << f << Qt::endl;
    m.print({{"closed", 0}, {"sent", false}, {"reopened", period}});
    return 1;
}

int send(CliContext& c)
{
    MonthCommand m(c);
    const int period = monthOption(c, "month");
    MonthStepLines lines;
    // Refuses a month that is not closed, or a frozen fund source, before the server is asked.
    const MonthSendResult sent = MonthSync(c.dm.Con1, m.server(), lines).sendMonth(m.budget, m.source, period);
    if (!sent.ok())
        return failed(sent.panel);
    return m.print({{"sent", period}, {"start_month", sent.startMonth}});
}

int requestDelete(CliContext& c)
{
    MonthCommand m(c);
    // Before 2021, months are deleted directly, so the request path is refused with a pointer to
    // "months delete".
    if (c.year < 2021)
        throw UsageError{QStringLiteral("budget years up to 2020 delete months directly: months delete")};
    // The dialog's boxes: from --from up to --to, by default the last activated month; the operation refuses
    // what the window and its dialog would not send.
    const int from = monthOption(c, "from");
    const int to = c.option("to").isEmpty() ? m.deletion().lastActivatedMonth(m.budget) : monthOption(c, "to");
    QList<int> months;
    // The months from --from through --to inclusive are requested, so 3 to 5 gives periods 83, 84
    // and 85.
    for (int p = from; p <= to; ++p)
        months << p;
    const QString reason = c.option("reason");
    MonthStepLines lines;
    const MonthServerResult r =
        MonthSync(c.dm.Con1, m.server(), lines).fileDeletionRequest(m.budget, m.source, months, reason);
    if (!r.ok())
        return failed(r.panel);
    ordered_json requested = ordered_json::array();
    for (int p : months)
        requested.push_back(p);
    return m.print({{"requested", requested}});
}

// Pending and any value not listed in the switch both give "pending".
const char* decisionText(DeletionStatus::Decision d)
{
    switch (d) {
    case DeletionStatus::Decision::Approved:
        return "approved";
    case DeletionStatus::Decision::NoDeletion:
        return "no deletion";
    case DeletionStatus::Decision::Rejected:
        return "rejected";
    case DeletionStatus::Decision::Pending:
        break;
    }
    return "pending";
}

int checkDelete(CliContext& c)
{
    MonthCommand m(c);
    MonthStepLines lines;
    const DeletionStatusResult r = MonthSync(c.dm.Con1, m.server(), lines).checkDeletionRequests();
    ordered_json decisions = ordered_json::array();
    for (const DeletionStatus& s : r.requests) {
        ordered_json d;
        d["id_ref_sumber_dana"] = s.source;
        d["id_anggaran"] = s.idAnggaran.toStdString();
        d["from"] = s.minPeriode;
        d["to"] = s.maxPeriode;
        d["decision"] = decisionText(s.decision);
        d["message"] = s.message.toStdString();
        decisions.push_back(d);
    }
    // The decisions read are printed even when the exchange fails. The exit code then comes from
    // failed, which prints the panel text.
    m.print({{"decisions", decisions}});
    return r.ok() ? 0 : failed(r.panel);
}

int deleteMonths(CliContext& c)
{
    MonthCommand m(c);
    // From 2021 on, deletion goes through a request, so this direct path is refused.
    if (c.year > 2020)
        throw UsageError{QStringLiteral("from 2021 months are deleted by a request: months request-delete")};
    // The month "Hapus BKU" carries in the window (its tag); the operation refuses when the window shows none.
    const int period = readMonthButtons(c.dm.Con1, c.year, m.budget).buttons.deletionTag - 100;
    if (const std::optional<Refusal> r = m.deletion().directDeletionRefusal(m.budget, period))
        throw RefusedError(*r);
    if (!c.flag("yes")) {
        CliContext::err() << "Hapus BKU: Hati hati dalam hapus BKU, yakin dihapus ? (--yes)" << Qt::endl;
        return 1;
    }
    MonthStepLines lines;
    const MonthServerResult r = MonthSync(c.dm.Con1, m.server(), lines).deleteMonthsFrom(m.budget, m.source, period);
    // Success reports the first deleted period. On failure, "reopened" names the period only when
    // the exchange undid its change, and the command exits 1.
    if (r.ok())
        return m.print({{"deleted_from", period}});
    // Without a token nothing changed; the window would offer to reopen the month, which the CLI leaves to the
    // user (months state shows it as it is).
    m.print({{"deleted_from", 0}, {"reopened", r.undone ? period : 0}});
    return 1;
}

} // namespace

// "state" checks the budget through budgetSource before printing. "budgets" lists the year's
// approved budgets and needs no --budget. Any other word throws UsageError.
int cmdMonths(CliContext& c)
{
    const QString sub = c.arg(1, "months command (state, budgets)");
    if (sub == QLatin1String("state")) {
        const QString budget = c.requiredOption("budget");
        c.openYear();
        c.budgetSource(budget);
        CliContext::out() << QString::fromStdString(stateJson(c, budget).dump(2)) << '\n';
        return 0;
    }
    if (sub == QLatin1String("activate"))
        return activate(c);
    if (sub == QLatin1String("close"))
        return close(c);
    if (sub == QLatin1String("send"))
        return send(c);
    if (sub == QLatin1String("request-delete"))
        return requestDelete(c);
    if (sub == QLatin1String("check-delete"))
        return checkDelete(c);
    if (sub == QLatin1String("delete"))
        return deleteMonths(c);
    if (sub == QLatin1String("budgets")) {
        c.openYear();
        ordered_json list = ordered_json::array();
        for (const MonthBudget& b : approvedBudgets(c.dm.Con1, c.year)) {
            ordered_json j;
            j["id_anggaran"] = b.idAnggaran.toStdString();
            j["id_ref_sumber_dana"] = b.idRefSumberDana;
            j["kode"] = b.kode.toStdString();
            j["nama"] = b.nama.toStdString();
            j["is_revisi"] = b.isRevisi;
            j["jumlah"] = b.jumlah.toPlainText().toStdString();
            j["tanggal_pengesahan"] = b.tanggalPengesahan.toStdString();
            list.push_back(j);
        }
        CliContext::out() << QString::fromStdString(list.dump(2)) << '\n';
        return 0;
    }
    throw UsageError{QStringLiteral("unknown months command: %1").arg(sub)};
}
