/*
 * Handles the dev command group, whose one subcommand fills a year file with a generated school.
 * It checks the target file and the numeric options, then calls generateSyntheticSchool on the
 * data folder. Finally it prints a JSON summary of the budgets and rows made.
 */
#include "cli/CliContext.h"

#include "SyntheticSchool.h"
#include "core/AppPaths.h"
#include "core/TolipError.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

namespace {

// dev generate-school --year Y --items N --ledger-rows M [--seed S] [--force]; --year is the global option.
int generateSchool(CliContext& c)
{
    // A year file may hold a school's real books: only --force replaces it.
    const QString existing = AppPaths::yearFilePath(c.year);
    // Without --force an existing file is a UsageError, so the generator is not called; --force
    // skips this check.
    if (QFileInfo::exists(existing) && !c.flag("force"))
        throw UsageError{QStringLiteral("%1 already exists; dev generate-school --force replaces it")
                             .arg(QDir::toNativeSeparators(existing))};

    SyntheticSchoolOptions options;
    options.year = c.year;
    options.items = c.requiredIntOption("items");
    options.ledgerRows = c.requiredIntOption("ledger-rows");
    // The seed defaults to "1" and is parsed as an unsigned 64-bit number. Text that does not
    // parse is a UsageError.
    const QString seedText = c.option("seed", QStringLiteral("1"));
    bool ok = false;
    options.seed = seedText.toULongLong(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--seed must be a whole number, not \"%1\"").arg(seedText)};

    SyntheticSchoolResult result;
    try {
        result = generateSyntheticSchool(options, AppPaths::dataFolder());
    } catch (const TolipError& e) {
        // Generator failures become a UsageError, so they print their message and exit with status
        // 2 like other input errors.
        throw UsageError{e.message()};
    }

    ordered_json budgets = ordered_json::array();
    for (const SyntheticBudget& b : result.budgets) {
        budgets.push_back({{"id", b.id.toStdString()},
                           {"source", b.source},
                           {"is_revisi", b.isRevisi},
                           {"cash_book", b.hasLedger},
                           {"months", b.months},
                           {"last_month_open", b.lastMonthOpen}});
    }
    ordered_json summary;
    summary["path"] = QDir::toNativeSeparators(result.path).toStdString();
    summary["year"] = options.year;
    summary["seed"] = options.seed;
    summary["budgets"] = budgets;
    summary["ledger_rows"] = result.ledgerRows;
    summary["email"] = result.email.toStdString(); // the password is not printed
    CliContext::out() << QString::fromStdString(summary.dump(2)) << '\n';
    return 0;
}

} // namespace

int cmdDev(CliContext& c)
{
    const QString sub = c.arg(1, "dev command");
    if (sub == QLatin1String("generate-school"))
        return generateSchool(c);
    // Any other word after dev is a UsageError naming it.
    throw UsageError{QStringLiteral("unknown dev command: %1").arg(sub)};
}
