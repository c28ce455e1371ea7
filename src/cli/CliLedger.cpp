// ledger commands: what the spending entry proposes, without writing, as JSON.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "cashbook/SpendingTax.h"
#include "core/Money.h"

#include <QDate>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// Amounts as exact decimal text, like the other commands.
ordered_json amountJson(const std::optional<Money>& m)
{
    // An absent amount becomes JSON null rather than zero.
    return m ? ordered_json(m->toPlainText().toStdString()) : ordered_json(nullptr);
}

const char* kindName(TTaxKind kind)
{
    static const char* const names[] = {"spNone",  "spBarang", "spJasa", "spKons",      "spPeg",      "spSSPD",
                                        "spHonor", "spSewa",   "spBuku", "spSewaMurni", "spJasaMurni"};
    // The kind's numeric value indexes the table directly: value 2 gives "spJasa".
    return names[kind];
}

ordered_json fieldJson(const char* name, const TaxField& f)
{
    ordered_json j;
    j["field"] = name;
    j["label"] = text(f.label);
    j["shown"] = f.shown;
    j["enabled"] = f.enabled;
    return j;
}

// The PPh rate as the dialog holds it: a fraction ("0.03"), exact to four decimals.
std::optional<int> rateOption(CliContext& c)
{
    // An absent or empty --rate gives nullopt, which leaves in.tax.rate unset.
    const QString given = c.option("rate");
    if (given.isEmpty())
        return std::nullopt;
    const std::optional<Money> r = Money::parse(given);
    // Unparseable, negative, or above RateScale in raw units is refused. The raw Money value
    // itself is returned, so the rate keeps Money's fixed-point scale.
    if (!r || r->isNegative() || r->raw() > RateScale)
        throw UsageError{QStringLiteral("--rate is a fraction from 0 to 1 (0.02 for 2%): %1").arg(given)};
    return static_cast<int>(r->raw());
}

int tax(CliContext& c)
{
    const QString account = c.requiredOption("account");
    const QString dateText = c.requiredOption("date");
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw UsageError{QStringLiteral("--date is a date yyyy-mm-dd: %1").arg(dateText)};
    // isEmpty also catches an absent option, which moneyOption would otherwise read as zero.
    if (c.option("amount").isEmpty())
        throw UsageError{QStringLiteral("missing --amount")};
    const Money amount = moneyOption(c, "amount");
    // The year file is opened only after the date and amount have been checked, so bad input in
    // those fails before any file access.
    c.openYear();
    const std::optional<AccountTaxFlags> flags = readAccountTaxFlags(c.dm.Con1, account);
    if (!flags)
        throw UsageError{QStringLiteral("no account %1 in ref_rekening").arg(account)};

    TaxPairInput in;
    in.tax.accountKind = taxKindFromFlags(*flags);
    in.tax.kenanga = c.flag("kenanga");
    in.tax.amount = amount;
    in.tax.date = date;
    in.tax.npwp = !c.flag("no-npwp");
    in.tax.rate = rateOption(c);
    // npwp and usesTax are on by default; only --no-npwp or --no-tax turns them off.
    in.usesTax = !c.flag("no-tax");
    in.silpa = c.flag("silpa");
    in.lineText = c.option("line");
    const TaxLayout layout = taxLayout(in.tax);
    const TaxAmounts amounts = taxAmounts(in.tax);
    // The computed PPN and PPh feed the tax pairs, and an amount that taxAmounts leaves absent
    // counts as zero there.
    in.ppn = amounts.ppn.value_or(Money());
    in.pph = amounts.pph.value_or(Money());

    ordered_json j;
    j["kode_rekening"] = text(account);
    // ppnSel is the kind after kenanga is applied, and ppnSelTemp is the kind read from the
    // account flags. Both are printed as their numeric values.
    const TTaxKind kind = effectiveTaxKind(in.tax.accountKind, in.tax.kenanga);
    j["ppnSel"] = static_cast<int>(kind);
    j["tax_kind"] = kindName(kind);
    j["ppnSelTemp"] = static_cast<int>(in.tax.accountKind);
    j["uses_tax_shown"] = layout.usesTaxShown();
    j["npwp_shown"] = layout.npwpShown;
    j["kenanga_shown"] = layout.kenangaShown;
    j["percent_choice_shown"] = layout.percentChoiceShown;
    j["grade_choice_shown"] = layout.gradeChoiceShown;
    ordered_json fields = ordered_json::array();
    ordered_json ppn = fieldJson("ppn", layout.ppn);
    ppn["amount"] = amountJson(amounts.ppn);
    fields.push_back(ppn);
    ordered_json pph = fieldJson("pph", layout.pph);
    pph["editable"] = layout.pphEditable;
    pph["rate"] = text(percentText(layout.pphRate) + QLatin1Char('%'));
    pph["amount"] = amountJson(amounts.pph);
    fields.push_back(pph);
    j["fields"] = fields;
    ordered_json pairs = ordered_json::array();
    // Each pair becomes one object holding two rows, the receipt row first and the payment row
    // second, each with its id_ref_bku code and description.
    for (const TaxPair& p : taxPairs(in)) {
        ordered_json pj;
        pj["flag"] = text(p.flagColumn);
        pj["amount"] = text(p.amount.toPlainText());
        pj["with_note"] = p.carriesNote;
        pj["rows"] = ordered_json::array({{{"id_ref_bku", p.receiptCode}, {"uraian", text(p.receiptUraian)}},
                                          {{"id_ref_bku", p.paymentCode}, {"uraian", text(p.paymentUraian)}}});
        pairs.push_back(pj);
    }
    j["pairs"] = pairs;
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
    return 0;
}

} // namespace

int cmdLedger(CliContext& c)
{
    const QString sub = c.arg(1, "ledger command (tax)");
    if (sub == QLatin1String("tax"))
        return tax(c);
    // Only tax is handled here; any other ledger word is a UsageError.
    throw UsageError{QStringLiteral("unknown ledger command: %1").arg(sub)};
}
