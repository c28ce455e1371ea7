// plan commands: the spending plan window's rows, totals and item commands, as JSON.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "budget/ItemInput.h"
#include "budget/QuarterPlan.h"
#include "budget/SpendingPlan.h"
#include "core/Ids.h"
#include "db/TDM.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// Requires --budget and resolves it through the plan. An id the plan does not know stops the
// command with a UsageError instead of producing empty output.
PlanBudget requiredBudget(CliContext& c, SpendingPlan& plan)
{
    const QString id = c.requiredOption("budget");
    const std::optional<PlanBudget> b = plan.budget(id);
    if (!b)
        throw UsageError{QStringLiteral("anggaran %1 tidak ada").arg(id)};
    return *b;
}

// Money values go through amount(). The approval state is written as its integer value of the
// enum, and the budget source is written as stored.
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

// Plans of budget years up to 2020 are by quarter: "triwulan" (4) instead of "bulan" (12).
ordered_json itemJson(const PlanItem& it, bool quarterly = false)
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
    // Only the first 4 entries are written for a quarterly plan and the first 12 for a monthly
    // one. A month with no value becomes null rather than 0, so "nothing planned" and "planned
    // zero" stay distinct.
    for (int i = 0; i < (quarterly ? 4 : 12); ++i) {
        const std::optional<Money>& m = it.months[i];
        months.push_back(m ? ordered_json(amount(*m)) : ordered_json(nullptr));
    }
    j[quarterly ? "triwulan" : "bulan"] = months;
    j["penggunaan"] = amount(it.penggunaan);
    j["volume_penggunaan"] = it.volumePenggunaan;
    // is_sisa is written as the text "1" or "0", not as a JSON boolean.
    j["is_sisa"] = it.isSisa ? "1" : "0";
    return j;
}

bool quarterlyYear(const CliContext& c)
{
    // A year of 0 or below counts as monthly; only years 1 to 2020 read the quarterly plan.
    return c.year > 0 && c.year <= 2020;
}

QuarterPlan quarterPlan(CliContext& c)
{
    // A fresh QuarterPlan is built on each call from the open connection, the year and the file
    // session's school id; it keeps nothing between calls.
    return QuarterPlan(c.dm.Con1, c.year, fileSession(c).schoolId);
}

ordered_json planRows(CliContext& c, SpendingPlan& plan, const PlanBudget& b)
{
    const bool quarterly = quarterlyYear(c);
    ordered_json rows = ordered_json::array();
    // Quarterly years read rows from the quarter plan and monthly years from the spending plan,
    // and the same flag chooses the row shape in itemJson.
    for (const PlanItem& it : quarterly ? quarterPlan(c).items(b) : plan.items(b))
        rows.push_back(itemJson(it, quarterly));
    return rows;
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
        const WorkPaperMessage& m = result.message;
        // The title is dropped when it equals the text, so the same sentence is not printed twice.
        printRefusal(Refusal{m.caption, m.title == m.text ? QString() : m.title, m.text});
        return 1;
    }
    if (!result.done()) {
        // no such live item, or no neighbour to swap with
        CliContext::err() << QStringLiteral("tidak ada yang diubah: plan %1 --item %2").arg(sub, item) << '\n';
        return 1;
    }
    // After a change the whole budget the item belonged to is printed again. If that budget can no
    // longer be found, an empty array is printed.
    const std::optional<PlanBudget> b = plan.budget(result.budgetId);
    print(b ? planRows(c, plan, *b) : ordered_json::array());
    return 0;
}

