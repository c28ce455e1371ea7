/*
 * Moves money between the bank and cash of a budget's open ledger month as a pair of kas_umum
 * rows. open builds the dialog state (balances, date range, direction) or returns a refusal.
 * choose and changeDate update that state and recompute the ceiling through prepare. save
 * re-checks the month and the limit under the write lock, then inserts the transfer row and a
 * counter row whose parent is the transfer row. The dialog is plain data the caller keeps between
 * calls; save works on a copy and recomputes the month, the SiLPA flag and the limit itself.
 */
#include "cashbook/BankTransfer.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/LedgerWrite.h"
#include "core/DateText.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

TransferMessage saldoInfo(const QString& text)
{
    return {QStringLiteral("Informasi Saldo"), QString(), text};
}

TransferMessage transactionInfo(const QString& text)
{
    return {QStringLiteral("Informasi Transaksi"), QString(), text};
}

Money notBelowZero(const Money& m)
{
    return m.isNegative() ? Money() : m;
}

} // namespace

// Tarik is code 3 and Setor code 5; for a SiLPA budget both are 20 higher, giving 23 and 25, the
// codes that silpaBankLeft counts as leaving and entering the bank.
int TransferDialog::code() const
{
    const int regular = kind == TransferKind::Tarik ? 3 : 5;
    return silpa ? regular + 20 : regular;
}

// The counter row's codes are 12 and 13, or 32 and 33 for a SiLPA budget.
int TransferDialog::counterCode() const
{
    const int regular = kind == TransferKind::Tarik ? 12 : 13;
    return silpa ? regular + 20 : regular;
}

BankTransfer::BankTransfer(Database& db, int budgetYear, QString updaterId)
    : m_db(db), m_year(budgetYear), m_updaterId(std::move(updaterId))
{
}

// Sums only the month's half-open range [start, nextStart). The aggregate always yields a row, and
// ifnull turns an empty month into zero.
Money BankTransfer::silpaBankLeft(const QString& idAnggaran, const LedgerMonth& m)
{
    // SiLPA money that came into the bank (opening, receipts, interest, deposits) less what left it.
    Statement st(m_db,
                 QStringLiteral("select ifnull(sum(case when id_ref_bku in (28,22,26,25) then saldo else 0 end),0) "
                                "- ifnull(sum(case when id_ref_bku in (23,27,34) then saldo else 0 end),0) "
                                "from kas_umum where id_anggaran=:id and soft_delete=0 "
                                "and tanggal_transaksi >= :start and tanggal_transaksi < :next"));
    st.bind(":id", idAnggaran).bind(":start", isoDate(m.start)).bind(":next", isoDate(m.nextStart));
    return st.step() ? st.money(0) : Money();
}

TransferOpening BankTransfer::open(const QString& idAnggaran)
{
    TransferOpening result;
    TransferDialog& d = result.dialog;
    d.idAnggaran = idAnggaran;
    d.silpa = isSilpaBudget(m_db, idAnggaran);
    const std::optional<LedgerMonth> month = openLedgerMonth(m_db, idAnggaran, d.silpa);
    // A month that cannot be written ends open here, with the ledger refusal passed on as a
    // message.
    if (const std::optional<Refusal> r = ledgerWriteRefusal(month, month ? month->start : QDate())) {
        result.refusal = TransferMessage{r->caption, r->title, r->text};
        return result;
    }
    d.month = *month;

    DUMAHelper helper(m_db, m_year, m_updaterId);
    const TBalanceSummary s = helper.PeriodBalance(idAnggaran, d.month.year(), d.month.month(), 1, 1);
    // A SiLPA budget takes its bank side from silpaBankLeft instead of the helper's non-cash
    // balance; the cash side always comes from the helper.
    d.saldoBank = d.silpa ? silpaBankLeft(idAnggaran, d.month) : s.saldo_nontunai;
    d.saldoTunai = s.saldo_tunai;
    // A bank in the red has nothing to withdraw either.
    if (d.saldoBank.isZero() || d.saldoBank.isNegative()) {
        // The flag makes choose keep forcing Setor later.
        d.kind = TransferKind::Setor;
        d.statusRekBankKosong = true;
    }

    const LedgerBooks books = LedgerBookReader(m_db).read(idAnggaran, d.month.year(), d.month.month(), d.silpa);
    // Refuses only when both books are zero; an empty bank with cash left still opens, forced to
    // Setor.
    if (books.saldoBank.isZero() && books.saldoTunai.isZero()) {
        result.refusal = saldoInfo(QStringLiteral("Tidak ada saldo bank dan tunai "));
        return result;
    }

    d.minDate = d.month.start;
    d.maxDate = d.month.end;
    const std::optional<QDate> latest = latestTransactionDate(m_db, idAnggaran, d.month.year(), d.month.month());
    // The start date is the latest transaction date clamped into the month, or the month's first
    // day when there are no transactions.
    d.edDateStart = latest ? qBound(d.minDate, *latest, d.maxDate) : d.minDate;
    d.date = d.edDateStart;
    prepare(d, result.notices, true);
    return result;
}

