/*
 * Supports the months window's fund-receipt command in three steps. prepare reads the budget and
 * the months window state, and for fund source 1 from 2023 on also the next tranche in the local
 * salur table. From these it builds the dialog's months, tranche list, date and amount, or returns
 * a refusal. selectTranche and amountsOf work out the planned and received amounts of one tranche.
 * save re-checks the month rule inside one write transaction, then adds the amount to the
 * tranche's aktivasi_bku total and writes the kas_umum ledger row. list reads both tables back,
 * and the free functions build and parse the receipt texts whose tranche the other code later
 * reads by character position.
 */
#include "cashbook/FundReceipt.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerMonth.h"
#include "cashbook/LedgerWrite.h"
#include "cashbook/MonthActivation.h"
#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/IndonesianFormat.h"
#include "core/Refusal.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

// The id_ref_bku of receipt rows; the queries below use the same value as the literal
// id_ref_bku=2.
constexpr int ReceiptCode = 2;

// Built once and indexed by tranche minus one; trancheOfReceipt matches stored rows against these
// prefixes with startsWith, so each text, trailing space included, must stay exactly as
// receiptText writes it.
const QStringList& quarterTexts()
{
    static const QStringList texts = {
        QStringLiteral("Terima dana BOS bulan Januari - Maret "),
        QStringLiteral("Terima dana BOS bulan April - Juni "),
        QStringLiteral("Terima dana BOS bulan Juli - September "),
        QStringLiteral("Terima dana BOS bulan Oktober - November "),
    };
    return texts;
}

ReceiptMessage salurError(const QString& title, const QString& text)
{
    return {QStringLiteral("Error Salur"), title, text};
}

// The first salur row of a tranche not yet booked: its approval date, its net amount, and its
// tranche number.
struct ServerTranche
{
    QDate approved;
    Money amount;
    int tahap = 0;
};

// The months window's rule for "Penerimaan Transfer" (the command enabled: a regular budget whose fund source
// is not frozen) and the dialog's month checks (January activated, a month open), with the window's texts.
std::optional<ReceiptMessage> monthRefusal(const MonthWindowState& w, const QString& fundLabel)
{
    const QString caption = QStringLiteral("Error Penerimaan Anggaran");
    const QString title = QStringLiteral("Tidak dapat meneriman dana ") + fundLabel;
    if (w.frozen)
        return ReceiptMessage{caption, title, w.frozenText.isEmpty() ? DeletionPendingText : w.frozenText};
    // enabledPeriod is the month plus 80 (see prepare), so 81 is January; this case must come
    // before the generic one, since both have enabledActive false and only the text differs.
    const bool januaryInactive = w.buttons.enabledPeriod == 81 && !w.buttons.enabledActive;
    if (januaryInactive)
        return ReceiptMessage{caption, title, QStringLiteral("Anda belum membuat laporan bulan Januari !!!")};
    if (!w.buttons.enabledActive)
        return ReceiptMessage{caption, title, QStringLiteral("Belum ada laporan bulan aktif !!!")};
    return std::nullopt;
}

} // namespace

QString ReceiptDialog::receivedText() const
{
    return amounts.received.toCurrencyDisplay();
}

// Example: 2023, source 1, tranche 2 gives "Terima dana BOSP Tahap 2 2023". Any other source, or
// any year up to 2019, gets a quarter text with the tranche clamped to 1..4, so tranche 0 gives
// the January - Maret text. From 2020 to 2022 source 1 gets BOP below bentuk 5, else BOS.
QString receiptText(int budgetYear, int idRefSumberDana, int bentukPendidikan, int tranche)
{
    QString text;
    if (idRefSumberDana == 1 && budgetYear >= 2023)
        text = QStringLiteral("Terima dana BOSP Tahap %1 ").arg(tranche);
    else if (budgetYear <= 2019 || idRefSumberDana != 1)
        text = quarterTexts().value(qBound(1, tranche, 4) - 1);
    else if (bentukPendidikan < 5)
        text = QStringLiteral("Terima dana BOP Tahap %1 ").arg(tranche);
    else
        text = QStringLiteral("Terima dana BOS Tahap %1 ").arg(tranche);
    return text + QString::number(budgetYear);
}

