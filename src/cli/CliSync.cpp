// sync manual: a manual synchronisation package run against the year file without a window.
#include "cli/CliContext.h"

#include "core/AppPaths.h"
#include "core/ProgressObserver.h"
#include "sync/ManualSync.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

std::string utf8(const QString& text)
{
    return text.toStdString();
}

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
    j["refused"] = r.refusedReason.isEmpty() ? ordered_json(nullptr) : ordered_json(utf8(r.refusedReason));
    return j;
}

} // namespace

int cmdSync(CliContext& c)
{
    const QString sub = c.arg(1, "sync command (manual)");
    if (sub != QLatin1String("manual"))
        throw UsageError{QStringLiteral("unknown sync command: %1").arg(sub)};
    const QString package = QFileInfo(c.arg(2, "PACKAGE")).absoluteFilePath();
    c.openYear();
    // The program's session uses the user folder's query/ for its temporary files; so does this.
    ManualSync sync(c.dm.Con1, AppPaths::userFolder() + QStringLiteral("query/"), AppPaths::dataFolder());
    const ManualSyncResult result = sync.run(package);
    for (const ManualSyncResult::Script& s : result.scripts)
        CliContext::out()
            << QStringLiteral("script %1: %2 statements, %3 failed\n").arg(s.path).arg(s.statements).arg(s.failed);
    CliContext::out() << QString::fromStdString(resultJson(package, result).dump(2)) << '\n';
    if (!result.refusedReason.isEmpty()) {
        CliContext::err() << result.refusedReason << '\n';
        return 1;
    }
    return 0;
}
