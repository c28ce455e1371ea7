// ledger spend FILE: a spending entry given as JSON, through the entry dialogs' checks, booked as the ledger
// window books it.
#include "cli/CliContext.h"

#include "budget/WorkPaperService.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/SpendingEntry.h"
#include "db/Statement.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Builds the message for a key with a wrong value. For example, bad("month", "the open month, 1 to
// 12") reads "month" must be the open month, 1 to 12.
UsageError bad(const char* key, const char* what)
{
    return UsageError{QStringLiteral("\"%1\" must be %2").arg(QLatin1String(key), QLatin1String(what))};
}

// A key that is absent or null gives an empty QString unless required is set, so callers cannot
// tell an absent key from "". A value of any other JSON type throws.
QString textOf(const json& j, const char* key, bool required = false)
{
    if (!j.contains(key) || j[key].is_null()) {
        if (required)
            throw UsageError{QStringLiteral("missing \"%1\"").arg(QLatin1String(key))};
        return QString();
    }
    if (!j[key].is_string())
        throw bad(key, "a text");
    return QString::fromStdString(j[key].get<std::string>());
}

// Amounts as numbers or decimal text; nullopt when absent.
std::optional<Money> moneyOf(const json& j, const char* key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    const json& v = j[key];
    // A JSON number is dumped to text, so 12.5 and "12.5" reach Money::parse in the same form.
    const QString text = v.is_string()   ? QString::fromStdString(v.get<std::string>())
                         : v.is_number() ? QString::fromStdString(v.dump())
                                         : QString();
    const std::optional<Money> m = Money::parse(text);
    if (!m)
        throw bad(key, "an amount");
    return m;
}

// Only JSON integers pass. For example, 3.0 parses as a floating-point number and is refused.
std::optional<qint64> integerOf(const json& j, const char* key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_number_integer())
        throw bad(key, "a whole number");
    return j[key].get<qint64>();
}

std::optional<bool> boolOf(const json& j, const char* key)
{
    if (!j.contains(key) || j[key].is_null())
        return std::nullopt;
    if (!j[key].is_boolean())
        throw bad(key, "true or false");
    return j[key].get<bool>();
}

// Absent, null and empty text all return an invalid QDate, so callers test isValid before using
// the result.
QDate dateOf(const json& j, const char* key, bool required)
{
    const QString text = textOf(j, key, required);
    if (text.isEmpty())
        return QDate();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw bad(key, "a date yyyy-mm-dd");
    return d;
}

// The PPh rate as a fraction ("0.03"), held in ten-thousandths.
std::optional<int> rateOf(const json& j)
{
    const std::optional<Money> r = moneyOf(j, "rate");
    if (!r)
        return std::nullopt;
    // The raw value must lie between 0 and RateScale inclusive. This keeps the cast to int in
    // range.
    if (r->isNegative() || r->raw() > RateScale)
        throw bad("rate", "a fraction from 0 to 1 (0.02 for 2%)");
    return static_cast<int>(r->raw());
}

json readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("cannot read %1").arg(path)};
    // Parsing runs without exceptions, so malformed text yields a discarded value. An array or a
    // scalar at the top level is refused as well.
    const json doc = json::parse(file.readAll().toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw UsageError{QStringLiteral("%1 is not a JSON object").arg(path)};
    return doc;
}

// Prints the message as printMessage does and returns 1, so callers can end with return
// refused(m).
int refused(const SpendingMessage& m)
{
    if (!m.caption.isEmpty())
        CliContext::err() << m.caption << '\n';
    if (!m.title.isEmpty())
        CliContext::err() << m.title << '\n';
    CliContext::err() << m.text << '\n';
    return 1;
}

// Reads the optional "note" object. "items" must be an array of objects, each needing "line".
// Every item is marked chosen. An item with no "amount" gets unit price times volume, so volume 3
// at 5000 gives 15000. A missing volume or price counts as zero.
SpendingNote noteOf(const json& j)
{
    if (!j.is_object())
        throw bad("note", "an object");
    SpendingNote n;
    n.namaToko = textOf(j, "shop");
    n.alamatToko = textOf(j, "address");
    n.npwp = textOf(j, "npwp");
    n.noNota = textOf(j, "number");
    n.tanggalNota = dateOf(j, "date", false);
    n.telp = textOf(j, "telephone");
    n.handphone = textOf(j, "mobile");
    if (!j.contains("items") || !j["items"].is_array())
        throw bad("items", "a list of the note's items");
    for (const json& i : j["items"]) {
        if (!i.is_object())
            throw bad("items", "a list of objects");
        NoteItem item;
        item.idRapbsPeriode = textOf(i, "line", true);
        item.pilih = true;
        item.volumeBelanja = integerOf(i, "volume").value_or(0);
        item.hargaSatuanBelanja = moneyOf(i, "unit_price").value_or(Money());
        item.jumlahBelanja = moneyOf(i, "amount").value_or(item.hargaSatuanBelanja * item.volumeBelanja);
        n.items << item;
    }
    return n;
}