int trancheOfUraian(const QString& uraian)
{
    // A last four characters that are not a number give 0 and so the older position.
    const int year = uraian.right(4).toInt();
    // Example: "Terima dana BOSP Tahap 1 2023" has its digit at index 23 and gives "1 ", trimmed
    // to 1. The shorter "Terima dana BOS Tahap 2 2021" reads " 2" from index 21. Quarter texts
    // yield letters here, which toInt turns into 0.
    const QString digits = year > 2022 ? uraian.mid(23, 2) : uraian.mid(21, 2);
    return digits.trimmed().toInt();
}

int trancheOfReceipt(const QString& uraian)
{
    const int byPosition = trancheOfUraian(uraian);
    if (byPosition > 0)
        return byPosition;
    // Fallback for quarter texts, whose tranche the position cannot read.
    for (int i = 0; i < quarterTexts().size(); ++i)
        if (uraian.startsWith(quarterTexts()[i]))
            return i + 1;
    return 0;
}

int trancheIndexOfMonth(int budgetYear, int idRefSumberDana, int month)
{
    if (month < 1 || month > 12)
        return 0;
    // For source 1 from 2020 to 2022 there are three tranches, for example month 8 gives 2 and
    // month 9 gives 3. Otherwise quarters apply, and month 7 gives (7-1)/3+1 = 3.
    if (idRefSumberDana == 1 && budgetYear >= 2020 && budgetYear <= 2022)
        return month <= 3 ? 1 : month <= 8 ? 2 : 3;
    return (month - 1) / 3 + 1;
}

// Example: 2021, bentuk 5, tranche 2 of 100.000.000 takes 40% and gives 40.000.000. A tranche
// beyond the year's list gives zero.
Money plannedShare(int budgetYear, int bentukPendidikan, int tranche, const Money& jumlah)
{
    QList<int> percents;
    if (budgetYear >= 2023)
        percents = {50, 50};
    else if (budgetYear <= 2019)
        percents = {20, 40, 20, 20};
    else if (bentukPendidikan < 5)
        percents = {60, 40};
    else
        percents = {30, 40, 30};
    if (tranche < 1 || tranche > percents.size())
        return Money();
    return jumlah.mulRatio(percents[tranche - 1], 100, Money::Rounding::HalfEvenToGrid);
}

std::optional<ReceiptMessage> checkAmount(const ReceiptAmounts& amounts, const Money& amount)
{
    const QString caption = QStringLiteral("Kelebihan Batas");
    const Money rest = amounts.remainder();
    // A zero remainder asks its question whatever the amount. When more was received than planned,
    // the remainder is negative, so any positive amount reaches the second question.
    if (rest.isZero())
        return ReceiptMessage{caption, QString(),
                              QStringLiteral("Anggaran sudah diterima sesuai pembagian yang disalurkan ") +
                                  IndonesianFormat::formatNumber(amounts.planned, 0) +
                                  QStringLiteral(", Apakah masih menerima dana ?")};
    if (amount > rest)
        return ReceiptMessage{caption, QString(),
                              QStringLiteral("Penerimaan melebihi batas maximal ") +
                                  IndonesianFormat::formatNumber(rest, 0) +
                                  QStringLiteral(", Apakah ingin dilanjutkan")};
    return std::nullopt;
}

FundReceipt::FundReceipt(Database& db, int budgetYear, QString updaterId, int bentukPendidikan)
    : m_db(db), m_year(budgetYear), m_updaterId(std::move(updaterId)), m_bentuk(bentukPendidikan)
{
}

