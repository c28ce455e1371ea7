/*
 * Deletes a budget's cash-book months from a chosen month onward, and handles the deletion
 * requests that a server approves. The free functions hold the rules: how a month's tranche is
 * corrected, whether the previous month reopens, and how the dialog's boxes and the request
 * document are built. Each deleting operation runs its statements through a Run. A failed
 * statement is logged and collected, and the others still run, unless the transaction itself has
 * ended. Pending requests are kept as four app_config keys per fund source, plus the LockBku flag:
 * storeRequest writes them, applyWaitingRequest consumes them and clearRequest removes them.
 */
#include "cashbook/MonthDeletion.h"

#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/FileUtils.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

bool isChoiceMonth(int idPeriode)
{
    return idPeriode >= DeletionMonthChoice::FirstPeriod && idPeriode <= DeletionMonthChoice::LastPeriod;
}

int choiceIndex(int idPeriode)
{
    return idPeriode - DeletionMonthChoice::FirstPeriod;
}

QString logFile()
{
    return AppPaths::dataFolder() + QStringLiteral("err-hapusBku.log");
}

// Empties the month's four closing balances, which reopens it. The updater id is kept when ?4 is
// empty, because nullif turns '' into NULL and ifnull then falls back to the stored value.
const QString ClearClosingSql =
    QStringLiteral("UPDATE aktivasi_bku SET saldo_akhir_bank=NULL,saldo_akhir_tunai=NULL,saldo_akhir_bank_sisa=NULL,"
                   "saldo_akhir_tunai_sisa=NULL,last_update=?3,updater_id=ifnull(nullif(?4,''),updater_id) "
                   "WHERE id_anggaran=?1 AND id_periode=?2");

} // namespace

// Tells which tranche row a deletion starting at this month touches. The first month of a tranche
// drops that tranche and the later ones; any other month subtracts its receipts from the tranche.
// For example, with fund source 1 from 2020, the fifth month (index 4) gives {Subtract, 2}. In a
// quarterly budget, the tenth month gives {Drop, 4}.
TrancheCorrection trancheCorrection(int idPeriode, int budgetYear, int idRefSumberDana)
{
    using T = TrancheCorrection;
    if (!isChoiceMonth(idPeriode))
        throw TolipError(QStringLiteral("bulan %1 bukan bulan anggaran").arg(idPeriode));
    // clang-format off
    // From 2020 the regular fund arrives in three tranches: January, April and September.
    static constexpr std::array<T, 12> regularFrom2020{{
        {T::Drop, 1}, {T::Subtract, 1}, {T::Subtract, 1},
        {T::Drop, 2}, {T::Subtract, 2}, {T::Subtract, 2}, {T::Subtract, 2}, {T::Subtract, 2},
        {T::Drop, 3}, {T::Subtract, 3}, {T::Subtract, 3}, {T::Subtract, 3}}};
    // Otherwise one tranche a quarter.
    static constexpr std::array<T, 12> quarterly{{
        {T::Drop, 1}, {T::Subtract, 1}, {T::Subtract, 1},
        {T::Drop, 2}, {T::Subtract, 2}, {T::Subtract, 2},
        {T::Drop, 3}, {T::Subtract, 3}, {T::Subtract, 3},
        {T::Drop, 4}, {T::Subtract, 4}, {T::Subtract, 4}}};
    // clang-format on
    const auto& table = budgetYear >= 2020 && idRefSumberDana == 1 ? regularFrom2020 : quarterly;
    return table[choiceIndex(idPeriode)];
}

// The first month never has a previous month to reopen. For fund source 1, years up to 2019 and
// period 89 reopen nothing either.
bool reopensPreviousMonth(int idPeriode, int budgetYear, int idRefSumberDana)
{
    if (idPeriode <= DeletionMonthChoice::FirstPeriod)
        return false;
    if (idRefSumberDana == 1 && (budgetYear <= 2019 || idPeriode == 89))
        return false;
    return true;
}

bool DeletionMonthChoice::isEnabled(int idPeriode) const
{
    // A month is enabled only up to m_last, so months after the last activated one can't be
    // chosen.
    return isChoiceMonth(idPeriode) && idPeriode <= m_last;
}

bool DeletionMonthChoice::isChecked(int idPeriode) const
{
    return isChoiceMonth(idPeriode) && m_checked[choiceIndex(idPeriode)];
}