// Null for an empty text.
ordered_json textOrNull(const QString& s)
{
    return s.isEmpty() ? ordered_json(nullptr) : ordered_json(s.toStdString());
}

// Builds the output JSON: the note id and voucher, the booked date, whether rows were re-sorted,
// and one object per written row, with empty ids and the tax flag written as null.
ordered_json rowsJson(const WrittenSpending& w)
{
    ordered_json rows = ordered_json::array();
    for (const WrittenRow& r : w.rows) {
        ordered_json j;
        j["id_kas_umum"] = r.idKasUmum.toStdString();
        j["id_ref_bku"] = r.idRefBku;
        j["parent_id_kas_umum"] = textOrNull(r.parentIdKasUmum);
        j["id_kas_nota"] = textOrNull(r.idKasNota);
        j["id_rapbs_periode"] = r.idRapbsPeriode.toStdString();
        j["uraian"] = r.uraian.toStdString();
        j["saldo"] = r.saldo.toPlainText().toStdString();
        j["pajak"] = textOrNull(r.taxFlag);
        rows.push_back(j);
    }
    ordered_json out;
    out["id_kas_nota"] = textOrNull(w.idKasNota);
    out["no_bukti"] = w.noBukti.toStdString();
    out["tanggal_transaksi"] = w.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    out["re_sorted"] = w.reSorted;
    out["rows"] = rows;
    return out;
}

} // namespace