ReceiptPreparation FundReceipt::prepare(const QString& idAnggaran)
{
    ReceiptPreparation result;
    ReceiptDialog& d = result.dialog;
    d.idAnggaran = idAnggaran;
    {
        Statement st(m_db, QStringLiteral("select id_ref_sumber_dana, jumlah from anggaran where id_anggaran=:id"));
        st.bind(":id", idAnggaran);
        // A missing budget is an exception, not a refusal message.
        if (!st.step())
            throw TolipError(QStringLiteral("anggaran %1 tidak ditemukan").arg(idAnggaran));
        d.idRefSumberDana = st.integer(0);
        d.jumlah = st.money(1);
    }
    // Non-regular budgets fail with an exception, not with a window refusal.
    if (d.idRefSumberDana >= 30)
        throw TolipError(QStringLiteral("Penerimaan Transfer hanya untuk anggaran reguler (sumber dana di bawah 30)"));

    const MonthWindowState w = readMonthButtons(m_db, m_year, idAnggaran);
    // The open month number, for example enabledPeriod 83 gives 3. It is 0 when the source is
    // frozen or no month is active.
    const int p = !w.frozen && w.buttons.enabledActive ? w.buttons.enabledPeriod - 80 : 0;
    d.openMonth = p;
    const QString label = DUMAHelper(m_db, m_year, m_updaterId).FundLabel();
    // A frozen fund source shows no command at all.
    if (w.frozen) {
        result.refusal = monthRefusal(w, label);
        return result;
    }

    int k = 0;
    std::optional<ServerTranche> server;
    if (m_year >= 2023 && d.idRefSumberDana == 1) {
        int maxTahap = 0;
        {
            // substr at length-5 is the character just before " yyyy", i.e. the one-digit tranche
            // of "… Tahap 1 2023". The max is taken as text and is 0 when nothing is booked.
            Statement st(m_db, QStringLiteral("select ifnull(max(substr(uraian,length(uraian)-5,1)),0) from kas_umum "
                                              "where id_ref_bku=2 and soft_delete=0 and id_anggaran=:id"));
            st.bind(":id", idAnggaran);
            if (st.step())
                maxTahap = st.text(0).toInt();
        }
        // The lowest server tranche above the highest one already booked.
        Statement next(m_db, QStringLiteral("select tanggal_disetujui, nilai_salur_bersih, tahap from salur where "
                                            "jenis='dana_salur' and tahun=:tahun and tahap>:max "
                                            "order by tahap asc limit 1"));
        next.bind(":tahun", m_year).bind(":max", maxTahap);
        if (!next.step()) {
            result.refusal = salurError(QStringLiteral("Sekolah ini belum disalurkan"),
                                        QStringLiteral("Silahkan hubungi dinas untuk konfirmasi salur dari Lembayung"));
            return result;
        }
        ServerTranche t{DUMAHelper::ParseIsoDate(next.text(0).left(10)), next.money(1), next.integer(2)};
        {
            Statement st(m_db, QStringLiteral("select count(1) from kas_umum where id_ref_bku=2 and "
                                              "substr(uraian,length(uraian)-5,1)=:tahap and soft_delete=0 and "
                                              "id_anggaran=:id"));
            st.bind(":tahap", QString::number(t.tahap)).bind(":id", idAnggaran);
            // The server's tranche is already in the ledger; the text depends only on whether that
            // tranche is below 2.
            if (st.step() && st.integer(0) > 0) {
                result.refusal = salurError(QStringLiteral("Informasi Penyaluran"),
                                            t.tahap < 2 ? QStringLiteral("Anda belum menerima penyaluran tahap 2")
                                                        : QStringLiteral("Anda sudah mencatatkan penerimaan Tahap 2"));
                return result;
            }
        }
        // The approval must fall in the budget year and in the open month; p > 0 also refuses when
        // no month is open.
        if (!(t.approved.isValid() && t.approved.year() == m_year && p > 0 && t.approved.month() == p)) {
            result.refusal =
                salurError(QStringLiteral("Sekolah ini belum disalurkan"),
                           QStringLiteral("Sekolah ini belum disalurkan pada bulan ini, penyaluran tahap %1 tanggal %2")
                               .arg(t.tahap)
                               .arg(IndonesianFormat::formatDate(t.approved, QStringLiteral("dd mmmm yyyy"))));
            return result;
        }
        // Months 1..6 belong to tranche 1, later months to tranche 2.
        k = p <= 6 ? 1 : 2;
        server = t;
    } else {
        k = trancheIndexOfMonth(m_year, d.idRefSumberDana, p);
    }

    // Runs after the server checks, so their refusals win. It also refuses every case with p = 0,
    // which guarantees the month 1..12 used below.
    if (const std::optional<ReceiptMessage> refusal = monthRefusal(w, label)) {
        result.refusal = refusal;
        return result;
    }

    d.minDate = QDate(m_year, p, 1);
    // The last day of the open month, e.g. p = 2 in 2024 gives 2024-02-29.
    d.maxDate = d.minDate.addMonths(1).addDays(-1);
    // Fund sources 11 and 12 get one entry that books into tranche k of the month.
    const bool special = m_year >= 2020 && (d.idRefSumberDana == 11 || d.idRefSumberDana == 12);
    if (special) {
        d.entries << QStringLiteral("Penerimaan ") + label +
                         (d.idRefSumberDana == 11 ? QStringLiteral(" Afirmasi") : QStringLiteral(" Kinerja"));
        d.tranches << k;
        d.selectedIndex = 0;
        d.tahapLabel = QStringLiteral("Penerimaan");
    } else {
        // The server's tranche must be offered even when the month would name an earlier one.
        const int count = server ? qMax(k, server->tahap) : k;
        const QString pattern =
            m_year >= 2020 && d.idRefSumberDana == 1 ? QStringLiteral("Tahap %1") : QStringLiteral("Triwulan %1");
        for (int i = 1; i <= count; ++i) {
            d.entries << pattern.arg(i);
            d.tranches << i;
        }
        // k is at least 1 here, since p is 1..12, so the index is never negative.
        d.selectedIndex = (server ? server->tahap : k) - 1;
        d.tahapLabel = m_year >= 2020 && d.idRefSumberDana == 1 ? QStringLiteral("Tahap") : QStringLiteral("Triwulan");
    }

    {
        Statement st(m_db, QStringLiteral("select max(tanggal_transaksi) from kas_umum where id_anggaran=:id and "
                                          "soft_delete=0 and tanggal_transaksi>=:start and tanggal_transaksi<:end"));
        // The end bound is the day after maxDate, so the whole last day counts. The date becomes
        // the latest transaction of the month, or the first of the month when there is none.
        st.bind(":id", idAnggaran).bind(":start", isoDate(d.minDate)).bind(":end", isoDate(d.maxDate.addDays(1)));
        const QDate latest = st.step() && !st.isNull(0) ? DUMAHelper::ParseIsoDate(st.text(0).left(10)) : QDate();
        d.proposedDate = latest.isValid() ? latest : d.minDate;
    }

    // A server tranche fixes the date and, through jumlahSalur, the planned amount, and locks the
    // dialog.
    if (server) {
        d.jumlahSalur = server->amount;
        d.locked = true;
        d.proposedDate = server->approved;
    }
    // selectTranche sets proposedAmount to the remainder, so the server amount must be written
    // after it to win.
    selectTranche(d, d.selectedIndex);
    if (server)
        d.proposedAmount = server->amount;
    return result;
}

