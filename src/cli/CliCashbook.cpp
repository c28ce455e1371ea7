// balance and budget commands: the cash-book routines on a year file, results as JSON with amounts as
// exact decimal text.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "cashbook/DUMAHelper.h"
#include "db/Statement.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// Every amount goes through amount(), as exact decimal text; an invalid tanggal_terakhir is
// written as an empty string, not null.
ordered_json toJson(const TBalanceSummary& s)
{
    ordered_json j;
    j["saldo"] = amount(s.saldo);
    j["saldo_reg"] = amount(s.saldo_reg);
    j["saldo_silpa"] = amount(s.saldo_silpa);
    j["saldo_tunai"] = amount(s.saldo_tunai);
    j["saldo_nontunai"] = amount(s.saldo_nontunai);
    j["saldo_tunai_reg"] = amount(s.saldo_tunai_reg);
    j["saldo_nontunai_reg"] = amount(s.saldo_nontunai_reg);
    j["saldo_tunai_silpa"] = amount(s.saldo_tunai_silpa);
    j["saldo_nontunai_silpa"] = amount(s.saldo_nontunai_silpa);
    j["total_tr_bank"] = amount(s.total_tr_bank);
    j["total_tr_tunai"] = amount(s.total_tr_tunai);
    j["tanggal_terakhir"] = s.tanggal_terakhir.isValid()
                                ? s.tanggal_terakhir.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString()
                                : std::string();
    return j;
}

} // namespace

// The first argument picks the routine and --budget is required for all of them; each branch
// prints one JSON value and returns 0, while an unknown routine throws UsageError. The helper gets
// --user, empty when absent.
int cmdBalance(CliContext& c)
{
    const QString sub = c.arg(1, "balance command (period, before-day, year, spending, carry)");
    const QString budget = c.requiredOption("budget");
    c.openYear();
    // An unknown budget would give zeros that look like a real answer.
    const int source = c.budgetSource(budget);
    DUMAHelper helper(c.dm.Con1, c.year, c.option("user", QString()));
    if (sub == QLatin1String("period")) {
        // --month is required while --day and --mode both default to 1, so "--month 3" alone asks
        // for day 1 of month 3 in mode 1.
        print(toJson(helper.PeriodBalance(budget, c.year, c.requiredIntOption("month"), c.intOption("day", 1),
                                          c.intOption("mode", 1))));
    } else if (sub == QLatin1String("before-day")) {
        print(toJson(helper.BalanceBeforeDay(budget, c.year, c.requiredIntOption("month"), c.requiredIntOption("day"))));
    } else if (sub == QLatin1String("next-deposit")) {
        ordered_json j;
        // The day is wrapped as {"day": N} so that standard output still holds a JSON object.
        j["day"] = helper.NextCashDepositDay(budget, c.year, c.requiredIntOption("month"), c.requiredIntOption("day"));
        print(j);
    } else if (sub == QLatin1String("year")) {
        print(toJson(helper.YearBalance(budget)));
    } else if (sub == QLatin1String("spending")) {
        const TSpendingTotals t = helper.SpendingTotals(budget);
        ordered_json j;
        j["belanja"] = amount(t.belanja);
        j["belanja_tunai"] = amount(t.belanja_tunai);
        j["belanja_nontunai"] = amount(t.belanja_nontunai);
        j["pajak"] = amount(t.pajak);
        j["pajak_tunai"] = amount(t.pajak_tunai);
        j["pajak_nontunai"] = amount(t.pajak_nontunai);
        print(j);
    } else if (sub == QLatin1String("carry")) {
        // CarryPeriodBalances writes first; the query then reads back what it left in
        // aktivasi_bku: the budget's rows with soft_delete 0 and id_periode above 80, in period
        // order.
        helper.CarryPeriodBalances(budget, source);
        ordered_json months = ordered_json::array();
        Statement st(c.dm.Con1, QStringLiteral(
                                    "select id_periode, saldo_awal_bank, saldo_awal_tunai, saldo_akhir_bank, "
                                    "saldo_akhir_tunai, saldo_awal_bank_sisa, saldo_awal_tunai_sisa, "
                                    "saldo_akhir_bank_sisa, saldo_akhir_tunai_sisa from aktivasi_bku "
                                    "where id_anggaran=?1 and id_periode > 80 and soft_delete=0 order by id_periode"));
        st.bind(1, budget);
        while (st.step()) {
            ordered_json m;
            m["id_periode"] = st.integer(0);
            // The names follow the order of select columns 1 to 8; changing one list without the
            // other puts every value under the wrong key.
            static const char* names[] = {"saldo_awal_bank", "saldo_awal_tunai", "saldo_akhir_bank",
                                          "saldo_akhir_tunai", "saldo_awal_bank_sisa", "saldo_awal_tunai_sisa",
                                          "saldo_akhir_bank_sisa", "saldo_akhir_tunai_sisa"};
            // A null column becomes JSON null so that an unset balance is not shown as an amount.
            for (int i = 0; i < 8; ++i)
                m[names[i]] = st.isNull(i + 1) ? ordered_json(nullptr) : ordered_json(amount(st.money(i + 1)));
            months.push_back(m);
        }
        print(months);
    } else {
        throw UsageError{QStringLiteral("unknown balance command: %1").arg(sub)};
    }
    return 0;
}

// state and every word other than latest are handed on, the latter to cmdBudgetChange, which
// itself rejects unknown words; only latest is handled in this function.
int cmdBudget(CliContext& c)
{
    const QString sub = c.arg(1, "budget command (latest, state)");
    if (sub == QLatin1String("state"))
        return cmdBudgetState(c);
    if (sub != QLatin1String("latest"))
        return cmdBudgetChange(c, sub);
    if (sub != QLatin1String("latest"))
        throw UsageError{QStringLiteral("unknown budget command: %1").arg(sub)};
    const int source = c.requiredIntOption("source");
    c.openYear();
    // The lookup needs no user, so the helper gets an empty one; --not-rejected is passed on as
    // the lookup's flag.
    DUMAHelper helper(c.dm.Con1, c.year, QString());
    TBudgetInfo info;
    // A missing budget is not an exception: the message goes to standard error with exit code 1
    // and no JSON is printed.
    if (!helper.LatestBudgetOfSource(source, c.flag("not-rejected"), info)) {
        CliContext::err() << "tidak ada anggaran aktif untuk sumber dana " << source << '\n';
        return 1;
    }
    ordered_json j;
    j["id_anggaran"] = info.id_anggaran.toStdString();
    j["kode"] = info.kode.toStdString();
    j["nama"] = info.nama.toStdString();
    j["jumlah"] = amount(info.jumlah);
    j["id_ref_sumber_dana"] = info.id_ref_sumber_dana;
    j["status_pengesahan"] = info.status_pengesahan;
    j["alasan_penolakan"] = info.alasan_penolakan.toStdString();
    j["is_revisi"] = info.is_revisi;
    print(j);
    return 0;
}
