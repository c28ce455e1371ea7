// plan commands: the spending plan window's rows, totals and item commands, as JSON.
#include "cli/CliContext.h"

#include "budget/SpendingPlan.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

std::string amount(const Money& m)
{
    return m.toPlainText().toStdString();
}

void print(const ordered_json& j)
{
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
}

PlanBudget requiredBudget(CliContext& c, SpendingPlan& plan)
{
    const QString id = c.requiredOption("budget");
    const std::optional<PlanBudget> b = plan.budget(id);
    if (!b)
        throw UsageError{QStringLiteral("anggaran %1 tidak ada").arg(id)};
    return *b;
}

ordered_json budgetJson(const PlanBudget& b)
{
    ordered_json j;
    j["id_anggaran"] = b.id.toStdString();
    j["kode"] = b.kode.toStdString();
    j["nama"] = b.nama.toStdString();
    j["jumlah"] = amount(b.jumlah);
    j["id_ref_sumber_dana"] = b.source;
    j["is_revisi"] = b.isRevisi;
    j["status_pengesahan"] = static_cast<int>(b.state);
    j["alasan_penolakan"] = b.rejection.toStdString();
    return j;
}

ordered_json itemJson(const PlanItem& it)
{
    ordered_json j;
    j["id_rapbs"] = it.idRapbs.toStdString();
    j["urutan"] = it.urutan.toStdString();
    j["program"] = it.program.toStdString();
    j["sub_program"] = it.subProgram.toStdString();
    j["kegiatan"] = it.uraianKegiatan.toStdString();
    j["rekening"] = it.rekUraian.toStdString();
    j["uraian"] = it.uraian.toStdString();
    j["validasi_referensi"] = static_cast<int>(it.check);
    j["volume"] = it.volume;
    j["satuan"] = it.satuan.toStdString();
    j["harga_satuan"] = amount(it.hargaSatuan);
    j["jumlah"] = amount(it.jumlah);
    ordered_json months = ordered_json::array();
    for (const std::optional<Money>& m : it.months)
        months.push_back(m ? ordered_json(amount(*m)) : ordered_json(nullptr));
    j["bulan"] = months;
    j["penggunaan"] = amount(it.penggunaan);
    j["volume_penggunaan"] = it.volumePenggunaan;
    j["is_sisa"] = it.isSisa ? "1" : "0";
    return j;
}

int itemCommand(CliContext& c, SpendingPlan& plan, const QString& sub)
{
    const QString item = c.requiredOption("item");
    WorkPaperOutcome result;
    if (sub == QLatin1String("delete"))
        result = plan.deleteItem(item);
    else if (sub == QLatin1String("up"))
        result = plan.moveUp(item);
    else
        result = plan.moveDown(item);
    if (result.result == WorkPaperOutcome::Result::Refused) {
        CliContext::err() << result.message.title << '\n';
        return 1;
    }
    if (!result.done()) {
        // the window would not offer it: no such live item, a read-only plan, or no neighbour to swap with
        CliContext::err() << QStringLiteral("tidak ada yang diubah: plan %1 --item %2").arg(sub, item) << '\n';
        return 1;
    }
    const std::optional<PlanBudget> b = plan.budget(result.budgetId);
    ordered_json rows = ordered_json::array();
    if (b)
        for (const PlanItem& it : plan.items(*b))
            rows.push_back(itemJson(it));
    print(rows);
    return 0;
}

} // namespace

int cmdPlan(CliContext& c)
{
    const QString sub = c.arg(1, "plan command (budgets, list, totals, delete, up, down)");
    c.openYear();
    SpendingPlan plan(c.dm.Con1, c.year);
    if (sub == QLatin1String("budgets")) {
        ordered_json list = ordered_json::array();
        for (const PlanBudget& b : plan.budgets())
            list.push_back(budgetJson(b));
        print(list);
        return 0;
    }
    if (sub == QLatin1String("list")) {
        const PlanBudget b = requiredBudget(c, plan);
        ordered_json rows = ordered_json::array();
        for (const PlanItem& it : plan.items(b))
            rows.push_back(itemJson(it));
        print(rows);
        return 0;
    }
    if (sub == QLatin1String("totals")) {
        const PlanBudget b = requiredBudget(c, plan);
        const PlanTotals t = plan.totals(b);
        ordered_json j = budgetJson(b);
        j["dianggarkan"] = amount(t.planned);
        j["belum"] = amount(t.remaining());
        ordered_json months = ordered_json::array();
        for (const Money& m : t.months)
            months.push_back(amount(m));
        j["bulan"] = months;
        // only shifts compare blocks; the window hides the strip otherwise
        ordered_json blocks = nullptr;
        if (b.showsBlocks()) {
            blocks = ordered_json::array();
            const BlockComparison cmp = plan.blocks(b);
            for (int i = 0; i < 3; ++i)
                blocks.push_back({{"blok", BlockComparison::Blocks.at(i).toStdString()},
                                  {"awal", amount(cmp.awal.at(i))},
                                  {"revisi", amount(cmp.revisi.at(i))},
                                  {"berbeda", cmp.differs(i)}});
        }
        j["blok"] = blocks;
        print(j);
        return 0;
    }
    if (sub == QLatin1String("delete") || sub == QLatin1String("up") || sub == QLatin1String("down"))
        return itemCommand(c, plan, sub);
    throw UsageError{QStringLiteral("unknown plan command: %1").arg(sub)};
}
