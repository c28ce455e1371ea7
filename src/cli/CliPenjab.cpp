// penjab list|save: the periods of persons in charge, through the service the window uses.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "budget/PersonsInCharge.h"
#include "core/AppPaths.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Statement.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Builds the session the service reads from the year file's configuration. A budget year of 0 or
// below falls back to the command's year; for example, a stored 0 with a command year of 2024
// gives 2024. The active year is always the command's year.
PenjabSession sessionOf(CliContext& c)
{
    AppConfig config(c.dm);
    PenjabSession s;
    s.schoolId = config.schoolId();
    s.budgetYear = config.budgetYear() > 0 ? config.budgetYear() : c.year;
    s.activeYear = c.year;
    s.dataFolder = AppPaths::dataFolder();
    return s;
}

std::string str(const QString& s)
{
    return s.toStdString();
}

// Reads an optional text field. An absent key and an explicit null both give an empty QString. Any
// other non-string value stops the command with a UsageError naming the key.
QString text(const json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw UsageError{QStringLiteral("\"%1\" must be text").arg(QLatin1String(key))};
    return QString::fromStdString(it->get<std::string>());
}

// Reads an optional month field. An absent or null key gives the caller's fallback, which is not
// range-checked and may be 0. A present value must be an integer from 1 to 12, so 13, 0 or "3" all
// raise a UsageError.
int month(const json& j, const char* key, int fallback)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return fallback;
    if (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > 12)
        throw UsageError{QStringLiteral("\"%1\" must be a month from 1 to 12").arg(QLatin1String(key))};
    return it->get<int>();
}

// The periods as the window would save them: kept periods first, in month order, then the removed ones.
PenjabState stateFromJson(const json& doc)
{
    // Accepts either a bare array of periods or an object holding that array under "periods"; any
    // other document is checked as the list itself and fails the array test below.
    const json& list = doc.is_object() && doc.contains("periods") ? doc["periods"] : doc;
    // The upper bound is PenjabTabCount, one entry per tab the window can show, and an empty list
    // is refused as well.
    if (!list.is_array() || list.empty() || list.size() > static_cast<size_t>(PenjabTabCount))
        throw UsageError{QStringLiteral("expected a list of 1 to 12 periods")};
    PenjabState state;
    bool removedSeen = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        if (!e.is_object())
            throw UsageError{QStringLiteral("period %1 is not an object").arg(i + 1)};
        TArrDataPenjab p;
        p.IdPenjab = text(e, "id");
        p.Delete = e.value("delete", false);
        // a period with an id is one of the table's; the save refuses an id it does not know
        p.LoadData = !p.IdPenjab.isEmpty() && e.value("load_data", true);
        // The fresh id is assigned only after LoadData is decided, so a period that arrives
        // without an id is always saved as new, never as loaded.
        if (p.IdPenjab.isEmpty())
            p.IdPenjab = UniqueId();
        // Only the first period defaults to month 1; a later period without "bulan_start" gets 0
        // and relies on the service to judge it.
        p.BulanStart = month(e, "bulan_start", i == 0 ? 1 : 0);
        // without an end the period runs to the month before the next one starts, as the window's tabs do
        int nextStart = 13;
        // The next period counts only when it is an object that is not being removed. For example,
        // a next start of 7 gives an end of 6. A removed or missing next period keeps 13 and gives
        // 12, and a next period without a start gives 0, which also gives 12.
        if (i + 1 < list.size() && list[i + 1].is_object() && !list[i + 1].value("delete", false))
            nextStart = month(list[i + 1], "bulan_start", 0);
        p.BulanEnd = month(e, "bulan_end", nextStart > 1 ? nextStart - 1 : 12);
        p.KepsekNew = text(e, "ks");
        p.NIPKepsekNew = text(e, "nip_ks");
        p.BendaharaNew = text(e, "bendahara");
        p.NIPBendaharaNew = text(e, "nip_bendahara");
        p.KomiteNew = text(e, "komite");
        p.NIPKomiteNew = text(e, "nip_komite");
        // The first period must stay. Once one period is removed, every later one must be removed
        // too, so removed periods always form the tail of the list.
        if (p.Delete) {
            if (i == 0)
                throw UsageError{QStringLiteral("the first period cannot be removed")};
            removedSeen = true;
        } else {
            if (removedSeen)
                throw UsageError{QStringLiteral("period %1 follows a removed period").arg(i + 1)};
            // Only kept periods get a tab: its start month, an empty caption and the flag set.
            // Removed periods get no tab entry but still go into arrData.
            state.tabs[static_cast<int>(i)] = {p.BulanStart, QString(), true};
        }
        // Removed periods stay in arrData with Delete set, so the save can see which stored
        // periods to drop.
        state.arrData.append(p);
    }
    return state;
}

} // namespace

int cmdPenjab(CliContext& c)
{
    // The subcommand is checked before the year file is opened, so a mistyped command touches no
    // data.
    const QString sub = c.arg(1, "penjab command (list, save)");
    if (sub != QLatin1String("list") && sub != QLatin1String("save"))
        throw UsageError{QStringLiteral("unknown penjab command: %1").arg(sub)};
    c.openYear();
    // One service serves both the save and the reload below, so the listing reads the same year
    // and session that were written to.
    PersonsInCharge service(c.dm, sessionOf(c));

    if (sub == QLatin1String("save")) {
        const QString path = c.arg(2, "file of periods (JSON)");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw UsageError{QStringLiteral("cannot read %1").arg(path)};
        // Parsing is done without exceptions; malformed text yields a discarded value instead of
        // throwing.
        const json doc = json::parse(file.readAll().toStdString(), nullptr, false);
        if (doc.is_discarded())
            throw UsageError{QStringLiteral("%1 is not JSON").arg(path)};
        PenjabState state = stateFromJson(doc);
        const PersonsInCharge::SaveResult result = service.save(state);
        // A failed save has two causes. A non-empty refusal is printed as the service phrased it;
        // otherwise the save failed on an incomplete period, whose 0-based index is printed
        // 1-based.
        if (!result.saved && !result.refusal.isEmpty()) {
            printRefusal(result.refusal);
            return 1;
        }
        if (!result.saved) {
            CliContext::err() << "Kepala Sekolah, Bendahara atau Komite belum diisi\n"
                              << "periode " << result.incompleteTab + 1 << '\n';
            return 1;
        }
    }

    // Both list and a successful save end here, so save prints the periods as they are stored
    // after the write rather than as they were sent.
    const PenjabState state = service.load();
    ordered_json periods = ordered_json::array();
    for (int i = 0; i < state.arrData.size(); ++i) {
        const TArrDataPenjab& p = state.arrData[i];
        ordered_json j;
        j["id"] = str(p.IdPenjab);
        j["bulan_start"] = p.BulanStart;
        j["bulan_end"] = p.BulanEnd;
        j["ks"] = str(p.KepsekNew);
        j["nip_ks"] = str(p.NIPKepsekNew);
        j["bendahara"] = str(p.BendaharaNew);
        j["nip_bendahara"] = str(p.NIPBendaharaNew);
        j["komite"] = str(p.KomiteNew);
        j["nip_komite"] = str(p.NIPKomiteNew);
        // The caption comes from the tab at the same index as the period.
        j["caption"] = str(state.tabs[i].caption);
        j["load_data"] = p.LoadData;
        periods.push_back(j);
    }
    ordered_json out;
    out["periods"] = periods;
    // The flag for the persons-in-charge budget button is reported alongside the periods.
    out["penanggung_jawab_anggaran"] = state.showBudgetButton;
    print(out);
    return 0;
}
