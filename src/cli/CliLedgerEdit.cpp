// ledger transfer and ledger delete: the ledger window's writing commands, answered from the command line.
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "budget/WorkPaperService.h"
#include "cashbook/BankTransfer.h"
#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerDeletion.h"
#include "cashbook/LedgerMonth.h"
#include "core/Refusal.h"
#include "db/Statement.h"

#include <QDate>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// Writes to standard error: the caption and the title only when they are non-empty, then the text
// always, each on its own line.
void printMessage(const TransferMessage& m)
{
    if (!m.caption.isEmpty())
        CliContext::err() << m.caption << '\n';
    if (!m.title.isEmpty())
        CliContext::err() << m.title << '\n';
    CliContext::err() << m.text << '\n';
}

// Builds one written ledger row as JSON. An empty parent id becomes JSON null rather than an empty
// string, the date is formatted yyyy-MM-dd, and the balance uses Money's plain-text form.
ordered_json rowJson(const WrittenTransferRow& r)
{
    ordered_json j;
    j["id_kas_umum"] = text(r.idKasUmum);
    j["parent_id_kas_umum"] =
        r.parentIdKasUmum.isEmpty() ? ordered_json(nullptr) : ordered_json(text(r.parentIdKasUmum));
    j["id_ref_bku"] = r.idRefBku;
    j["tanggal_transaksi"] = text(r.tanggalTransaksi.toString(QStringLiteral("yyyy-MM-dd")));
    j["no_bukti"] = text(r.noBukti);
    j["uraian"] = text(r.uraian);
    j["saldo"] = text(r.saldo.toPlainText());
    return j;
}

// Bad options throw UsageError. Refusals from the transfer service are printed and give exit 1.
// Only a completed save is committed and printed as JSON with exit 0, so every earlier return
// leaves the ledger unwritten.
int transfer(CliContext& c)
{
    const QString budget = c.requiredOption("budget");
    const QString kindText = c.requiredOption("kind");
    if (kindText != QLatin1String("tarik") && kindText != QLatin1String("setor"))
        throw UsageError{QStringLiteral("--kind must be tarik or setor: %1").arg(kindText)};
    const TransferKind kind = kindText == QLatin1String("tarik") ? TransferKind::Tarik : TransferKind::Setor;
    // --amount has no default, so its absence is reported here before moneyOption parses it.
    if (c.option("amount").isEmpty())
        throw UsageError{QStringLiteral("missing --amount")};
    const Money amount = moneyOption(c, "amount");
    const QString dateText = c.option("date");
    // An absent --date yields an invalid QDate and keeps the dialog's own date. Only a given but
    // unparsable text, such as "2024-02-30", is refused.
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    if (!dateText.isEmpty() && !date.isValid())
        throw UsageError{QStringLiteral("--date is a date yyyy-mm-dd: %1").arg(dateText)};
    // The year must be open before the service is built, because BankTransfer takes c.dm.Con1 and
    // c.year.
    c.openYear();
    c.budgetSource(budget);
    const WorkPaperSession session = fileSession(c);
    BankTransfer service(c.dm.Con1, c.year, session.userId);

    // open can refuse before any dialog state exists. Its notices are kept so they can be printed
    // if a later step ends the command.
    TransferOpening opening = service.open(budget);
    if (opening.refusal) {
        printMessage(*opening.refusal);
        return 1;
    }
    TransferDialog& d = opening.dialog;
    QList<TransferMessage> notices = opening.notices;
    // choose runs only when the requested kind differs from the dialog's current kind, and its
    // notices replace the opening ones.
    if (kind != d.kind)
        notices = service.choose(d, kind);
    if (date.isValid() && date != d.date) {
        // The dialog's date picker stops at the open month: the rule of every ledger write, as save reads it.
        if (const std::optional<Refusal> r = ledgerWriteRefusal(d.month, date))
            throw RefusedError(*r);
        // changeDate's notices are appended to those already gathered, so all of them can be shown
        // together on a later refusal.
        notices << service.changeDate(d, date);
    }
    // A refused choice or an amount field that the dialog disables ends here, as the dialog allows nothing more.
    if (d.kind != kind || !d.amountEnabled) {
        for (const TransferMessage& m : notices)
            printMessage(m);
        return 1;
    }
    if (const auto refusal = BankTransfer::checkAmount(amount)) {
        printMessage(*refusal);
        return 1;
    }
    // The dialog's maxSaldoDB caps the amount. The message shows the cap in its display form.
    if (amount > d.maxSaldoDB) {
        CliContext::err() << QStringLiteral("Jumlah maximal Rp. %1,-").arg(d.maxSaldoDB.toDisplay()) << '\n';
        return 1;
    }
    // Date and voucher number come from the dialog state, so the date is the one changeDate set,
    // or the dialog's default when --date was not given.
    TransferInput in;
    in.kind = d.kind;
    in.date = d.date;
    in.amount = amount;
    in.noBukti = d.noBukti;
    // The save is committed right away, so a failure while printing cannot undo it.
    const WrittenTransfer w = service.save(d, in);
    c.dm.CommitCon();
    ordered_json j;
    j["id_anggaran"] = text(budget);
    j["jenis"] = text(d.kindText());
    // Two rows are written, in a fixed order: the transfer row, then its counter row.
    j["rows"] = ordered_json::array({rowJson(w.transfer), rowJson(w.counter)});
    j["re_sorted"] = w.reSorted;
    print(j);
    return 0;
}