void BankTransfer::prepare(TransferDialog& d, QList<TransferMessage>& notices, bool first)
{
    // The voucher number depends on code(), so it is drawn again whenever the kind changes.
    d.noBukti = nextVoucherNumber(m_db, d.code(), false);
    // On first opening the ceiling is the side being drawn from (bank for Tarik, cash for Setor),
    // floored at zero. Later calls use the dated maximumOn.
    if (first)
        d.maxSaldoDB = notBelowZero(d.kind == TransferKind::Tarik ? d.saldoBank : d.saldoTunai);
    else
        d.maxSaldoDB = maximumOn(d, d.kind, d.date);
    // A zero ceiling disables the amount field and adds a notice.
    d.amountEnabled = !d.maxSaldoDB.isZero();
    if (!d.amountEnabled)
        notices << transactionInfo(QStringLiteral("Tidak dapat melakukan ") +
                                   (d.kind == TransferKind::Tarik ? QStringLiteral("Tarik") : QStringLiteral("Setor")) +
                                   QStringLiteral(" Tunai, karena maximal Rp. 0,-"));
}

QList<TransferMessage> BankTransfer::choose(TransferDialog& d, TransferKind kind)
{
    QList<TransferMessage> notices;
    d.kind = kind;
    // The kind is set first and then overridden, so the caller gets Setor together with the
    // notice.
    if (d.statusRekBankKosong && kind != TransferKind::Setor) {
        notices << saldoInfo(QStringLiteral("Tidak dapat dipilih karena tidak ada saldo bank !!!"));
        d.kind = TransferKind::Setor;
    }
    prepare(d, notices, false);
    return notices;
}

QList<TransferMessage> BankTransfer::changeDate(TransferDialog& d, const QDate& date)
{
    // A date outside the active month throws instead of being clamped.
    if (!d.month.contains(date))
        throw TolipError(QStringLiteral("tanggal %1 di luar bulan aktif (%2 - %3)")
                             .arg(isoDate(date), isoDate(d.month.start), isoDate(d.month.end)));
    d.date = date;
    QList<TransferMessage> notices;
    prepare(d, notices, false);
    return notices;
}

Money BankTransfer::maximumOn(const TransferDialog& d, TransferKind kind, const QDate& date)
{
    DUMAHelper helper(m_db, m_year, m_updaterId);
    const int y = d.month.year(), m = d.month.month();
    const TBalanceSummary upTo = helper.PeriodBalance(d.idAnggaran, y, m, date.day(), 2);
    const TBalanceSummary after = helper.PeriodBalance(d.idAnggaran, y, m, date.day(), 3);
    const bool bank = kind == TransferKind::Tarik;
    const Money b = bank ? upTo.saldo_nontunai : upTo.saldo_tunai;
    const Money l = bank ? after.saldo_nontunai : after.saldo_tunai;
    // Example: b 500 and l -200 gives 300; b 100 and l 300 gives 100; a negative result becomes
    // zero.
    return notBelowZero(b >= l ? b + l : b);
}

