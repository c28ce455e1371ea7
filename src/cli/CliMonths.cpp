// months commands: the months window's buttons and budget list on a year file, as JSON.
#include "cli/CliContext.h"

#include "budget/WorkPaperService.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "core/DUMADBUtils.h"
#include "core/ProgressObserver.h"
#include "db/Statement.h"
#include "server/PasswordReset.h"
#include "sync/MonthSync.h"

#include <nlohmann/json.hpp>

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

ordered_json stateJson(CliContext& c, const QString& budget)
{
    return stateJson(readMonthButtons(c.dm.Con1, c.year, budget), MonthBook::sentThrough(c.dm.Con1, budget));
}

// The month a command names: 1..12 or the period 81..92.
int monthOption(CliContext& c, const char* name)
{
    const int m = c.requiredIntOption(name);
    if (m >= 1 && m <= 12)
        return m + 80;
    if (m >= 81 && m <= 92)
        return m;
    throw UsageError{QStringLiteral("--%1 is a month 1 to 12").arg(QLatin1String(name))};
}

// A refusal: the window's caption and text on standard error, exit 1.
int refuse(const QString& caption, const QString& text)
{
    CliContext::err() << (caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) << text << Qt::endl;
    return 1;
}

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

struct MonthCommand
{
    CliContext& c;
    QString budget;
    int source = 0;
    WorkPaperSession session;
    MonthWindowState window;

    explicit MonthCommand(CliContext& context) : c(context)
    {
        budget = c.requiredOption("budget");
        c.openYear();
        source = c.budgetSource(budget);
        session = fileSession(c);
        window = readMonthButtons(c.dm.Con1, c.year, budget);
    }
    MonthBook book() { return MonthBook(c.dm.Con1, c.year, session.userId); }
    MonthServerContext server() { return monthServerContext(c, session); }
    int print(ordered_json extra = ordered_json::object())
    {
        ordered_json j = stateJson(c, budget);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            j[it.key()] = it.value();
        CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
        return 0;
    }
};

const QString NotOffered = QStringLiteral("Bulan %1 tidak dapat %2 sekarang");