// Checking a month also checks every enabled later month, and unchecking it also clears every
// earlier month. The checked months therefore stay one run that ends at the last enabled month.
// For example, with m_last 85, toggle(83,true) checks 83 to 85, and a later toggle(84,false)
// leaves only 85.
void DeletionMonthChoice::toggle(int idPeriode, bool checked)
{
    if (!isEnabled(idPeriode))
        return;
    if (checked) {
        for (int p = idPeriode; p <= LastPeriod; ++p)
            if (isEnabled(p))
                m_checked[choiceIndex(p)] = true;
    } else {
        for (int p = FirstPeriod; p <= idPeriode; ++p)
            m_checked[choiceIndex(p)] = false;
    }
}

QList<int> DeletionMonthChoice::chosen() const
{
    QList<int> list;
    // The list comes out ascending, which is the order deletionRequestRefusal compares against.
    for (int p = FirstPeriod; p <= LastPeriod; ++p)
        if (isChecked(p))
            list.append(p);
    return list;
}

QString deletionRequestError(const QList<int>& months, const QString& reason)
{
    if (months.isEmpty())
        return QStringLiteral("Bulan belum dipilih");
    // A reason made only of spaces counts as empty.
    if (reason.trimmed().isEmpty())
        return QStringLiteral("Alasan belum diisi");
    return {};
}

