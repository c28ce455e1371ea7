/*
 * Turns the body of the salur answer into SalurData: the root gives the previous-year flag, the
 * SiLPA total and date and the carry-over, and its penerimaan list gives the tranches with their
 * deductions. Every member is read as text through ApiAnswer::text, and an empty text counts as
 * absent. Present text that Money::parse or toInt rejects raises TolipError naming the endpoint.
 * Nested objects are reached through member, so a missing parent only leaves its amounts unset.
 */
#include "server/SalurAnswer.h"

#include "core/TolipError.h"
#include "server/ApiAnswer.h"

namespace {

const QString Context = QStringLiteral("/api/bku/salur");

using nlohmann::json;

// Empty text gives nullopt, so a caller can tell absent from zero. Text that does not parse
// throws; for example "abc" under total gives "/api/bku/salur: total is not an amount: abc".
std::optional<Money> optionalAmount(const json& object, const char* name)
{
    const QString text = ApiAnswer::text(object, name);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        throw TolipError(QStringLiteral("%1: %2 is not an amount: %3").arg(Context, QLatin1String(name), text));
    return m;
}

// For fields that must always hold an amount, a missing member becomes a default-constructed
// Money; a malformed one still throws through optionalAmount.
Money amount(const json& object, const char* name)
{
    return optionalAmount(object, name).value_or(Money());
}

// Only the text "true" counts, in any case ("TRUE" too). Any other text, including an empty one,
// gives false.
bool isTrue(const json& object, const char* name)
{
    return ApiAnswer::text(object, name).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Yields a reference to a function-local static null json when object is not an object or lacks
// the name. The reference stays valid, and calls can be chained, as member(member(e, "pengurang"),
// "denda").
const json& member(const json& object, const char* name)
{
    static const json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(name);
    return it == object.end() ? none : *it;
}

} // namespace

SalurData parseSalur(const QByteArray& body)
{
    const json root = ApiAnswer::object(body, Context);
    SalurData d;
    d.selesaiLaporanTahunLalu = isTrue(root, "selesai_laporan_tahun_lalu");
    const json& silpa = member(root, "silpa");
    d.silpaTotal = amount(silpa, "total");
    const QString silpaDate = ApiAnswer::text(silpa, "tanggal");
    if (!silpaDate.isEmpty())
        d.silpaTanggal = silpaDate.left(10);
    d.carryOver = optionalAmount(root, "carry_over");
    const json& list = member(root, "penerimaan");
    // A missing or non-array penerimaan is not an error and leaves tranches empty.
    if (!list.is_array())
        return d;
    for (const json& e : list) {
        if (!e.is_object())
            throw TolipError(Context + QStringLiteral(": penerimaan holds something other than objects"));
        SalurTranche t;
        t.total = amount(e, "total");
        const QString tahap = ApiAnswer::text(e, "tahap");
        // The tranche keeps its default tahap unless the member is present. "2" gives 2, while
        // "2a" throws.
        if (!tahap.isEmpty()) {
            bool ok = false;
            t.tahap = tahap.toInt(&ok);
            if (!ok)
                throw TolipError(QStringLiteral("%1: tahap is not a number: %2").arg(Context, tahap));
        }
        const json& pengurang = member(e, "pengurang");
        // When pengurang is missing, denda is null too, so all four deduction amounts below come
        // out as nullopt.
        const json& denda = member(pengurang, "denda");
        t.dendaPersen = optionalAmount(denda, "persen");
        t.dendaTotal = optionalAmount(denda, "total");
        t.pengurangSilpa = optionalAmount(pengurang, "silpa");
        t.pengurangCarryOver = optionalAmount(pengurang, "carry_over");
        t.tanggal = ApiAnswer::text(e, "tanggal").left(10);
        t.tidakTerimaDana = isTrue(e, "tidak_terima_dana");
        d.tranches.append(t);
    }
    return d;
}