// YesNo and any value not listed in the switch both map to "yes_no".
const char* buttonsName(DeletionButtons b)
{
    switch (b) {
    case DeletionButtons::OkCancel:
        return "ok_cancel";
    case DeletionButtons::TidakYa:
        return "tidak_ya";
    case DeletionButtons::YesNo:
        break;
    }
    return "yes_no";
}

// Turns a deletion plan into JSON: each question with its button texts and the text of its default
// button, the ledger ids the plan covers, and the note id, or null when it is empty.
ordered_json planJson(const DeletionPlan& p)
{
    ordered_json questions = ordered_json::array();
    for (const DeletionQuestion& q : p.questions) {
        ordered_json j;
        j["caption"] = text(q.caption);
        j["title"] = text(q.title);
        j["text"] = text(q.text);
        j["buttons"] = buttonsName(q.buttons);
        j["yes"] = text(q.yesText());
        j["no"] = text(q.noText());
        j["default"] = text(q.defaultIsYes ? q.yesText() : q.noText());
        j["icon"] = q.icon == DeletionIcon::Warning ? "warning" : "question";
        questions.push_back(std::move(j));
    }
    ordered_json ids = ordered_json::array();
    for (const QString& id : p.kasUmumIds)
        ids.push_back(text(id));
    ordered_json j;
    j["id_kas_umum"] = text(p.idKasUmum);
    j["id_ref_bku"] = p.idRefBku;
    j["questions"] = std::move(questions);
    j["kas_umum"] = std::move(ids);
    j["kas_umum_nota"] = p.idKasNota.isEmpty() ? ordered_json(nullptr) : ordered_json(text(p.idKasNota));
    return j;
}

// Only --row is given, so the row's budget is looked up in kas_umum first. That budget decides
// both the SiLPA variant and the plan.
int remove(CliContext& c)
{
    const QString rowId = c.requiredOption("row");
    c.openYear();
    QString budget;
    {
        Statement st(c.dm.Con1, QStringLiteral("select id_anggaran from kas_umum where id_kas_umum=:id"));
        st.bind(":id", rowId);
        // An id with no matching kas_umum row is a usage error, and nothing has been written at
        // that point.
        if (!st.step())
            throw UsageError{QStringLiteral("no ledger row %1 in kas_umum").arg(rowId)};
        budget = st.text(0);
    }
    const bool silpa = isSilpaBudget(c.dm.Con1, budget);
    const QString label = DUMAHelper(c.dm.Con1, c.year, QString()).FundLabel();
    LedgerDeletion service(c.dm.Con1);
    const DeletionPlan plan = service.plan(rowId, silpa, label);
    ordered_json j = planJson(plan);
    j["variant"] = silpa ? "silpa" : "regular";
    // Nothing is written before every question got its yes.
    if (!plan.questions.isEmpty() && !c.flag("yes")) {
        j["marked"] = 0;
        print(j);
        CliContext::err() << QStringLiteral("(--yes menjawab \"Yes\" pada setiap pertanyaan)") << '\n';
        return 1;
    }
    // marked holds apply's return value. The commit follows apply directly, so no later step can
    // leave the deletion half-recorded.
    j["marked"] = service.apply(plan);
    c.dm.CommitCon();
    print(j);
    return 0;
}

} // namespace

// Dispatches on the second argument. Any other word throws UsageError naming it.
int cmdLedgerEdit(CliContext& c)
{
    const QString sub = c.arg(1, "ledger command (transfer, delete)");
    if (sub == QLatin1String("transfer"))
        return transfer(c);
    if (sub == QLatin1String("delete"))
        return remove(c);
    throw UsageError{QStringLiteral("unknown ledger command: %1").arg(sub)};
}
