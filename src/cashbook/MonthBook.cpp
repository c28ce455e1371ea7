/*
 * Carries out the months window's commands on a year file: planning and performing a month's
 * activation, checking and performing its closing, recording how far each budget's months were
 * sent, and undoing a closing. Each command first checks that the period lies between 81 and 92
 * and that the budget exists. It then re-reads the months rule through readMonthButtons and throws
 * RefusedError with the window's text when the month is not offered. Activation writes the
 * aktivasi_bku row and four opening rows into kas_umum. Closing books interest and its tax on the
 * month's last day, reads the resulting balance through DUMAHelper and stores it in the closing
 * columns. activate and close open their write transaction before checking, so the rule and the
 * balances they read stay valid until commit.
 */
#include "cashbook/MonthBook.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthDeletion.h"
#include "core/CashCodes.h"
#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/IndonesianFormat.h"
#include "core/Refusal.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

constexpr int January = 81;
constexpr int December = 92;

bool isSilpaSource(int source)
{
    // The fund sources handled as SiLPA here; they book interest and its tax under their own
    // codes.
    return source == 33 || source == 34 || source == 35;
}

int interestCode(int source)
{
    // Regular sources use codes 6 and 7, SiLPA sources 26 and 27; undoClosing deletes exactly
    // these four codes.
    return isSilpaSource(source) ? 26 : 6;
}

int interestTaxCode(int source)
{
    return isSilpaSource(source) ? 27 : 7;
}

void requirePeriod(int idPeriode)
{
    if (idPeriode < January || idPeriode > December)
        throw TolipError(QStringLiteral("%1 is not a month period (81 to 92)").arg(idPeriode));
}

// Writes a plain ledger row: empty voucher number, unlocked, live, both timestamps now. Unlike
// insertKasUmum it names no rowid, so the database picks the rowid and no gap is left after the
// row.
void insertLedgerRow(Database& db, const QString& id, int code, const QString& idAnggaran, const QDate& date,
                     const QString& uraian, const Money& amount, const QString& updaterId)
{
    Statement& ins = db.cached(QStringLiteral(
        "insert into kas_umum (id_kas_umum,id_ref_bku,id_anggaran,tanggal_transaksi,no_bukti,uraian,saldo,is_lock,"
        "soft_delete,create_date,last_update,updater_id) "
        "values (:id, :code, :anggaran, :date, '', :uraian, :saldo, 0, 0, :now, :now, :updater)"));
    ins.bind(":id", id)
        .bind(":code", code)
        .bind(":anggaran", idAnggaran)
        .bind(":date", isoDate(date))
        .bind(":uraian", uraian)
        .bind(":saldo", amount)
        .bind(":now", Clock::nowText())
        .bind(":updater", updaterId);
    ins.execute();
}

// The months window's rule read from the file: throws RefusedError with the window's text.
template <typename Rule> void requireOffered(Database& db, int year, const QString& idAnggaran, Rule rule)
{
    // The rule is read afresh from the file on each call, so it reflects rows written earlier in
    // the same transaction.
    if (const std::optional<Refusal> r = rule(readMonthButtons(db, year, idAnggaran)))
        throw RefusedError(*r);
}

} // namespace

MonthBook::MonthBook(Database& db, int budgetYear, QString updaterId)
    : m_db(db), m_year(budgetYear), m_updaterId(std::move(updaterId))
{
}

QDate MonthBook::firstDay(int budgetYear, int idPeriode)
{
    // Period 81 maps to 1 January. Callers check the range with requirePeriod first, because other
    // values give an invalid date.
    return QDate(budgetYear, idPeriode - 80, 1);
}

QDate MonthBook::lastDay(int budgetYear, int idPeriode)
{
    const QDate first = firstDay(budgetYear, idPeriode);
    // Example: period 82 in 2024 starts on 1 February, which has 29 days, so 28 days are added to
    // reach 29 February.
    return first.addDays(first.daysInMonth() - 1);
}

MonthBook::Budget MonthBook::budget(const QString& idAnggaran)
{
    // A soft-deleted budget counts as missing and throws.
    Statement st(m_db, QStringLiteral("select id_ref_sumber_dana, jumlah from anggaran where soft_delete=0 and "
                                      "id_anggaran=?1"));
    st.bind(1, idAnggaran);
    if (!st.step())
        throw TolipError(QStringLiteral("The year file has no budget %1.").arg(idAnggaran));
    return Budget{st.integer(0), st.money(1)};
}

