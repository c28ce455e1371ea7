// months commands: the months window's buttons and budget list on a year file, as JSON.
#include "cli/CliContext.h"

#include "cashbook/MonthActivation.h"
#include "core/DUMADBUtils.h"

#include <nlohmann/json.hpp>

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

ordered_json stateJson(const MonthWindowState& w)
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
        m["state"] = stateText(b.state(p));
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

} // namespace

int cmdMonths(CliContext& c)
{
    const QString sub = c.arg(1, "months command (state, budgets)");
    if (sub == QLatin1String("state")) {
        const QString budget = c.requiredOption("budget");
        c.openYear();
        c.budgetSource(budget);
        CliContext::out() << QString::fromStdString(stateJson(readMonthButtons(c.dm.Con1, c.year, budget)).dump(2))
                          << '\n';
        return 0;
    }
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
