// sync manual: a manual synchronisation package run against the year file without a window.
#include "cli/CliContext.h"

#include "budget/WorkPaperService.h"
#include "core/AppPaths.h"
#include "core/ProgressObserver.h"
#include "db/Statement.h"
#include "server/PasswordReset.h"
#include "server/ServerConnectionCheck.h"
#include "server/ServerSettings.h"
#include "sync/ApprovalStatus.h"
#include "sync/FullSync.h"
#include "sync/ManualSync.h"
#include "sync/Submission.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// Every text put into the JSON passes through here, because nlohmann::json keeps its strings as
// UTF-8 std::string values and QString::toStdString produces UTF-8.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Builds the machine-readable report printed after the per-script lines. Paths use native
// separators. The backup and refused fields become JSON null rather than an empty string when
// there is nothing, so a reader can test for their presence.
ordered_json resultJson(const QString& package, const ManualSyncResult& r)
{
    ordered_json j;
    j["package"] = utf8(QDir::toNativeSeparators(package));
    ordered_json scripts = ordered_json::array();
    for (const ManualSyncResult::Script& s : r.scripts)
        scripts.push_back({{"path", utf8(s.path)}, {"statements", s.statements}, {"failed", s.failed}});
    j["scripts"] = scripts;
    j["scriptsRun"] = r.scriptsRun();
    j["statementsRun"] = r.statementsRun;
    j["statementsFailed"] = r.statementsFailed;
    j["log"] = utf8(QDir::toNativeSeparators(r.logPath));
    j["backup"] =
        r.backupPath.isEmpty() ? ordered_json(nullptr) : ordered_json(utf8(QDir::toNativeSeparators(r.backupPath)));
    j["refused"] = r.refusedReason.isEmpty() ? ordered_json(nullptr) : ordered_json(utf8(r.refusedReason));
    return j;
}

// sync status: the status and step texts on standard error, as the window's status bar and step label show them.
class StatusLines : public ProgressObserver
{
public:
    void status(const QString& text) override
    {
        // Empty status texts are dropped, so a cleared status prints no blank line. Step texts are
        // always printed.
        if (!text.isEmpty())
            CliContext::err() << text << Qt::endl;
    }
    void step(const QString& text) override { CliContext::err() << text << Qt::endl; }
};

const char* outcomeText(ApprovalCheckResult::Outcome o)
{
    switch (o) {
    case ApprovalCheckResult::Outcome::Decided:
        return "decided";
    case ApprovalCheckResult::Outcome::NothingOnServer:
        return "nothing on the server";
    case ApprovalCheckResult::Outcome::NothingDecided:
        return "nothing decided";
    case ApprovalCheckResult::Outcome::Failed:
        // Failed breaks to the shared return below, so any value outside the three named outcomes
        // also reads "failed".
        break;
    }
    return "failed";
}

// The windows of these operations let the user start only once their probe found the server; so do the
// commands: a server that is down or in maintenance is named, and nothing is asked of it.
bool serverAnswers(CliContext& c)
{
    std::atomic_bool isCheckCon{false};
    // serverSettings also installs the per-request probe check on HttpClient, so the requests made
    // later by the operation are guarded as well.
    const ServerConnectionCheck::Result probe = ServerConnectionCheck(isCheckCon).check(serverSettings(c));
    if (probe.connected)
        return true;
    // The probe text names why the server is refused, such as maintenance or no connection.
    CliContext::err() << probe.text << '\n';
    return false;
}

// sync status: the approval status check without its window.
int syncStatus(CliContext& c)
{
    c.openYear();
    if (!serverAnswers(c))
        return 1;
    StatusLines lines;
    MonthServerContext context = monthServerContext(c, fileSession(c));
    context.tokenRetryDelayMs = 500;
    const ApprovalCheckResult r = ApprovalStatusCheck(c.dm.Con1, context, lines).run();
    ordered_json j;
    j["outcome"] = outcomeText(r.outcome);
    j["notice"] = utf8(r.notice);
    ordered_json decisions = ordered_json::array();
    for (const ApprovalDecision& d : r.decisions)
        decisions.push_back({{"id_anggaran", utf8(d.idAnggaran)},
                             {"sumber_dana", d.source},
                             {"is_revisi", d.revisi},
                             {"approved", d.approved},
                             {"alasan_penolakan", utf8(d.reason)}});
    j["decisions"] = decisions;
    j["carriedOver"] = r.carriedOver;
    // The JSON is printed whatever the outcome, and a failure then adds its status on standard
    // error and exit code 1.
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
    if (!r.ok()) {
        CliContext::err() << r.status << '\n';
        return 1;
    }
    return 0;
}