Money MonthBook::silpaTransferTotal()
{
    Statement st(m_db, QStringLiteral("select nilai_salur_bersih from salur where id_ref_sumber_dana=1 and "
                                      "jenis='silpa'"));
    // Only the first matching salur row is used; when none exists the total is a zero Money.
    return st.step() ? st.money(0) : Money();
}

OpeningAmounts MonthBook::dialogAmounts(const Money& bankSisa, const Money& tunaiSisa)
{
    // Only the SiLPA remainders come from the dialog; the regular bank and cash openings keep
    // their defaults.
    OpeningAmounts a;
    a.bankSisa = bankSisa;
    a.tunaiSisa = tunaiSisa;
    return a;
}

ActivationPlan MonthBook::planActivation(const QString& idAnggaran, int idPeriode)
{
    requirePeriod(idPeriode);
    const Budget b = budget(idAnggaran);
    // The rule is checked before the plan is built, so a month the window does not offer never
    // reaches the confirmation question.
    requireOffered(m_db, m_year, idAnggaran,
                   [&](const MonthWindowState& w) { return activationRefusal(w, idPeriode); });
    ActivationPlan plan;
    plan.idPeriode = idPeriode;
    plan.start = firstDay(m_year, idPeriode);
    plan.end = lastDay(m_year, idPeriode);
    plan.question = QStringLiteral("Apakah anda yakin bulan %1 akan diaktifkan?").arg(MonthName(idPeriode - 80));
    plan.title = idPeriode == January ? QStringLiteral("Aktivasi Bulan") : QStringLiteral("Aktvasi Bulan");
    // January has no earlier month to carry over. SiLPA sources, and source 1 from 2023, ask for
    // the openings in a dialog. Only the source 1 case needs server data, and its total comes from
    // the salur row rather than the budget amount. Every other source opens January at zero.
    if (idPeriode == January) {
        const bool transferSource = b.source == 1 && m_year >= 2023;
        if (isSilpaSource(b.source) || transferSource) {
            plan.needsDialog = true;
            plan.needsServerData = transferSource;
            plan.dialogTotal = transferSource ? silpaTransferTotal() : b.jumlah;
        }
        return plan;
    }
    Statement st(m_db, QStringLiteral("select saldo_akhir_bank,saldo_akhir_tunai,saldo_akhir_bank_sisa,"
                                      "saldo_akhir_tunai_sisa from aktivasi_bku where id_anggaran=?1 and "
                                      "id_periode=?2 and soft_delete=0"));
    // Later months open with the previous month's closing columns; when that row is missing, the
    // amounts keep their defaults.
    st.bind(1, idAnggaran).bind(2, idPeriode - 1);
    if (st.step()) {
        // A closing column left empty counts as 0.
        plan.amounts.bank = st.money(0);
        plan.amounts.tunai = st.money(1);
        plan.amounts.bankSisa = st.money(2);
        plan.amounts.tunaiSisa = st.money(3);
    }
    return plan;
}