QString deletionRequestDocument(const QString& requestId, int idRefSumberDana, QList<int> months, const QString& reason)
{
    // months is taken by value, so this sort leaves the caller's list as it was.
    std::sort(months.begin(), months.end());
    QJsonArray bulan;
    for (int p : months)
        bulan.append(p);
    QJsonObject doc;
    doc.insert(QStringLiteral("approval_id"), IdToGuidText(requestId));
    doc.insert(QStringLiteral("id_sumber_dana"), idRefSumberDana);
    doc.insert(QStringLiteral("bulan_hapus"), bulan);
    doc.insert(QStringLiteral("alasan_hapus"), reason);
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

// One operation: its transaction, and the statements that failed inside it.
class MonthDeletion::Run
{
public:
    explicit Run(Database& db) : m_db(db), m_tx(db) {}

    // Returns false when work threw. The failure is recorded as "step: message" and appended to
    // err-hapusBku.log with the time, and the statements after it keep running in the same
    // transaction.
    template <typename F> bool guard(const QString& step, F&& work)
    {
        try {
            work();
            return true;
        } catch (const std::exception& e) {
            const QString line = step + QStringLiteral(": ") + QString::fromUtf8(e.what());
            m_failures << line;
            FileUtils::appendLogLine(logFile(), Clock::nowText() + QLatin1Char(' ') + line);
            // Some errors end the whole transaction; what runs after that would be written piecemeal.
            if (!m_db.inTransaction())
                throw TolipError(QStringLiteral("transaksi hapus BKU berakhir: ") + line);
            return false;
        }
    }

    // Runs sql with its positional parameters, guarded.
    bool exec(const QString& step, const QString& sql, const QVariantList& args)
    {
        return guard(step, [&] {
            Statement st(m_db, sql);
            // Statement parameters are 1-based: args[0] binds ?1.
            for (int i = 0; i < args.size(); ++i)
                st.bindVariant(i + 1, args[i]);
            st.execute();
        });
    }

    // Commits even when some statements failed. The caller gets the failures' texts and decides
    // what to show.
    QStringList commit()
    {
        m_tx.commit();
        return m_failures;
    }

private:
    Database& m_db;
    Transaction m_tx;
    QStringList m_failures;
};

MonthDeletion::MonthDeletion(Database& db, int budgetYear, QString updaterId)
    : m_db(db), m_year(budgetYear), m_updaterId(std::move(updaterId))
{
}

// Gives the first day of the period's month as yyyy-MM-dd. For example, FirstPeriod+2 gives March
// 1 of m_year.
QString MonthDeletion::firstDay(int idPeriode) const
{
    // December's next month is the next year's January: nothing of this year lies on or after it.
    return QDate(m_year, 1, 1).addMonths(idPeriode - DeletionMonthChoice::FirstPeriod).toString(Qt::ISODate);
}

// Keeps the month but removes everything after it: later transactions, their notes and later
// activations. It then clears the month's own closing balances.
QStringList MonthDeletion::reopenMonth(const QString& idAnggaran, int idPeriode)
{
    if (!isChoiceMonth(idPeriode))
        throw TolipError(QStringLiteral("bulan %1 bukan bulan anggaran").arg(idPeriode));
    const QString from = firstDay(idPeriode + 1);
    Run run(m_db);
    // The notes go first, because their subquery finds them through the kas_umum rows that the
    // next statement deletes.
    run.exec(QStringLiteral("hapus nota"),
             QStringLiteral("DELETE FROM kas_umum_nota WHERE id_kas_nota IN (SELECT id_kas_nota FROM kas_umum WHERE "
                            "id_anggaran=?1 AND tanggal_transaksi>=?2)"),
             {idAnggaran, from});
    run.exec(QStringLiteral("hapus kas umum"),
             QStringLiteral("DELETE FROM kas_umum WHERE id_anggaran=?1 AND tanggal_transaksi>=?2"), {idAnggaran, from});
    run.exec(QStringLiteral("hapus aktivasi"),
             QStringLiteral("DELETE FROM aktivasi_bku WHERE id_anggaran=?1 AND id_periode>=?2"),
             {idAnggaran, idPeriode + 1});
    run.exec(QStringLiteral("buka bulan"), ClearClosingSql, {idAnggaran, idPeriode, Clock::nowText(), m_updaterId});
    return run.commit();
}

QStringList MonthDeletion::deleteFromMonth(const QString& idAnggaran, int idRefSumberDana, int idPeriode)
{
    if (!isChoiceMonth(idPeriode))
        throw TolipError(QStringLiteral("bulan %1 bukan bulan anggaran").arg(idPeriode));
    const QString from = firstDay(idPeriode);
    Run run(m_db);
    // The tranche is corrected before the kas_umum rows go, because correctTranches sums the
    // receipts that those rows still hold.
    correctTranches(run, idAnggaran, idRefSumberDana, idPeriode, false);
    run.exec(QStringLiteral("hapus nota"),
             QStringLiteral("DELETE FROM kas_umum_nota WHERE id_kas_nota IN (SELECT id_kas_nota FROM kas_umum WHERE "
                            "id_anggaran=?1 AND tanggal_transaksi>=?2)"),
             {idAnggaran, from});
    run.exec(QStringLiteral("hapus kas umum"),
             QStringLiteral("DELETE FROM kas_umum WHERE id_anggaran=?1 AND tanggal_transaksi>=?2"), {idAnggaran, from});
    run.exec(QStringLiteral("hapus aktivasi"),
             QStringLiteral("DELETE FROM aktivasi_bku WHERE id_anggaran=?1 AND id_periode>=?2"),
             {idAnggaran, idPeriode});
    if (reopensPreviousMonth(idPeriode, m_year, idRefSumberDana))
        reopenPrevious(run, idAnggaran, idPeriode);
    return run.commit();
}

// Soft-marks instead of deleting. It works from the last month back to the first, so each pass
// subtracts only its own month's receipts. The later months' rows are already at soft_delete=1,
// and correctTranches sums only the rows at 0. Each pass also reopens its previous month, which
// the next pass then marks.
QStringList MonthDeletion::applyApprovedRequest(const QString& idAnggaran, int idRefSumberDana, int minPeriode,
                                                int maxPeriode)
{
    if (!isChoiceMonth(minPeriode) || !isChoiceMonth(maxPeriode) || minPeriode > maxPeriode)
        throw TolipError(QStringLiteral("bulan hapus BKU %1 sampai %2 tidak sah").arg(minPeriode).arg(maxPeriode));
    Run run(m_db);
    for (int q = maxPeriode; q >= minPeriode; --q) {
        const QString from = firstDay(q);
        // mark=true makes a Drop soft-mark the tranche rows instead of deleting them.
        correctTranches(run, idAnggaran, idRefSumberDana, q, true);
        run.exec(QStringLiteral("tandai nota"),
                 QStringLiteral("UPDATE kas_umum_nota SET soft_delete=1 WHERE id_kas_nota IN (SELECT id_kas_nota FROM "
                                "kas_umum WHERE id_anggaran=?1 AND tanggal_transaksi>=?2)"),
                 {idAnggaran, from});
        run.exec(QStringLiteral("tandai kas umum"),
                 QStringLiteral("UPDATE kas_umum SET soft_delete=1 WHERE id_anggaran=?1 AND tanggal_transaksi>=?2 AND "
                                "soft_delete=0"),
                 {idAnggaran, from});
        run.exec(QStringLiteral("tandai aktivasi"),
                 QStringLiteral("UPDATE aktivasi_bku SET soft_delete=1 WHERE id_anggaran=?1 AND id_periode>=?2"),
                 {idAnggaran, q});
        if (reopensPreviousMonth(q, m_year, idRefSumberDana))
            reopenPrevious(run, idAnggaran, q);
    }
    return run.commit();
}

void MonthDeletion::correctTranches(Run& run, const QString& idAnggaran, int idRefSumberDana, int idPeriode, bool mark)
{
    const TrancheCorrection c = trancheCorrection(idPeriode, m_year, idRefSumberDana);
    // Tranche rows have id_periode below 10, apart from the month rows. A Drop removes the tranche
    // c.tranche and every later one.
    if (c.kind == TrancheCorrection::Drop) {
        const QString sql = mark ? QStringLiteral("UPDATE aktivasi_bku SET soft_delete=1 WHERE id_anggaran=?1 AND "
                                                  "id_periode>=?2 AND id_periode<10")
                                 : QStringLiteral("DELETE FROM aktivasi_bku WHERE id_anggaran=?1 AND id_periode>=?2 "
                                                  "AND id_periode<10");
        run.exec(QStringLiteral("hapus termin"), sql, {idAnggaran, c.tranche});
        return;
    }
    // Rows already marked deleted were taken off before (a later month of the same request, or a run before).
    Money receipts;
    // Sums the id_ref_bku=2 amounts from the month's first day onward, 0 when there are none. For
    // example, 5,000,000 read here lowers the tranche row's saldo_awal_bank by 5,000,000.
    const bool read = run.guard(QStringLiteral("baca penerimaan"), [&] {
        Statement st(m_db, QStringLiteral("SELECT ifnull(SUM(saldo),0) FROM kas_umum WHERE id_ref_bku=2 AND "
                                          "id_anggaran=?1 AND tanggal_transaksi>=?2 AND soft_delete=0"));
        st.bind(1, idAnggaran).bind(2, firstDay(idPeriode));
        if (st.step())
            receipts = st.money(0);
    });
    if (!read)
        return; // an unknown amount is not subtracted
    // A failed update is only recorded: the tranche keeps its former opening amount.
    run.guard(QStringLiteral("kurangi termin"), [&] {
        Statement st(m_db, QStringLiteral("UPDATE aktivasi_bku SET saldo_awal_bank=saldo_awal_bank-?3 WHERE "
                                          "id_anggaran=?1 AND id_periode=?2"));
        st.bind(1, idAnggaran).bind(2, c.tranche).bind(3, receipts);
        st.execute();
    });
}

void MonthDeletion::reopenPrevious(Run& run, const QString& idAnggaran, int idPeriode)
{
    const int previous = idPeriode - 1;
    run.exec(QStringLiteral("buka bulan sebelumnya"), ClearClosingSql,
             {idAnggaran, previous, Clock::nowText(), m_updaterId});
    // The month's interest and its tax come again when it is closed again.
    run.exec(QStringLiteral("tandai bunga"),
             QStringLiteral("UPDATE kas_umum SET soft_delete=1 WHERE id_anggaran=?1 AND id_ref_bku IN (6,7,26,27) AND "
                            "tanggal_transaksi>=?2"),
             {idAnggaran, firstDay(previous)});
}

std::optional<Refusal> MonthDeletion::directDeletionRefusal(const QString& idAnggaran, int idPeriode)
{
    // Applies the months window's rule to the buttons as they stand in the database now.
    return ::directDeletionRefusal(readMonthButtons(m_db, m_year, idAnggaran), idPeriode);
}

QStringList MonthDeletion::deleteAgreedMonths(const QString& idAnggaran, int idRefSumberDana, int idPeriode)
{
    // The rule is read inside the write transaction, so the check and the deletion see the same
    // months.
    WriteTransaction tx(m_db, "delete_months");
    if (const std::optional<Refusal> r = directDeletionRefusal(idAnggaran, idPeriode))
        throw RefusedError(*r);
    const QStringList failures = deleteFromMonth(idAnggaran, idRefSumberDana, idPeriode);
    // A reopened month before them is no longer the month the server took.
    MonthBook::forgetSentFrom(m_db, idAnggaran,
                              reopensPreviousMonth(idPeriode, m_year, idRefSumberDana) ? idPeriode - 1 : idPeriode);
    tx.commit();
    return failures;
}

std::optional<Refusal> MonthDeletion::deletionRequestRefusal(const QString& idAnggaran, const QList<int>& months,
                                                             const QString& reason)
{
    // The checks run in this order: the window's rule, then an active January, then the run of
    // months, then a chosen month and a reason.
    if (std::optional<Refusal> r = ::deletionRequestRefusal(readMonthButtons(m_db, m_year, idAnggaran)))
        return r;
    if (!januaryActivated(idAnggaran))
        return Refusal{QStringLiteral("Info Hapus BKU"), QString(), QStringLiteral("Belum ada bulan aktif")};
    const QString caption = QStringLiteral("Pengajuan Hapus BKU");
    // The dialog's boxes: a run of months that ends with the last activated one.
    DeletionMonthChoice choice(lastActivatedMonth(idAnggaran));
    QList<int> sorted = months;
    std::sort(sorted.begin(), sorted.end());
    // The chosen months must be exactly what checking the earliest one would give. For example,
    // with 86 the last activated month, {84,86} becomes 84, 85, 86 and is refused. A first month
    // that isn't enabled checks nothing, so it is refused too.
    if (!sorted.isEmpty()) {
        choice.toggle(sorted.first(), true);
        if (choice.chosen() != sorted)
            return Refusal{caption, QString(),
                           QStringLiteral("Bulan hapus BKU harus berurutan sampai bulan aktif terakhir (%1)")
                               .arg(choice.lastActivated() > 80 ? MonthName(choice.lastActivated() - 80)
                                                                : QString::number(choice.lastActivated()))};
    }
    // An empty selection skips the run check and is refused here as "Bulan belum dipilih".
    const QString error = deletionRequestError(sorted, reason);
    if (!error.isEmpty())
        return Refusal{caption, QString(), error};
    return std::nullopt;
}

bool MonthDeletion::applyWaitingRequest(const PendingDeletion& request, QStringList* failures)
{
    WriteTransaction tx(m_db, "apply_request");
    bool waiting = false;
    // The request is applied only when a stored request matches it in all five fields. Otherwise
    // this returns false, nothing is written and *failures is left as it was.
    for (const PendingDeletion& p : pendingRequests())
        waiting = waiting || (p.idRefSumberDana == request.idRefSumberDana && p.requestId == request.requestId &&
                              p.idAnggaran == request.idAnggaran && p.minPeriode == request.minPeriode &&
                              p.maxPeriode == request.maxPeriode);
    if (!waiting)
        return false;
    const QStringList failed =
        applyApprovedRequest(request.idAnggaran, request.idRefSumberDana, request.minPeriode, request.maxPeriode);
    MonthBook::forgetSentFrom(m_db, request.idAnggaran,
                              reopensPreviousMonth(request.minPeriode, m_year, request.idRefSumberDana)
                                  ? request.minPeriode - 1
                                  : request.minPeriode);
    // The request's keys go in the same transaction as the deletion, so a committed deletion can't
    // stay pending.
    clearRequest(request.idRefSumberDana);
    tx.commit();
    if (failures)
        *failures = failed;
    return true;
}

int MonthDeletion::lastActivatedMonth(const QString& idAnggaran)
{
    // Only month rows (id_periode above 80) that aren't soft-deleted count; the result is 0 when
    // there are none.
    Statement st(m_db, QStringLiteral("select ifnull(max(id_periode),0) from aktivasi_bku where id_anggaran=?1 and "
                                      "soft_delete=0 and id_periode>80"));
    st.bind(1, idAnggaran);
    return st.step() ? st.integer(0) : 0;
}

bool MonthDeletion::januaryActivated(const QString& idAnggaran)
{
    Statement st(m_db, QStringLiteral("select 1 from aktivasi_bku where id_anggaran=?1 and id_periode=?2 and "
                                      "soft_delete=0"));
    st.bind(1, idAnggaran).bind(2, DeletionMonthChoice::FirstPeriod);
    return st.step();
}

namespace {

// Deleting before inserting leaves exactly one row for the key, even if several rows had it
// before.
void writeValue(Database& db, const QString& key, const QString& value)
{
    Statement del(db, QStringLiteral("delete from app_config where varName=?1"));
    del.bind(1, key);
    del.execute();
    Statement ins(db, QStringLiteral("insert into app_config (varName, varValue) values (?1, ?2)"));
    ins.bind(1, key).bind(2, value);
    ins.execute();
}

void removeValue(Database& db, const QString& key)
{
    Statement del(db, QStringLiteral("delete from app_config where varName=?1"));
    del.bind(1, key);
    del.execute();
}

// The order is fixed: request id, budget id, first month, last month. pendingRequests reads
// indices 0, 2 and 3 by position.
QStringList requestKeys(int idRefSumberDana)
{
    const QString f = QString::number(idRefSumberDana);
    return {ConfigKey::LockBkuPrefix + f, ConfigKey::LockBkuBudgetPrefix + f, ConfigKey::DeletionMinPrefix + f,
            ConfigKey::DeletionMaxPrefix + f};
}

} // namespace

void MonthDeletion::storeRequest(int idRefSumberDana, const QString& requestId, const QString& idAnggaran,
                                 int minPeriode, int maxPeriode)
{
    // An empty request id is refused before anything is written.
    if (requestId.isEmpty())
        throw TolipError(QStringLiteral("pengajuan hapus BKU tanpa identitas"));
    const QStringList keys = requestKeys(idRefSumberDana);
    const QStringList values = {requestId, idAnggaran, QString::number(minPeriode), QString::number(maxPeriode)};
    // The server holds the request already: it is kept whatever the months look like now.
    WriteTransaction tx(m_db, "store_request");
    for (int i = 0; i < keys.size(); ++i)
        writeValue(m_db, keys[i], values[i]);
    // LockBku is set to "1" while any request is stored; clearRequest removes it after the last
    // one goes.
    writeValue(m_db, ConfigKey::LockBku, QStringLiteral("1"));
    tx.commit();
}

QList<PendingDeletion> MonthDeletion::pendingRequests()
{
    QList<PendingDeletion> list;
    {
        // "_" is a wildcard of LIKE: the prefix is compared exactly.
        Statement st(m_db, QStringLiteral("select varName, varValue from app_config where substr(varName, 1, ?2)=?1 "
                                          "and ifnull(varValue,'')<>''"));
        st.bind(1, ConfigKey::LockBkuBudgetPrefix).bind(2, static_cast<int>(ConfigKey::LockBkuBudgetPrefix.size()));
        while (st.step()) {
            bool ok = false;
            // A key whose suffix isn't a number is skipped.
            const int source = st.text(0).mid(ConfigKey::LockBkuBudgetPrefix.size()).toInt(&ok);
            if (!ok)
                continue;
            PendingDeletion p;
            p.idRefSumberDana = source;
            // Double quotes are stripped from the stored budget id.
            p.idAnggaran = st.text(1).remove(QLatin1Char('"'));
            list.append(p);
        }
    }
    for (PendingDeletion& p : list) {
        const QStringList keys = requestKeys(p.idRefSumberDana);
        p.requestId = readConfig(m_db, keys[0]);
        // A missing or unreadable first or last month reads as 0, which applyApprovedRequest
        // refuses as not a budget month.
        p.minPeriode = readConfig(m_db, keys[2]).trimmed().toInt();
        p.maxPeriode = readConfig(m_db, keys[3]).trimmed().toInt();
    }
    // Sorted by fund source, so callers see the requests in a steady order.
    std::sort(list.begin(), list.end(),
              [](const PendingDeletion& a, const PendingDeletion& b) { return a.idRefSumberDana < b.idRefSumberDana; });
    return list;
}

void MonthDeletion::clearRequest(int idRefSumberDana)
{
    Transaction tx(m_db);
    for (const QString& key : requestKeys(idRefSumberDana))
        removeValue(m_db, key);
    // LockBku is removed only when no other fund source still has a request stored.
    if (pendingRequests().isEmpty())
        removeValue(m_db, ConfigKey::LockBku);
    tx.commit();
}
