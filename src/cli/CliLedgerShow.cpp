// ledger show: the ledger window's three books of a month and its tax lines, as JSON.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerBooks.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// Builds one object per row plus the book's closing balance under "saldo". Unlike the edit
// commands, an empty parent id is written as empty text here. "belanja" appears only in the
// regular variant.
ordered_json bookJson(const QList<LedgerBookRow>& rows, const Money& closing, bool silpa)
{
    ordered_json list = ordered_json::array();
    for (const LedgerBookRow& r : rows) {
        ordered_json j;
        j["id_kas_umum"] = text(r.id_kas_umum);
        j["parent_id_kas_umum"] = text(r.parent_id_kas_umum);
        j["id_ref_bku"] = r.id_ref_bku;
        j["tanggal_transaksi"] = text(r.tanggal_transaksi);
        j["kd_pro"] = text(r.kd_pro);
        j["kd_sub"] = text(r.kd_sub);
        j["kd_keg"] = text(r.kd_keg);
        j["kode_rekening"] = text(r.kode_rekening);
        j["no_bukti"] = text(r.no_bukti);
        j["uraian"] = text(r.uraian);
        j["debit"] = amount(r.debit);
        j["credit"] = amount(r.credit);
        j["balance"] = amount(r.balance);
        j["id_kas_nota"] = text(r.id_kas_nota);
        if (!silpa)
            j["belanja"] = text(r.belanja);
        list.push_back(std::move(j));
    }
    ordered_json book;
    book["rows"] = std::move(list);
    book["saldo"] = amount(closing);
    return book;
}

} // namespace

// --month and --book are both checked before the year file is opened. An empty --book prints all
// four books. For example, --book pajak prints only the tax book with saldoPajak.
int cmdLedgerShow(CliContext& c)
{
    const QString budget = c.requiredOption("budget");
    const int month = c.requiredIntOption("month");
    if (month < 1 || month > 12)
        throw UsageError{QStringLiteral("--month must be 1 to 12: %1").arg(month)};
    const QString only = c.option("book");
    // The order of these names matches the indexes 0 to 3 used below to pick each book.
    static const QStringList names = {QStringLiteral("umum"), QStringLiteral("tunai"), QStringLiteral("bank"),
                                      QStringLiteral("pajak")};
    if (!only.isEmpty() && !names.contains(only))
        throw UsageError{QStringLiteral("--book must be umum, tunai, bank or pajak: %1").arg(only)};
    c.openYear();
    // budgetSource must run after openYear. Its result also decides which columns bookJson writes.
    const bool silpa = DUMAHelper::isSilpaSource(c.budgetSource(budget));
    const LedgerBooks b = LedgerBookReader(c.dm.Con1).read(budget, c.year, month, silpa);

    ordered_json j;
    j["id_anggaran"] = text(budget);
    j["month"] = month;
    j["variant"] = silpa ? "silpa" : "regular";
    ordered_json books;
    // Each book is paired with its own closing balance. The general book, umum, is paired with
    // saldoTotal.
    if (only.isEmpty() || only == names[0])
        books["umum"] = bookJson(b.umum, b.saldoTotal, silpa);
    if (only.isEmpty() || only == names[1])
        books["tunai"] = bookJson(b.tunai, b.saldoTunai, silpa);
    if (only.isEmpty() || only == names[2])
        books["bank"] = bookJson(b.bank, b.saldoBank, silpa);
    if (only.isEmpty() || only == names[3])
        books["pajak"] = bookJson(b.pajak, b.saldoPajak, silpa);
    j["books"] = std::move(books);
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
    return 0;
}