void MonthBook::activate(const QString& idAnggaran, int idPeriode, const OpeningAmounts& amounts)
{
    requirePeriod(idPeriode);
    // The file's write lock first: the rule read next cannot change until the month row is written.
    WriteTransaction tx(m_db, "month_activate");
    // Called only so that a missing budget throws.
    budget(idAnggaran);
    // The chain as the months window offers it: the month's button enabled, with the inactive image.
    requireOffered(m_db, m_year, idAnggaran,
                   [&](const MonthWindowState& w) { return activationRefusal(w, idPeriode); });
    const QDate start = firstDay(m_year, idPeriode);
    const QDate end = lastDay(m_year, idPeriode);
    const QString now = Clock::nowText();
    Statement row(m_db,
                  QStringLiteral("insert or replace into aktivasi_bku (id_anggaran,id_periode,tanggal_aktivasi,"
                                 "tanggal_finish,saldo_awal_bank,saldo_awal_tunai,saldo_awal_bank_sisa,"
                                 "saldo_awal_tunai_sisa,soft_delete,create_date,last_update,updater_id) "
                                 "values (?1,?2,?3,?4,?5,?6,?7,?8,0,?9,?9,?10)"));
    row.bind(1, idAnggaran).bind(2, idPeriode).bind(3, isoDate(start)).bind(4, isoDate(end));
    // Amounts go in as decimal text, as the month rows always held them.
    row.bind(5, amounts.bank.toPlainText()).bind(6, amounts.tunai.toPlainText());
    row.bind(7, amounts.bankSisa.toPlainText()).bind(8, amounts.tunaiSisa.toPlainText());
    row.bind(9, now).bind(10, m_updaterId).execute();

    // The opening texts name the previous month. For January that is MonthName(12) of the year
    // before: activating 81 in 2024 names month 12 of 2023.
    const QString prevMonth = idPeriode == January ? MonthName(12) : MonthName(idPeriode - 81);
    const QString prevYear = QString::number(idPeriode == January ? m_year - 1 : m_year);
    const QString bankText = QStringLiteral("Saldo Kas Bank Bulan %1 %2").arg(prevMonth, prevYear);
    const QString cashText = QStringLiteral("Saldo Kas Tunai Bulan %1 %2").arg(prevMonth, prevYear);
    using namespace CashCodes::Code;
    // All four opening rows are written for every month, zero amounts included, all dated on the
    // first day. The regular rows and the remainder rows share the same two texts.
    insertLedgerRow(m_db, UniqueId(), OpeningBank, idAnggaran, start, bankText, amounts.bank, m_updaterId);
    insertLedgerRow(m_db, UniqueId(), OpeningCash, idAnggaran, start, cashText, amounts.tunai, m_updaterId);
    insertLedgerRow(m_db, UniqueId(), SilpaOpeningBank, idAnggaran, start, bankText, amounts.bankSisa, m_updaterId);
    insertLedgerRow(m_db, UniqueId(), SilpaOpeningCash, idAnggaran, start, cashText, amounts.tunaiSisa, m_updaterId);
    tx.commit();
}

MonthMessage MonthBook::silpa2022Note(int idPeriode)
{
    // Only December 2022 can produce the note; every other month returns an empty message.
    if (idPeriode != December || m_year != 2022)
        return {};
    Statement budgets(m_db, QStringLiteral("select count(1) from anggaran where soft_delete=0 and "
                                           "id_ref_sumber_dana=33"));
    if (!budgets.step() || budgets.integer(0) == 0)
        return {};
    Statement closed(m_db, QStringLiteral("select count(1) from aktivasi_bku where id_periode = 92 and "
                                          "saldo_akhir_bank_sisa is not null and soft_delete=0 and id_anggaran in "
                                          "(select id_anggaran from anggaran where soft_delete=0 and "
                                          "id_ref_sumber_dana=33)"));
    // The note is suppressed once any source-33 budget has a live December row closed in the
    // remainder column.
    if (closed.step() && closed.integer(0) > 0)
        return {};
    return {QStringLiteral("Info Anggaran"),
            QStringLiteral("Tutup BKU SiLPA 2022 belum selesai, mohon segera selesaikan SiLPA 2022 sampai Desember")};
}

ClosingLimits MonthBook::closingLimits(const QString& idAnggaran, int idPeriode)
{
    requirePeriod(idPeriode);
    const Budget b = budget(idAnggaran);
    requireOffered(m_db, m_year, idAnggaran, [&](const MonthWindowState& w) { return closingRefusal(w, idPeriode); });
    DUMAHelper helper(m_db, m_year, m_updaterId);
    const TBalanceSummary s = helper.PeriodBalance(idAnggaran, m_year, idPeriode - 80, 1, 1);
    ClosingLimits l;
    // Sources above 30 are limited by their SiLPA bank balance, the others by the regular one; the
    // remainder balance is filled in for both.
    l.saldoBank = b.source > 30 ? s.saldo_nontunai_silpa : s.saldo_nontunai_reg;
    l.saldoBankSisa = s.saldo_nontunai_silpa;
    // With a zero or negative balance, batasPajak keeps its default and tax input stays disabled.
    if (l.saldoBank > Money()) {
        l.batasPajak = l.saldoBank;
        l.taxEnabled = true;
    }
    return l;
}

