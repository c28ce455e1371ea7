/*
 * Upgrades the year file to the budget year that the file itself names and prints the counts of
 * the resulting UpgradeYearFile report as one compact JSON line. The command always exits 0 once
 * the upgrade returns.
 */
#include "db/AppConfig.h"
#include "cli/CliContext.h"
#include "db/YearUpgrade.h"

#include <nlohmann/json.hpp>

// upgrade: brings the year file up to date, for the budget year the file itself names.
int cmdUpgrade(CliContext& c)
{
    c.openYear();
    bool ok = false;
    // The file's budget-year text wins only when it parses as a positive integer. For example,
    // "2023" gives 2023, while an empty text, "0" or a non-number falls back to the year chosen on
    // the command line.
    const int fileYear = AppConfig(c.dm).budgetYearText().toInt(&ok);
    const int year = ok && fileYear > 0 ? fileYear : c.year;
    const UpgradeReport r = UpgradeYearFile(c.dm, year);

    nlohmann::ordered_json j;
    j["year"] = r.year;
    j["uniScript31"] = r.uniScript31;
    j["uniScript32"] = r.uniScript32;
    j["teacherLinks"] = r.teacherLinks;
    j["clearedAmounts"] = r.clearedAmounts;
    j["convertedIds"] = r.convertedIds;
    j["skippedIds"] = r.skippedIds;
    j["shortenedIds"] = r.shortenedIds;
    j["removedEmptyRows"] = r.removedEmptyRows;
    j["salurCreated"] = r.salurCreated;
    j["trackerCreated"] = r.trackerCreated;
    j["closedSilpaBudgets"] = r.closedSilpaBudgets;
    j["kenangaTaxRows"] = r.kenangaTaxRows;
    j["kenangaIncomeTaxRowsDeleted"] = r.kenangaIncomeTaxRowsDeleted;
    j["kasUmumResorted"] = r.kasUmumResorted;
    // dump() without an indent keeps the whole report on a single line of standard output.
    CliContext::out() << QString::fromStdString(j.dump()) << Qt::endl;
    return 0;
}
