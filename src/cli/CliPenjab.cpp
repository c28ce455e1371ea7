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

QString text(const json& j, const char* key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw UsageError{QStringLiteral("\"%1\" must be text").arg(QLatin1String(key))};
    return QString::fromStdString(it->get<std::string>());
}

int month(const json& j, const char* key, int fallback)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return fallback;
    if (!it->is_number_integer() || it->get<int>() < 1 || it->get<int>() > 12)
        throw UsageError{QStringLiteral("\"%1\" must be a month from 1 to 12").arg(QLatin1String(key))};
    return it->get<int>();
}

bool rowExists(Database& db, const QString& id)
{
    Statement st(db, QStringLiteral("select 1 from sekolah_penjab where id_penjab=?1"));
    st.bind(1, id);
    return st.step();
}

// The periods as the window would save them: kept periods first, in month order, then the removed ones.
PenjabState stateFromJson(const json& doc, Database& db)
{
    const json& list = doc.is_object() && doc.contains("periods") ? doc["periods"] : doc;
    if (!list.is_array() || list.empty() || list.size() > static_cast<size_t>(PenjabTabCount))
        throw UsageError{QStringLiteral("expected a list of 1 to 12 periods")};
    PenjabState state;
    bool removedSeen = false;
    int previousStart = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        if (!e.is_object())
            throw UsageError{QStringLiteral("period %1 is not an object").arg(i + 1)};
        TArrDataPenjab p;
        p.IdPenjab = text(e, "id");
        p.Delete = e.value("delete", false);
        p.LoadData = !p.IdPenjab.isEmpty() && e.value("load_data", rowExists(db, p.IdPenjab));
        if (p.IdPenjab.isEmpty())
            p.IdPenjab = UniqueId();
        p.BulanStart = i == 0 ? 1 : month(e, "bulan_start", 0);
        p.BulanEnd = month(e, "bulan_end", 12);
        p.KepsekNew = text(e, "ks");
        p.NIPKepsekNew = text(e, "nip_ks");
        p.BendaharaNew = text(e, "bendahara");
        p.NIPBendaharaNew = text(e, "nip_bendahara");
        p.KomiteNew = text(e, "komite");
        p.NIPKomiteNew = text(e, "nip_komite");
        if (p.Delete) {
            if (i == 0)
                throw UsageError{QStringLiteral("the first period cannot be removed")};
            removedSeen = true;
        } else {
            if (removedSeen)
                throw UsageError{QStringLiteral("period %1 follows a removed period").arg(i + 1)};
            if (p.BulanStart <= previousStart)
                throw UsageError{
                    QStringLiteral("period %1 must start after the month the one before starts").arg(i + 1)};
            previousStart = p.BulanStart;
            state.tabs[static_cast<int>(i)] = {p.BulanStart, QString(), true};
        }
        state.arrData.append(p);
    }
    return state;
}

} // namespace

int cmdPenjab(CliContext& c)
{
    const QString sub = c.arg(1, "penjab command (list, save)");
    if (sub != QLatin1String("list") && sub != QLatin1String("save"))
        throw UsageError{QStringLiteral("unknown penjab command: %1").arg(sub)};
    c.openYear();
    PersonsInCharge service(c.dm, sessionOf(c));

    if (sub == QLatin1String("save")) {
        const QString path = c.arg(2, "file of periods (JSON)");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw UsageError{QStringLiteral("cannot read %1").arg(path)};
        const json doc = json::parse(file.readAll().toStdString(), nullptr, false);
        if (doc.is_discarded())
            throw UsageError{QStringLiteral("%1 is not JSON").arg(path)};
        PenjabState state = stateFromJson(doc, c.dm.Con1);
        const PersonsInCharge::SaveResult result = service.save(state);
        if (!result.saved) {
            CliContext::err() << "Kepala Sekolah, Bendahara atau Komite belum diisi\n"
                              << "periode " << result.incompleteTab + 1 << '\n';
            return 1;
        }
    }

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
        j["caption"] = str(state.tabs[i].caption);
        j["load_data"] = p.LoadData;
        periods.push_back(j);
    }
    ordered_json out;
    out["periods"] = periods;
    out["penanggung_jawab_anggaran"] = state.showBudgetButton;
    print(out);
    return 0;
}