void FundReceipt::selectTranche(ReceiptDialog& dialog, int index)
{
    // The index is not checked; tranche() uses value(), so an index out of range yields tranche 0.
    dialog.selectedIndex = index;
    dialog.amounts = amountsOf(dialog, dialog.tranche());
    dialog.proposedAmount = dialog.amounts.proposed();
}

ReceiptAmounts FundReceipt::amountsOf(const ReceiptDialog& dialog, int tranche)
{
    ReceiptAmounts a;
    const QString& id = dialog.idAnggaran;
    if (dialog.idRefSumberDana == 1) {
        a.planned = plannedShare(m_year, m_bentuk, tranche, dialog.jumlah);
    } else {
        // What is left of the budget after the other tranches; the selected one's own receipts are the received
        // part, so that planned - received is what is still to come.
        Statement st(m_db, QStringLiteral("select ifnull(sum(saldo_awal_bank),0) from aktivasi_bku where "
                                          "soft_delete=0 and id_periode<5 and id_periode<>:tranche and "
                                          "id_anggaran=:id"));
        st.bind(":tranche", tranche).bind(":id", id);
        st.step();
        // Example: jumlah 100 with tranche 1 at 30 and tranche 2 at 20 gives tranche 3 a planned
        // 100 - 50 = 50.
        a.planned = dialog.jumlah - st.money(0);
    }
    // A positive server amount replaces either plan.
    if (dialog.jumlahSalur > Money())
        a.planned = dialog.jumlahSalur;

    // For source 1 after 2020 the received part is the sum of ledger receipts whose text names the
    // tranche by position; tranches outside 1..3 count nothing. In 2020 and earlier, and for other
    // sources, it is the tranche's aktivasi_bku total, which save keeps up.
    if (m_year > 2020 && dialog.idRefSumberDana == 1) {
        if (tranche >= 1 && tranche <= 3) {
            Statement st(m_db, QStringLiteral("select uraian, saldo from kas_umum where id_ref_bku=2 and "
                                              "soft_delete=0 and id_anggaran=:id"));
            st.bind(":id", id);
            while (st.step())
                if (trancheOfUraian(st.text(0)) == tranche)
                    a.received += st.money(1);
        }
    } else {
        Statement st(m_db, QStringLiteral("select ifnull(saldo_awal_bank,0) from aktivasi_bku where soft_delete=0 "
                                          "and id_anggaran=:id and id_periode=:tranche"));
        st.bind(":id", id).bind(":tranche", tranche);
        if (st.step())
            a.received = st.money(0);
    }
    return a;
}