int activate(CliContext& c)
{
    MonthCommand m(c);
    const int period = monthOption(c, "month");
    if (m.window.frozen)
        return refuse(QString(), m.window.frozenText);
    const MonthButtons& b = m.window.buttons;
    if (b.enabledPeriod != period || b.enabledActive)
        return refuse(QString(), NotOffered.arg(MonthName(period - 80), QStringLiteral("diaktifkan")));
    MonthBook book = m.book();
    ActivationPlan plan = book.planActivation(m.budget, period);
    if (plan.needsServerData) {
        MonthStepLines lines;
        const MonthServerResult fetched = MonthSync(c.dm.Con1, m.server(), lines).fetchTransfers(m.budget);
        if (!fetched.ok())
            return refuse(QString(), fetched.panel);
        plan = book.planActivation(m.budget, period);
    }
    OpeningAmounts amounts = plan.amounts;
    if (plan.needsDialog) {
        // The opening dialog: bank and cash always add up to the total.
        const bool bankGiven = !c.option("opening-bank").isEmpty();
        const bool cashGiven = !c.option("opening-cash").isEmpty();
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

int close(CliContext& c)
{
    MonthCommand m(c);
    const int period = monthOption(c, "month");
    if (m.window.frozen)
        return refuse(QString(), m.window.frozenText);
    const MonthButtons& b = m.window.buttons;
    if (b.enabledPeriod != period || !b.enabledActive)
        return refuse(QString(), NotOffered.arg(MonthName(period - 80), QStringLiteral("ditutup")));
    MonthBook book = m.book();
    const MonthMessage note = book.silpa2022Note(period);
    if (!note.isEmpty())
        CliContext::err() << note.caption << ": " << note.text << Qt::endl;
    const Money interest = moneyOption(c, "interest");
    const Money tax = moneyOption(c, "interest-tax");
    const MonthMessage refused = MonthBook::checkClosing(book.closingLimits(m.budget, period), interest, tax);
    if (!refused.isEmpty())
        return refuse(refused.caption, refused.text);
    book.close(m.budget, period, interest, tax);
    MonthStepLines lines;
    const MonthSendResult sent = MonthSync(c.dm.Con1, m.server(), lines).sendMonth(m.budget, m.source, period);
    if (sent.ok())
        return m.print({{"closed", period}, {"sent", true}, {"start_month", sent.startMonth}});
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
    if (m.window.frozen)
        return refuse(QString(), m.window.frozenText);
    if (m.window.buttons.state(period) != MonthState::Closed)
        return refuse(QString(), NotOffered.arg(MonthName(period - 80), QStringLiteral("dikirim")));
    MonthStepLines lines;
    const MonthSendResult sent = MonthSync(c.dm.Con1, m.server(), lines).sendMonth(m.budget, m.source, period);
    if (!sent.ok())
        return refuse(QString(), sent.panel);
    return m.print({{"sent", period}, {"start_month", sent.startMonth}});
}

int requestDelete(CliContext& c)
{
    MonthCommand m(c);
    if (c.year < 2021)
        throw UsageError{QStringLiteral("budget years up to 2020 delete months directly: months delete")};
    if (m.window.frozen)
        return refuse(QString(), m.window.frozenText);
    MonthDeletion deletion(c.dm.Con1, c.year, m.session.userId);
    if (!deletion.januaryActivated(m.budget))
        return refuse(QStringLiteral("Info Hapus BKU"), QStringLiteral("Belum ada bulan aktif"));
    // The dialog's boxes: checking the first month checks every later one up to the last activated month.
    DeletionMonthChoice choice(deletion.lastActivatedMonth(m.budget));
    const int from = monthOption(c, "from");
    const int to = c.option("to").isEmpty() ? choice.lastActivated() : monthOption(c, "to");
    if (to != choice.lastActivated() || !choice.isEnabled(from))
        throw UsageError{QStringLiteral("the months run from --from to the last activated month, %1")
                             .arg(MonthName(choice.lastActivated() - 80))};
    choice.toggle(from, true);
    const QString reason = c.option("reason");
    const QString error = deletionRequestError(choice.chosen(), reason);
    if (!error.isEmpty())
        return refuse(QStringLiteral("Pengajuan Hapus BKU"), error);
    MonthStepLines lines;
    const MonthServerResult r =
        MonthSync(c.dm.Con1, m.server(), lines).fileDeletionRequest(m.budget, m.source, choice.chosen(), reason);
    if (!r.ok())
        return refuse(QString(), r.panel);
    ordered_json months = ordered_json::array();
    for (int p : choice.chosen())
        months.push_back(p);
    return m.print({{"requested", months}});
}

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
    m.window = readMonthButtons(c.dm.Con1, c.year, m.budget);
    m.print({{"decisions", decisions}});
    return r.ok() ? 0 : refuse(QString(), r.panel);
}

int deleteMonths(CliContext& c)
{
    MonthCommand m(c);
    if (c.year > 2020)
        throw UsageError{QStringLiteral("from 2021 months are deleted by a request: months request-delete")};
    const MonthButtons& b = m.window.buttons;
    if (m.window.frozen)
        return refuse(QString(), m.window.frozenText);
    if (b.deletion != DeletionCommand::HapusBku || b.deletionUnder == 0)
        return refuse(QString(), QStringLiteral("Belum ada bulan aktif"));
    const int period = b.deletionTag - 100;
    if (!c.flag("yes")) {
        CliContext::err() << "Hapus BKU: Hati hati dalam hapus BKU, yakin dihapus ? (--yes)" << Qt::endl;
        return 1;
    }
    MonthStepLines lines;
    const MonthServerResult r = MonthSync(c.dm.Con1, m.server(), lines).deleteMonthsFrom(m.budget, m.source, period);
    if (r.ok())
        return m.print({{"deleted_from", period}});
    // Without a token nothing changed; the window would offer to reopen the month, which the CLI leaves to the
    // user (months state shows it as it is).
    m.print({{"deleted_from", 0}, {"reopened", r.undone ? period : 0}});
    return 1;
}

} // namespace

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