std::optional<TransferMessage> BankTransfer::checkAmount(const Money& amount)
{
    if (amount.isZero() || amount.isNegative())
        return transactionInfo(QStringLiteral("Transaksi Rp. 0 tidak dapat dilanjutkan"));
    return std::nullopt;
}

// The warning the caller shows before saving; save itself does not check it.
TransferMessage BankTransfer::confirmation()
{
    return {QStringLiteral("Warning Input Bank"), QString(),
            QStringLiteral("Hati hati dalam proses Tarik Tunai, Setor Tunai ataupun Pengembalian. Dapat mengakibatkan "
                           "anggaran tidak seimbang (unbalance), Apakah ingin dilanjutkan ?")};
}

WrittenTransfer BankTransfer::save(const TransferDialog& dialog, const TransferInput& in)
{
    // The file's write lock first, then the rule: the dialog's state may be stale (another command or program
    // closed the month), and nothing can close it between this check and the rows.
    WriteTransaction tx(m_db, "bank_transfer");
    // The month comes from in.date, not from the dialog's stored month.
    const LedgerMonth month = requireLedgerMonthOpen(m_db, dialog.idAnggaran, in.date);
    TransferDialog d = dialog;
    d.silpa = isSilpaBudget(m_db, d.idAnggaran);
    d.month = month;
    d.kind = in.kind;
    if (const auto refusal = checkAmount(in.amount))
        throw TolipError(refusal->text);
    Money limit = maximumOn(d, in.kind, in.date);
    // For a SiLPA Tarik, the SiLPA money left in the bank also caps the amount: a limit of
    // 1.000.000 with 600.000 left becomes 600.000.
    if (in.kind == TransferKind::Tarik && d.silpa)
        limit = qMin(limit, notBelowZero(silpaBankLeft(d.idAnggaran, d.month)));
    if (in.amount > limit)
        throw TolipError(QStringLiteral("Jumlah %1 melebihi maximal Rp. %2,- pada tanggal %3")
                             .arg(in.amount.toDisplay(), limit.toDisplay(), isoDate(in.date)));

    // Checked before the inserts, so the new rows do not affect the answer.
    const bool reSort = needsReSort(m_db, d.idAnggaran, in.date);
    // An empty voucher number from the input draws a fresh one for the transfer code.
    const QString noBukti = in.noBukti.isEmpty() ? nextVoucherNumber(m_db, d.code(), false) : in.noBukti;
    const bool tarik = in.kind == TransferKind::Tarik;

    KasUmumRow row;
    row.id_anggaran = d.idAnggaran;
    row.id_ref_bku = d.code();
    row.tanggal_transaksi = in.date;
    row.no_bukti = noBukti;
    row.uraian = tarik ? QStringLiteral("Tarik Tunai") : QStringLiteral("Setor Tunai");
    row.saldo = in.amount;
    WrittenTransfer w;
    w.transfer = {insertKasUmum(m_db, row, m_updaterId),
                  QString(),
                  row.id_ref_bku,
                  row.tanggal_transaksi,
                  row.no_bukti,
                  row.uraian,
                  row.saldo};

    // The counter row shares the date, voucher and amount and differs only in code, parent and
    // uraian.
    KasUmumRow counter = row;
    counter.id_ref_bku = d.counterCode();
    counter.parent_id_kas_umum = w.transfer.idKasUmum;
    counter.uraian = tarik ? QStringLiteral("Pergeseran uang di Bank") : QStringLiteral("Pergeseran uang ke Bank");
    w.counter = {insertKasUmum(m_db, counter, m_updaterId),
                 counter.parent_id_kas_umum,
                 counter.id_ref_bku,
                 counter.tanggal_transaksi,
                 counter.no_bukti,
                 counter.uraian,
                 counter.saldo};

    // The re-sort covers the whole month and runs inside the same transaction as the inserts.
    if (reSort)
        dbReSortBKU(m_db, d.idAnggaran, d.month.start, d.month.end);
    w.reSorted = reSort;
    // Any throw before this point leaves the transaction uncommitted.
    tx.commit();
    return w;
}