// The item file: {"budget", "id_ref_kode", "kode_rekening", "id_barang", "ptk_id", "uraian", "satuan",
// "satuan_faktor": [4 texts], "harga_satuan": "45000", "bulan": {"1": [10, 2], ...}, "gunakan_sisa": bool};
// what is left out stays as it is (a new item starts empty).
ItemInput itemInput(const nlohmann::json& j, const QString& path)
{
    // Builds, but does not throw, a UsageError prefixed with the file's path; callers throw what
    // it returns.
    const auto bad = [&path](const char* key, const char* what) {
        return UsageError{QStringLiteral("%1: \"%2\" must be %3").arg(path, QLatin1String(key), QLatin1String(what))};
    };
    // An absent key gives nullopt, so the value is left unchanged. A present key must be a string,
    // and an explicit null counts as not a string and is refused.
    const auto text = [&](const char* key) -> std::optional<QString> {
        if (!j.contains(key))
            return std::nullopt;
        if (!j[key].is_string())
            throw bad(key, "a text");
        return QString::fromStdString(j[key].get<std::string>());
    };
    ItemInput in;
    in.activity = text("id_ref_kode");
    in.account = text("kode_rekening");
    in.goods = text("id_barang");
    in.staff = text("ptk_id");
    in.description = text("uraian");
    in.unit = text("satuan");
    if (j.contains("satuan_faktor")) {
        const nlohmann::json& units = j["satuan_faktor"];
        if (!units.is_array() || units.size() > 4)
            throw bad("satuan_faktor", "a list of at most four texts");
        // A list shorter than four leaves the remaining unit texts empty. For example, ["kg"]
        // gives {"kg", "", "", ""}.
        std::array<QString, 4> s;
        for (size_t i = 0; i < units.size(); ++i) {
            if (!units[i].is_string())
                throw bad("satuan_faktor", "a list of at most four texts");
            s[i] = QString::fromStdString(units[i].get<std::string>());
        }
        in.factorUnits = s;
    }
    if (const std::optional<QString> price = text("harga_satuan")) {
        // The price must parse as Money and must not be negative. For example, "45000" is
        // accepted, while "-5" and "abc" are refused.
        const std::optional<Money> m = Money::parse(*price);
        if (!m || *m < Money())
            throw bad("harga_satuan", "an amount such as \"45000\"");
        in.unitPrice = *m;
    }
    if (j.contains("bulan")) {
        const nlohmann::json& months = j["bulan"];
        if (!months.is_object())
            throw bad("bulan", "an object of months 1 to 12, each a list of up to four whole factors");
        QMap<int, std::array<qint64, 4>> map;
        for (auto it = months.begin(); it != months.end(); ++it) {
            bool ok = false;
            // Keys are read as decimal numbers, so "1" and "01" both name January. They are
            // inserted in the JSON object's key order and QMap::insert replaces, so the later key
            // wins.
            const int m = QString::fromStdString(it.key()).toInt(&ok);
            const nlohmann::json& f = it.value();
            if (!ok || m < 1 || m > 12 || !f.is_array() || f.size() > 4)
                throw bad("bulan", "an object of months 1 to 12, each a list of up to four whole factors");
            // Factors not given stay 0. For example, "3": [10, 2] gives {10, 2, 0, 0} for March.
            std::array<qint64, 4> factors{};
            for (size_t i = 0; i < f.size(); ++i) {
                if (!f[i].is_number_integer())
                    throw bad("bulan", "an object of months 1 to 12, each a list of up to four whole factors");
                factors[i] = f[i].get<qint64>();
            }
            map.insert(m, factors);
        }
        in.months = map;
    }
    if (j.contains("gunakan_sisa")) {
        if (!j["gunakan_sisa"].is_boolean())
            throw bad("gunakan_sisa", "true or false");
        in.useRemainder = j["gunakan_sisa"].get<bool>();
    }
    return in;
}

nlohmann::json readItemFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("cannot read %1").arg(path)};
    const nlohmann::json doc = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    // The top level must be an object, since every field is looked up by key.
    if (doc.is_discarded() || !doc.is_object())
        throw UsageError{QStringLiteral("%1 is not a JSON object").arg(path)};
    return doc;
}

// plan add FILE | plan edit --item ID FILE: the dialog's values from the file, its OK checks, the window's write.
int itemWrite(CliContext& c, SpendingPlan& plan, bool edit)
{
    // the file is the word that is neither an option nor an option's value
    QString path;
    // Scanning starts after the subcommand. The value after --item or --user is skipped, and the
    // first word not starting with "--" is taken as the file. For example, "plan edit --item X
    // a.json" skips X and takes a.json.
    for (int i = 2; i < c.args.size() && path.isEmpty(); ++i) {
        const QString& a = c.args.at(i);
        if (a == QLatin1String("--item") || a == QLatin1String("--user"))
            ++i;
        else if (!a.startsWith(QLatin1String("--")))
            path = a;
    }
    if (path.isEmpty())
        throw UsageError{QStringLiteral("missing item file (JSON)")};
    const nlohmann::json doc = readItemFile(path);
    const WorkPaperSession session = fileSession(c);
    ItemEntryService service(c.dm.Con1, session);
    ItemEntryValues values;
    QString id;
    std::optional<PlanBudget> budget;
    // An edit starts from the stored values and takes the budget from them. An add needs "budget"
    // in the file and starts from newItemValues with a fresh id.
    if (edit) {
        id = c.requiredOption("item");
        const std::optional<ItemEntryValues> loaded = service.loadItem(id);
        if (!loaded)
            throw UsageError{QStringLiteral("rincian %1 tidak ada").arg(id)};
        values = *loaded;
        budget = plan.budget(values.idAnggaran);
    } else {
        if (!doc.contains("budget") || !doc["budget"].is_string())
            throw UsageError{QStringLiteral("%1: \"budget\" (the budget row's id) is missing").arg(path)};
        const QString budgetId = QString::fromStdString(doc["budget"].get<std::string>());
        budget = plan.budget(budgetId);
        if (!budget)
            throw UsageError{QStringLiteral("anggaran %1 tidak ada").arg(budgetId)};
        values = newItemValues(*budget, c.year);
        id = UniqueId();
    }
    // For an edit, the stored item may name a budget the plan no longer finds; this stops it
    // before any lock check.
    if (!budget)
        throw UsageError{QStringLiteral("anggaran %1 tidak ada").arg(values.idAnggaran)};
    // the plan's locks come first, as the window offers no dialog for a read-only plan and no control for a
    // locked value; the write asks them again under the write lock
    if (const std::optional<Refusal> refusal = planCommandsRefusal(*budget)) {
        printRefusal(*refusal);
        return 1;
    }
    // The values are copied before the file is applied, so the lock check below can compare the
    // item before and after this command.
    const ItemEntryValues stored = values;
    try {
        // Applying the file can fail on its own rules (ItemInputError). The message is printed and
        // nothing is written.
        applyItemInput(c.dm.Con1, unsigned(session.bentukPendidikan), values, itemInput(doc, path));
    } catch (const ItemInputError& e) {
        CliContext::err() << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    if (const std::optional<Refusal> refusal = itemChangeRefusal(itemLockView(stored), itemLockView(values))) {
        printRefusal(*refusal);
        return 1;
    }
    // --yes is passed to checkItem to answer its questions; any failure still returned stops the
    // command before the write.
    const QList<ItemCheckFailure> failures = checkItem(values, c.flag("yes"));
    if (!failures.isEmpty()) {
        // what the dialog would show, one box per failure
        for (const ItemCheckFailure& f : failures) {
            CliContext::err() << f.title << '\n';
            if (!f.text.isEmpty() && f.text != f.title)
                CliContext::err() << f.text << '\n';
            if (f.question)
                CliContext::err() << QStringLiteral("(--yes menjawab \"Ya\")") << '\n';
        }
        return 1;
    }
    if (edit)
        service.writeEditedItem(id, values);
    else
        service.writeNewItem(id, values);
    // The write becomes lasting only with this commit; an earlier return leaves nothing committed
    // by this command.
    c.dm.CommitCon();
    const std::optional<PlanItem> written = plan.item(*budget, id);
    // The item is read back through the plan so the output matches "plan list". It is printed in
    // the monthly shape, since add and edit are refused for quarterly years. If the item is not
    // found, only its id is printed.
    print(written ? itemJson(*written) : ordered_json{{"id_rapbs", id.toStdString()}});
    return 0;
}

} // namespace