MonthMessage MonthBook::checkClosing(const ClosingLimits& limits, const Money& interest, const Money& tax)
{
    // The checks run in order and the first failure is returned; an empty message means the
    // amounts may be booked.
    if (limits.saldoBank.isZero() && interest > Money())
        return {QStringLiteral("Bunga Bank Input"),
                QStringLiteral("Saldo Bank anda Rp. 0,- \nAnda tidak dapat menginputkan Bunga")};
    // This check applies only when closingLimits set a positive limit. Example: interest 10.000,
    // tax 12.000 and balance 50.000 pass the first two checks but fail the next one.
    if (limits.batasPajak > Money() && tax > limits.batasPajak)
        return {QStringLiteral("Pajak / Administra Bank Input"),
                QStringLiteral("Besaran pajak / administrasi bank tidak dapat melebihi dari saldo Bank : Rp. %1")
                    .arg(IndonesianFormat::formatNumber(limits.saldoBank, 0))};
    // The tax and fees of the month's interest are taken from that interest: more would book a loss that no
    // bank statement shows (and, without interest and balance, a negative closing balance).
    if (tax > interest)
        return {QStringLiteral("Pajak / Administra Bank Input"),
                QStringLiteral("Besaran pajak / administrasi bank tidak dapat melebihi bunga bank : Rp. %1")
                    .arg(IndonesianFormat::formatNumber(interest, 0))};
    return {};
}

ClosedMonth MonthBook::close(const QString& idAnggaran, int idPeriode, const Money& interest, const Money& tax)
{
    requirePeriod(idPeriode);
    // The file's write lock first: no entry can be booked into the month between the checks, the balance read
    // for the closing and the closing itself.
    WriteTransaction tx(m_db, "month_close");
    const Budget b = budget(idAnggaran);
    // The closing columns written below follow DUMAHelper::isSilpaSource, the same test
    // readMonthButtons uses to choose the column it reads.
    const bool silpa = DUMAHelper::isSilpaSource(b.source);
    // closingLimits reads the rule (the month's button enabled with the active image) and the bank balance.
    const MonthMessage refused = checkClosing(closingLimits(idAnggaran, idPeriode), interest, tax);
    if (!refused.isEmpty())
        throw RefusedError(refused.caption, refused.text);
    ClosedMonth c;
    c.idPeriode = idPeriode;
    c.start = firstDay(m_year, idPeriode);
    c.end = lastDay(m_year, idPeriode);
    c.interestRowId = UniqueId();
    c.taxRowId = UniqueId();
    // Interest and its tax are booked on the month's last day, even when zero. The balance is read
    // only afterwards, so the closing balance already includes both rows.
    insertLedgerRow(m_db, c.interestRowId, interestCode(b.source), idAnggaran, c.end, QStringLiteral("Bunga Bank"),
                    interest, m_updaterId);
    insertLedgerRow(m_db, c.taxRowId, interestTaxCode(b.source), idAnggaran, c.end, QStringLiteral("Pajak Bunga"),
                    tax, m_updaterId);
    DUMAHelper helper(m_db, m_year, m_updaterId);
    const TBalanceSummary s = helper.PeriodBalance(idAnggaran, m_year, idPeriode - 80, 1, 1);
    c.closingBank = s.saldo_nontunai;
    c.closingTunai = s.saldo_tunai;
    // A SiLPA budget's closing goes into the remainder columns and clears the regular ones, and
    // other budgets do the reverse. So only the column readMonthButtons checks for this source
    // marks the month closed.
    Statement upd(m_db, silpa ? QStringLiteral("update aktivasi_bku set saldo_akhir_bank=null,saldo_akhir_tunai=null,"
                                               "saldo_akhir_bank_sisa=?1,saldo_akhir_tunai_sisa=?2,last_update=?3 "
                                               "where id_anggaran=?4 and id_periode=?5")
                              : QStringLiteral("update aktivasi_bku set saldo_akhir_bank_sisa=null,"
                                               "saldo_akhir_tunai_sisa=null,saldo_akhir_bank=?1,saldo_akhir_tunai=?2,"
                                               "last_update=?3 where id_anggaran=?4 and id_periode=?5"));
    upd.bind(1, c.closingBank).bind(2, c.closingTunai).bind(3, Clock::nowText()).bind(4, idAnggaran);
    upd.bind(5, idPeriode).execute();
    tx.commit();
    return c;
}