// A line per step with the step's progress; status texts go to standard error.
class SyncStepLines : public ProgressObserver
{
public:
    // Unlike StatusLines, every status text is written here, including empty ones.
    void status(const QString& text) override { CliContext::err() << text << Qt::endl; }
    void step(const QString& text) override
    {
        // The previous step's last progress is printed before the new step is announced, so each
        // count appears under its own step.
        flushProgress();
        m_step = text;
        CliContext::out() << text << Qt::endl;
    }
    // Progress is only recorded, so a step prints one count line with its last values instead of a
    // line per update.
    void progress(qint64 done, qint64 total) override
    {
        m_done = done;
        m_total = total;
    }
    void flushProgress()
    {
        // For example, progress(40, 120) followed by a new step prints "  40/120". Resetting the
        // total keeps a second flush for the same step from printing it again, and a step that
        // reported no progress prints nothing.
        if (m_total > 0)
            CliContext::out() << QStringLiteral("  %1/%2").arg(m_done).arg(m_total) << Qt::endl;
        m_total = 0;
    }

private:
    QString m_step;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

int syncFull(CliContext& c)
{
    c.openYear();
    if (!serverAnswers(c))
        return 1;
    const WorkPaperSession session = fileSession(c);
    FullSyncContext f;
    f.server = serverSettings(c);
    f.account = configuredSchoolAccount(c.dm, QString::number(c.year));
    f.sekolahId = session.schoolId;
    f.penggunaId = session.userId;
    f.budgetYear = c.year;
    // A session without an active year (zero or less) uses the budget year of the command instead.
    f.activeYear = session.activeYear > 0 ? session.activeYear : c.year;
    f.dataFolder = AppPaths::dataFolder();
    if (!f.dataFolder.endsWith(QLatin1Char('/')))
        f.dataFolder += QLatin1Char('/');
    {
        // Both lookups fill their field only when a row is found; otherwise userName and npsn keep
        // their defaults. The enclosing block destroys both statements before FullSync runs.
        Statement user(c.dm.Con1, QStringLiteral("select email from pengguna where pengguna_id=?1"));
        user.bind(1, session.userId);
        if (user.step())
            f.userName = user.text(0);
        Statement school(c.dm.Con1, QStringLiteral("select npsn from mst_sekolah where sekolah_id=?1"));
        school.bind(1, session.schoolId);
        if (school.step())
            f.npsn = school.text(0);
    }
    SyncStepLines lines;
    const FullSyncResult r = FullSync(c.dm, f, lines).run();
    // The last step has no following step to flush its progress, so it is flushed here.
    lines.flushProgress();
    // Step timings are printed for failed and cancelled runs as well as successful ones.
    for (const FullSyncStepTime& s : r.steps)
        CliContext::out() << QStringLiteral("step %1: %2 ms").arg(s.name).arg(s.ms) << '\n';
    if (r.ok()) {
        CliContext::out() << "Sync Data Berhasil" << '\n';
        return 0;
    }
    // A cancelled run prints only "cancelled". Other failures print the status and then the panel
    // text on one line, with its <br/> breaks replaced by spaces on a copy, since r is const.
    if (r.outcome == FullSyncResult::Outcome::Cancelled)
        CliContext::err() << "cancelled" << '\n';
    else
        CliContext::err() << r.status << '\n'
                          << QString(r.panel).replace(QStringLiteral("<br/>"), QStringLiteral(" ")) << '\n';
    return 1;
}

// sync submit: the submission of one budget for approval without its window. The command itself stands for the
// user's agreement to the declaration, and a missing NIP of the persons in charge is accepted, as "OK" does.
int syncSubmit(CliContext& c)
{
    const QString budget = c.option("budget");
    // The budget ID is required before the year file is opened or the server is probed.
    if (budget.isEmpty())
        throw UsageError{QStringLiteral("sync submit needs --budget ID")};
    c.openYear();
    if (!serverAnswers(c))
        return 1;
    const WorkPaperSession session = fileSession(c);
    StatusLines lines;
    MonthServerContext context = monthServerContext(c, fileSession(c));
    context.tokenRetryDelayMs = 500;
    Submission submission(c.dm, context, lines, session.activeYear > 0 ? session.activeYear : c.year);
    bool offered = false;
    // Only an ID among the budgets that Submission::budgets lists for this year may go on. Any
    // other ID stops here, before references are refreshed or anything is uploaded.
    for (const SubmissionBudget& b : Submission::budgets(c.dm.Con1, c.year))
        offered = offered || b.idAnggaran == budget;
    if (!offered) {
        CliContext::err() << QStringLiteral("budget %1 cannot be submitted (not the newest active unsubmitted "
                                            "revision of its fund source)")
                                 .arg(budget)
                          << '\n';
        return 1;
    }
    // A failed reference refresh does not stop the submission; its result only appears as
    // referencesRefreshed in the JSON.
    const SubmissionRefreshResult refresh = submission.refreshReferences();
    // The callback answers true to every message the check raises, so only a failed check refuses
    // the budget.
    const SubmissionCheckResult checked = submission.check(budget, [](const SubmissionMessage&) { return true; });
    ordered_json j;
    j["id_anggaran"] = utf8(budget);
    j["referencesRefreshed"] = refresh.ok;
    if (!checked.passed) {
        j["outcome"] = "refused";
        j["caption"] = utf8(checked.message.caption);
        j["title"] = utf8(checked.message.title);
        j["message"] = utf8(checked.message.text);
        CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
        CliContext::err() << checked.message.title << ": " << checked.message.text << '\n';
        return 1;
    }
    const SubmissionResult r = submission.upload(budget);
    // The array is indexed by the outcome's enum value, so its order must match the order of
    // SubmissionResult's outcomes.
    const char* outcomes[] = {"done", "failed", "error", "cancelled"};
    j["outcome"] = outcomes[static_cast<int>(r.outcome)];
    j["pages"] = r.pagesPosted;
    j["notice"] = utf8(r.notice);
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
    if (!r.ok()) {
        CliContext::err() << r.status << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int cmdSync(CliContext& c)
{
    const QString sub = c.arg(1, "sync command (manual, full, status, submit)");
    // Submit, status and full are dispatched first; manual is the only other command accepted, and
    // the rest of this function runs it.
    if (sub == QLatin1String("submit"))
        return syncSubmit(c);
    if (sub == QLatin1String("status"))
        return syncStatus(c);
    if (sub == QLatin1String("full"))
        return syncFull(c);
    if (sub != QLatin1String("manual"))
        throw UsageError{QStringLiteral("unknown sync command: %1").arg(sub)};
    // The package path is made absolute against the current folder before the year file is opened.
    const QString package = QFileInfo(c.arg(2, "PACKAGE")).absoluteFilePath();
    c.openYear();
    ManualSync sync(c.dm.Con1, AppPaths::dataFolder());
    const ManualSyncResult result = sync.run(package);
    for (const ManualSyncResult::Script& s : result.scripts)
        CliContext::out()
            << QStringLiteral("script %1: %2 statements, %3 failed\n").arg(s.path).arg(s.statements).arg(s.failed);
    CliContext::out() << QString::fromStdString(resultJson(package, result).dump(2)) << '\n';
    // Only a refused package gives exit code 1. Failed statements are reported in the lines and
    // JSON but still exit 0.
    if (!result.refusedReason.isEmpty()) {
        CliContext::err() << result.refusedReason << '\n';
        return 1;
    }
    return 0;
}
