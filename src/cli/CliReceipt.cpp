// receipt commands: the months window's "Penerimaan Transfer" without its dialog, as JSON.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "budget/WorkPaperService.h"
#include "cashbook/FundReceipt.h"
#include "core/ProgressObserver.h"
#include "sync/MonthSync.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

void printMessage(const ReceiptMessage& m)
{
    // Caption, optional title and text go to the error stream, one per line.
    CliContext::err() << m.caption << '\n';
    if (!m.title.isEmpty())
        CliContext::err() << m.title << '\n';
    CliContext::err() << m.text << '\n';
}

int add(CliContext& c, const QString& budget)
{
    const WorkPaperSession session = fileSession(c);
    FundReceipt service(c.dm.Con1, c.year, session.userId, session.bentukPendidikan);
    // From 2023 the tranches of BOS come from the server's transfer data, fetched first as the window does.
    if (c.year >= 2023 && c.budgetSource(budget) == 1) {
        ProgressObserver quiet;
        const MonthServerResult fetched = MonthSync(c.dm.Con1, monthServerContext(c, session), quiet).fetchTransfers(budget);
        if (!fetched.ok()) {
            CliContext::err() << fetched.status << '\n' << fetched.panel << '\n';
            return 1;
        }
    }
    ReceiptPreparation p = service.prepare(budget);
    // prepare can refuse outright; its message is printed and the command exits 1.
    if (p.refusal) {
        printMessage(*p.refusal);
        return 1;
    }
    ReceiptDialog& d = p.dialog;
    const QString trancheText = c.option("tranche");
    if (!trancheText.isEmpty()) {
        bool ok = false;
        const int tranche = trancheText.toInt(&ok);
        // The number must be one of d.tranches. Non-numeric text gives -1 and is refused, and the
        // error lists the dialog's entries.
        const int index = ok ? static_cast<int>(d.tranches.indexOf(tranche)) : -1;
        if (index < 0)
            throw UsageError{QStringLiteral("--tranche %1 is not offered; the dialog offers %2")
                                 .arg(trancheText, d.entries.join(QStringLiteral(", ")))};
        // The selection is switched only when it differs and the dialog is not locked. A locked
        // dialog keeps its selection, though input.tranche still takes the number given.
        if (index != d.selectedIndex && !d.locked)
            service.selectTranche(d, index);
    }
    ReceiptInput input;
    input.tranche = trancheText.isEmpty() ? d.tranche() : trancheText.toInt();
    const QString dateText = c.option("date");
    // Without --date the dialog's proposed date is used. A given date must be in yyyy-MM-dd form,
    // or the invalid QDate is refused.
    input.date = dateText.isEmpty() ? d.proposedDate : QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!input.date.isValid())
        throw UsageError{QStringLiteral("--date is not a date (yyyy-mm-dd): %1").arg(dateText)};
    const QString amountText = c.option("amount");
    if (amountText.isEmpty()) {
        input.amount = d.proposedAmount;
    } else {
        // Without --amount the dialog's proposed amount is used; text that Money::parse cannot
        // read is refused.
        const std::optional<Money> m = Money::parse(amountText);
        if (!m)
            throw UsageError{QStringLiteral("--amount is not an amount: %1").arg(amountText)};
        input.amount = *m;
    }
    // checkAmount returns a question when the amount needs confirming. Without --yes it is printed
    // and nothing is saved; with --yes the save goes ahead.
    if (const auto question = checkAmount(d.amounts, input.amount); question && !c.flag("yes")) {
        printMessage(*question);
        CliContext::err() << QStringLiteral("(--yes menjawab \"Yes\")") << '\n';
        return 1;
    }
    // The save and then the commit make the booking lasting; the written row's fields are printed
    // as JSON.
    const WrittenReceipt w = service.save(d, input);
    c.dm.CommitCon();
    ordered_json j;
    j["id_kas_umum"] = w.idKasUmum.toStdString();
    j["no_bukti"] = w.noBukti.toStdString();
    j["uraian"] = w.uraian.toStdString();
    j["tanggal_transaksi"] = w.date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    j["saldo"] = amount(w.amount);
    j["tahap"] = w.tranche;
    print(j);
    return 0;
}

int list(CliContext& c, const QString& budget)
{
    const WorkPaperSession session = fileSession(c);
    // Listing only reads, so nothing is committed here.
    FundReceipt service(c.dm.Con1, c.year, session.userId, session.bentukPendidikan);
    const ReceiptList l = service.list(budget);
    ordered_json receipts = ordered_json::array();
    for (const BookedReceipt& r : l.receipts) {
        ordered_json j;
        j["id_kas_umum"] = r.idKasUmum.toStdString();
        j["tanggal_transaksi"] = r.date.toStdString();
        j["no_bukti"] = r.noBukti.toStdString();
        j["uraian"] = r.uraian.toStdString();
        j["saldo"] = amount(r.amount);
        j["tahap"] = r.tranche;
        receipts.push_back(j);
    }
    ordered_json tranches = ordered_json::array();
    for (const TrancheTotal& t : l.tranches) {
        ordered_json j;
        j["tahap"] = t.tranche;
        j["tanggal_aktivasi"] = t.firstDate.toStdString();
        j["saldo_awal_bank"] = amount(t.received);
        tranches.push_back(j);
    }
    print(ordered_json{{"receipts", receipts}, {"tranches", tranches}});
    return 0;
}

} // namespace

int cmdReceipt(CliContext& c)
{
    const QString sub = c.arg(1, "receipt command (add, list)");
    if (sub != QLatin1String("add") && sub != QLatin1String("list"))
        throw UsageError{QStringLiteral("unknown receipt command: %1").arg(sub)};
    // --budget is required before the year file is opened, so a missing option fails without
    // touching data.
    const QString budget = c.requiredOption("budget");
    c.openYear();
    c.budgetSource(budget);
    return sub == QLatin1String("add") ? add(c, budget) : list(c, budget);
}