QString FundReceipt::nextVoucher()
{
    return nextVoucherNumber(m_db, 2, false);
}

WrittenReceipt FundReceipt::save(const ReceiptDialog& dialog, const ReceiptInput& input)
{
    // All or nothing, also inside a caller's transaction; the file's write lock before the rule is read, so that
    // the month cannot be closed between the check and the receipt.
    WriteTransaction tx(m_db, "fund_receipt");
    {
        // Re-read inside the transaction: the dialog's earlier check may be stale.
        const MonthWindowState w = readMonthButtons(m_db, m_year, dialog.idAnggaran);
        if (const std::optional<ReceiptMessage> m = monthRefusal(w, DUMAHelper(m_db, m_year, m_updaterId).FundLabel()))
            throw RefusedError(Refusal{m->caption, m->title, m->text});
        // The receipt's date lies in the open month of this budget.
        requireLedgerMonthOpen(m_db, dialog.idAnggaran, input.date);
    }
    // The tranche must be one the dialog offered.
    if (!dialog.tranches.contains(input.tranche))
        throw TolipError(QStringLiteral("tahap %1 tidak ada dalam pilihan").arg(input.tranche));
    if (!input.date.isValid() || input.date < dialog.minDate || input.date > dialog.maxDate)
        throw TolipError(QStringLiteral("tanggal %1 di luar bulan aktif (%2 - %3)")
                             .arg(isoDate(input.date), isoDate(dialog.minDate), isoDate(dialog.maxDate)));
    if (input.amount <= Money())
        throw TolipError(QStringLiteral("jumlah transfer harus lebih dari 0"));
    // A locked dialog accepts only the server's tranche, date and amount, exactly as prepared.
    if (dialog.locked && (input.tranche != dialog.tranche() || input.date != dialog.proposedDate ||
                          input.amount != dialog.proposedAmount))
        throw TolipError(QStringLiteral("tahap, tanggal dan jumlah penyaluran ditetapkan oleh server"));

    // The voucher number first: a bad last number stops the receipt before anything is written.
    WrittenReceipt w;
    w.noBukti = nextVoucher();
    // A new id for the ledger row.
    w.idKasUmum = UniqueId();
    w.uraian = receiptText(m_year, dialog.idRefSumberDana, m_bentuk, input.tranche);
    w.date = input.date;
    w.amount = input.amount;
    w.tranche = input.tranche;
    const QString now = Clock::nowText();

    std::optional<Money> total;
    {
        // No soft_delete filter: a soft-deleted total is found too, and the update below revives
        // it with soft_delete=0.
        Statement st(m_db, QStringLiteral("select saldo_awal_bank from aktivasi_bku where id_anggaran=:id and "
                                          "id_periode=:tranche"));
        st.bind(":id", dialog.idAnggaran).bind(":tranche", input.tranche);
        if (st.step())
            total = st.money(0);
    }
    if (total) {
        Statement st(m_db, QStringLiteral("update aktivasi_bku set saldo_awal_bank=:total, soft_delete=0, "
                                          "last_update=:now, updater_id=:user where id_anggaran=:id and "
                                          "id_periode=:tranche"));
        // The amount is added to the existing total, e.g. 30 plus 20 gives 50.
        st.bind(":total", *total + input.amount)
            .bind(":now", now)
            .bind(":user", m_updaterId)
            .bind(":id", dialog.idAnggaran)
            .bind(":tranche", input.tranche);
        st.execute();
    } else {
        // The first receipt of a tranche creates its total, with the receipt date as
        // tanggal_aktivasi.
        Statement st(m_db, QStringLiteral("insert into aktivasi_bku (id_anggaran, id_periode, tanggal_aktivasi, "
                                          "saldo_awal_bank, soft_delete, create_date, last_update, updater_id) "
                                          "values (:id, :tranche, :date, :amount, 0, :now, :now, :user)"));
        st.bind(":id", dialog.idAnggaran)
            .bind(":tranche", input.tranche)
            .bind(":date", isoDate(input.date))
            .bind(":amount", input.amount)
            .bind(":now", now)
            .bind(":user", m_updaterId);
        st.execute();
    }

    Statement ins(m_db, QStringLiteral("insert into kas_umum (id_kas_umum, id_ref_bku, id_anggaran, tanggal_transaksi, "
                                       "no_bukti, uraian, saldo, is_lock, soft_delete, create_date, last_update, "
                                       "updater_id) values (:kas, :code, :id, :date, :bukti, :uraian, :amount, 0, 0, "
                                       ":now, :now, :user)"));
    ins.bind(":kas", w.idKasUmum)
        .bind(":code", ReceiptCode)
        .bind(":id", dialog.idAnggaran)
        .bind(":date", isoDate(w.date))
        .bind(":bukti", w.noBukti)
        .bind(":uraian", w.uraian)
        .bind(":amount", w.amount)
        .bind(":now", now)
        .bind(":user", m_updaterId);
    ins.execute();
    // Reached only after both writes succeeded.
    tx.commit();
    return w;
}

ReceiptList FundReceipt::list(const QString& idAnggaran)
{
    ReceiptList l;
    {
        // create_date and rowid break ties among rows of the same date, so the order stays stable.
        Statement st(m_db,
                     QStringLiteral("select id_kas_umum, tanggal_transaksi, no_bukti, uraian, saldo from kas_umum "
                                    "where id_anggaran=:id and id_ref_bku=2 and soft_delete=0 "
                                    "order by tanggal_transaksi, create_date, rowid"));
        st.bind(":id", idAnggaran);
        while (st.step())
            l.receipts.append(
                {st.text(0), st.text(1).left(10), st.text(2), st.text(3), st.money(4), trancheOfReceipt(st.text(3))});
    }
    // Tranche totals only (id_periode below 5), in tranche order, with the date cut to yyyy-mm-dd.
    Statement st(m_db, QStringLiteral("select id_periode, tanggal_aktivasi, saldo_awal_bank from aktivasi_bku where "
                                      "id_anggaran=:id and id_periode<5 and soft_delete=0 order by id_periode"));
    st.bind(":id", idAnggaran);
    while (st.step())
        l.tranches.append({st.integer(0), st.text(1).left(10), st.money(2)});
    return l;
}