namespace {

QString sentKey(const QString& idAnggaran)
{
    return QStringLiteral("bku_terkirim_") + idAnggaran;
}

} // namespace

int MonthBook::sentThrough(Database& db, const QString& idAnggaran)
{
    // A value that is not a number reads as 0.
    return readConfig(db, sentKey(idAnggaran)).toInt();
}

void MonthBook::markSent(Database& db, const QString& idAnggaran, int idPeriode)
{
    // The old row is deleted first because the insert below does not replace one, so one row per
    // key remains.
    Statement del(db, QStringLiteral("delete from app_config where varName=?1"));
    del.bind(1, sentKey(idAnggaran)).execute();
    Statement ins(db, QStringLiteral("insert into app_config (varName,varValue) values (?1,?2)"));
    ins.bind(1, sentKey(idAnggaran)).bind(2, QString::number(idPeriode)).execute();
}

void MonthBook::forgetSentFrom(Database& db, const QString& idAnggaran, int idPeriode)
{
    // Only ever moves the mark back. Sent through 85 and undoing 84 sets it to 83; sent through 82
    // leaves it untouched.
    if (sentThrough(db, idAnggaran) >= idPeriode)
        markSent(db, idAnggaran, idPeriode - 1);
}

QStringList MonthBook::undoClosing(const QString& idAnggaran, int idPeriode)
{
    requirePeriod(idPeriode);
    const QString start = isoDate(firstDay(m_year, idPeriode)) + QStringLiteral(" 00:00:00");
    const QString end = isoDate(lastDay(m_year, idPeriode)) + QStringLiteral(" 23:59:59");
    // The ledger holds plain dates, which sort before the same day with a time: a date at or after the start
    // and at or before the end's day is the month.
    const QString startDay = start.left(10);
    const QString endDay = end.left(10);
    QStringList failures;
    // Each statement runs on its own. A failing one adds its message to failures, the next one
    // still runs, and the transaction still commits.
    auto guarded = [&](const QString& sql, auto&& binder) {
        try {
            Statement st(m_db, sql);
            binder(st);
            st.execute();
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    };
    // One write transaction for the restore and the reopening: no entry slips in between. The undo follows a
    // closing of this very command (a failed send, a deletion the server refused) and reads no rule of its own.
    WriteTransaction tx(m_db, "undo_closing");
    // Rows in the month marked soft_delete 2 become live again: first the month row, then the
    // notes of the month's ledger rows, then the ledger rows themselves.
    guarded(QStringLiteral("update aktivasi_bku set soft_delete=0 where id_anggaran=?1 and id_periode=?2 and "
                           "soft_delete=2"),
            [&](Statement& st) { st.bind(1, idAnggaran).bind(2, idPeriode); });
    guarded(QStringLiteral("update kas_umum_nota set soft_delete=0 where id_kas_nota in (select distinct id_kas_nota "
                           "from kas_umum where tanggal_transaksi >= ?1 and tanggal_transaksi <= ?2) and "
                           "soft_delete=2"),
            [&](Statement& st) { st.bind(1, startDay).bind(2, endDay); });
    guarded(QStringLiteral("update kas_umum set soft_delete=0 where tanggal_transaksi >= ?1 and "
                           "tanggal_transaksi <= ?2 and soft_delete=2"),
            [&](Statement& st) { st.bind(1, startDay).bind(2, endDay); });
    // Removes this budget's interest and tax rows of the month, the codes that interestCode and
    // interestTaxCode book in close.
    guarded(QStringLiteral("delete from kas_umum where id_anggaran=?1 and tanggal_transaksi >= ?2 and "
                           "tanggal_transaksi <= ?3 and id_ref_bku in (6,7,26,27)"),
            [&](Statement& st) { st.bind(1, idAnggaran).bind(2, startDay).bind(3, endDay); });
    // The send mark moves back before the month is reopened, so the month no longer counts as
    // sent.
    forgetSentFrom(m_db, idAnggaran, idPeriode);
    // Whatever reopenMonth reports is appended to the same list returned to the caller.
    failures << MonthDeletion(m_db, m_year, m_updaterId).reopenMonth(idAnggaran, idPeriode);
    tx.commit();
    return failures;
}