// Reads the JSON file, builds the entry from the budget's month, runs the entry's checks in order,
// and saves only when none refuses. Every refusal returns 1 before any commit.
int cmdLedgerSpend(CliContext& c)
{
    const json j = readFile(c.arg(2, "JSON file of the entry"));
    const QString budget = textOf(j, "budget", true);
    const QString payment = textOf(j, "payment", true);
    if (payment != QLatin1String("cash") && payment != QLatin1String("bank"))
        throw bad("payment", "\"cash\" or \"bank\"");
    const std::optional<qint64> month = integerOf(j, "month");
    // Month must be present and an integer from 1 to 12.
    if (!month || *month < 1 || *month > 12)
        throw bad("month", "the open month, 1 to 12");
    c.openYear();
    Database& db = c.dm.Con1;
    const bool silpa = c.budgetSource(budget) > 30;
    const WorkPaperSession session = fileSession(c);

    SpendingStart start;
    start.idAnggaran = budget;
    start.silpa = silpa;
    start.bank = payment == QLatin1String("bank");
    start.budgetYear = c.year;
    start.year = c.year;
    start.month = static_cast<int>(*month);
    // The period id is 80 plus the month, so month 3 gives 83.
    start.idPeriode = 80 + start.month;
    // The month's cash and bank closing balances seed the entry's starting balances.
    const LedgerBooks books = LedgerBookReader(db).read(budget, start.year, start.month, silpa);
    start.saldoTunai = books.saldoTunai;
    start.saldoBank = books.saldoBank;
    start.tanggalLaporanSebelum = previousReportApproval(db, c.year);
    SpendingEntry entry(db, start, session.userId, session.bentukPendidikan);
    // The entry's own start checks, the open month of the budget first (the rule save reads again).
    const SpendingPreparation prep = entry.prepare();
    // A refused preparation stops the command before any input is read beyond budget, payment and
    // month.
    if (prep.refusal)
        return refused(*prep.refusal);

    SpendingInput in;
    in.kodeRekening = textOf(j, "account", true);
    in.idRapbsPeriode = textOf(j, "line");
    in.date = dateOf(j, "date", false);
    // A missing date takes the date proposed by prepare.
    if (!in.date.isValid())
        in.date = prep.proposedDate;
    in.noBukti = textOf(j, "voucher");
    in.kenanga = boolOf(j, "kenanga");
    // An absent "taxes" becomes an empty object, so "use" and "npwp" default to true and the
    // amounts are left to the proposal.
    const json taxes = j.contains("taxes") ? j["taxes"] : json::object();
    if (!taxes.is_object())
        throw bad("taxes", "an object");
    in.usesTax = boolOf(taxes, "use").value_or(true);
    in.npwp = boolOf(taxes, "npwp").value_or(true);
    in.rate = rateOf(taxes);
    in.ppn = moneyOf(taxes, "ppn");
    in.pph = moneyOf(taxes, "pph");
    const bool yes = boolOf(j, "yes").value_or(false);

    // The account must exist in ref_rekening, because its tax flags set the form's account kind.
    const std::optional<AccountTaxFlags> flags = readAccountTaxFlags(db, in.kodeRekening);
    if (!flags)
        throw UsageError{QStringLiteral("no account %1 in ref_rekening").arg(in.kodeRekening)};
    // A plan line is optional. A given line that the entry cannot find is a usage error.
    const std::optional<SpendingLine> line = in.idRapbsPeriode.isEmpty() ? std::nullopt : entry.line(in.idRapbsPeriode);
    if (!in.idRapbsPeriode.isEmpty() && !line)
        throw UsageError{QStringLiteral("no plan line %1 in the budget's periods").arg(in.idRapbsPeriode)};

    SpendingForm form;
    form.bank = start.bank;
    form.accountKind = taxKindFromFlags(*flags);
    form.kenanga = in.kenanga;
    form.usesTax = in.usesTax;
    form.npwp = in.npwp;
    form.rate = in.rate;
    form.lineChosen = line.has_value();
    // Without a chosen line, the line's remaining amount counts as zero.
    form.totalKeg = line ? line->sisa : Money();
    form.date = in.date;
    form.volume = integerOf(j, "volume").value_or(0);
    form.hargaSatuan = moneyOf(j, "unit_price").value_or(Money());
    in.volume = form.volume;
    // The balance at the entry's date becomes the form's spending cap, and the note check uses the
    // same limit.
    const SpendingBalance balance = entry.balance(in.date, form.totalKeg);
    form.maxBelanja = balance.balance;
    // With a note, the amount is the note's total. Without one, the amount is "amount", or else
    // unit price times volume.
    if (j.contains("note")) {
        in.note = noteOf(j["note"]);
        if (const auto m = noteCheck(*in.note, start.bank, balance.balance))
            return refused(*m);
        if (line) {
            const SplitNote split = entry.splitNote(in.kodeRekening, line->idRefKode, in.note->total(), in.usesTax,
                                                    in.kenanga.value_or(false));
            // A split note was found for this line and account. Without "merge_earlier_notes":
            // true the notice, question and refusal are printed and the command exits 1. With it,
            // the found note ids are passed on to save as replaced notes.
            if (split.found()) {
                if (!boolOf(j, "merge_earlier_notes").value_or(false)) {
                    refused(splitNoteNotice());
                    CliContext::err() << splitNoteQuestion().text << '\n';
                    CliContext::err() << QStringLiteral("(\"merge_earlier_notes\": true menjawab \"Yes\")") << '\n';
                    return refused(splitNoteRefusal());
                }
                in.replacedNotes = split.noteIds;
            }
        }
        form.amount = in.note->total();
    } else {
        const std::optional<Money> amount = moneyOf(j, "amount");
        form.amount = amount.value_or(form.hargaSatuan * form.volume);
    }
    in.amount = form.amount;
    const TaxAmounts proposed = entry.proposedTaxes(in);
    // A given ppn or pph overrides the proposed tax. When neither the input nor the proposal has a
    // value, the tax is zero.
    form.ppn = in.ppn.value_or(proposed.ppn.value_or(Money()));
    form.pph = in.pph.value_or(proposed.pph.value_or(Money()));
    // A check that is not a question ends the command at once. Every question is answered by the
    // single "yes" flag, so one false answer stops at the first question.
    for (const SpendingMessage& m : okChecks(form)) {
        if (!m.isQuestion())
            return refused(m);
        if (!yes) {
            refused(m);
            CliContext::err() << QStringLiteral("(\"yes\": true menjawab \"Ya\")") << '\n';
            return 1;
        }
    }
    // The entry is committed before printing, so the JSON always describes rows already saved.
    const WrittenSpending w = entry.save(in);
    c.dm.CommitCon();
    CliContext::out() << QString::fromStdString(rowsJson(w).dump(2)) << '\n';
    return 0;
}