int cmdPlan(CliContext& c)
{
    const QString sub = c.arg(1, "plan command (budgets, list, totals, add, edit, delete, up, down)");
    c.openYear();
    SpendingPlan plan(c.dm.Con1, c.year);
    if (sub == QLatin1String("budgets")) {
        ordered_json list = ordered_json::array();
        // The budget list comes from the quarter plan for years up to 2020 and from the spending
        // plan otherwise.
        for (const PlanBudget& b : quarterlyYear(c) ? quarterPlan(c).budgets() : plan.budgets())
            list.push_back(budgetJson(b));
        print(list);
        return 0;
    }
    if (sub == QLatin1String("list")) {
        print(planRows(c, plan, requiredBudget(c, plan)));
        return 0;
    }
    // This quarterly branch has to be tested before the monthly totals below, which handle the
    // same subcommand for every other year.
    if (sub == QLatin1String("totals") && quarterlyYear(c)) {
        const PlanBudget b = requiredBudget(c, plan);
        QuarterPlan quarters = quarterPlan(c);
        const QuarterTotals t = quarters.totals(b);
        ordered_json j = budgetJson(b);
        j["dianggarkan"] = amount(t.planned);
        // "belum" is what the totals report as still to be planned, from remaining().
        j["belum"] = amount(t.remaining());
        ordered_json panels = ordered_json::array();
        const std::array<QuarterPanel, 4> shown = quarterPanels(b, t, c.year);
        for (int q = 0; q < 4; ++q)
            panels.push_back({{"triwulan", q + 1},
                              {"jumlah", amount(t.quarters[q])},
                              {"teks", shown[q].text.toStdString()},
                              {"melebihi", shown[q].overShare}});
        j["triwulan"] = panels;
        // "blok" stays null unless the budget shows blocks; when it does, it holds the first three
        // block comparisons from the quarter plan.
        ordered_json blocks = nullptr;
        if (b.showsBlocks()) {
            blocks = ordered_json::array();
            const BlockComparison cmp = quarters.blocks(b);
            for (int i = 0; i < 3; ++i)
                blocks.push_back({{"blok", QuarterPlan::BlockCaptions.at(i).toStdString()},
                                  {"awal", amount(cmp.awal.at(i))},
                                  {"revisi", amount(cmp.revisi.at(i))},
                                  {"berbeda", cmp.differs(i)}});
        }
        j["blok"] = blocks;
        print(j);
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
    // Delete and the moves go to itemCommand for any year; only add and edit are refused for
    // quarterly years.
    if (sub == QLatin1String("delete") || sub == QLatin1String("up") || sub == QLatin1String("down"))
        return itemCommand(c, plan, sub);
    // Checked before itemWrite, so a quarterly year is refused before the item file is even read.
    if ((sub == QLatin1String("add") || sub == QLatin1String("edit")) && quarterlyYear(c))
        throw UsageError{QStringLiteral("the plan of %1 is by quarter: plan %2 takes the monthly plans of budget "
                                        "years from 2021; use the program's \"Kertas Kerja\" window")
                             .arg(c.year)
                             .arg(sub)};
    if (sub == QLatin1String("add") || sub == QLatin1String("edit"))
        return itemWrite(c, plan, sub == QLatin1String("edit"));
    throw UsageError{QStringLiteral("unknown plan command: %1").arg(sub)};
}
