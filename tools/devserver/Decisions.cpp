/*
 * Applies the district office's decisions to the development store. It lists submitted budgets,
 * password-reset requests and cash-book deletion requests, and moves each one out of its undecided
 * state. Budget and reset decisions change only rows still at status 0 and throw TolipError when
 * the update changes nothing, so a second decision on the same request fails. A deletion request
 * can be decided again with any code. Approving one also soft-deletes months through CashBookRows
 * in the same transaction as the status update.
 */
#include "Decisions.h"

#include "CashBookRows.h"
#include "DevStore.h"
#include "ServerIds.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <nlohmann/json.hpp>

namespace {

// Takes the same two identifier spellings as the endpoints, but throws TolipError instead of an
// HTTP error.
QString idArgument(const QString& text)
{
    QString id = ServerIds::canonical(text);
    if (id.isEmpty() && text.size() == 22)
        id = ServerIds::fromRowId(text);
    if (id.isEmpty())
        throw TolipError(QStringLiteral("not an identifier: %1").arg(text));
    return id;
}

// Any status other than 0 and 1 reads as rejected, including the 2 that rejectBudget writes.
QString stateName(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("submitted");
    case 1:
        return QStringLiteral("approved");
    default:
        return QStringLiteral("rejected");
    }
}

} // namespace

QList<Decisions::Budget> Decisions::budgets() const
{
    // The left join keeps submissions that have no matching anggaran row.
    Statement st(m_store.db(),
                 QStringLiteral("select p.npsn, p.tahun, p.id_anggaran, a.id_ref_sumber_dana, a.is_revisi, p.status, "
                                "p.tanggal_pengajuan, p.tanggal_pengesahan, p.alasan_penolakan from pengajuan p "
                                "left join anggaran a on a.npsn = p.npsn and a.tahun = p.tahun "
                                "and a.id_anggaran = p.id_anggaran order by p.npsn, p.tahun, p.tanggal_pengajuan"));
    QList<Budget> list;
    while (st.step()) {
        list << Budget{st.text(0), st.integer(1), st.text(2), st.integer(3), st.integer(4), stateName(st.integer(5)),
                       st.text(6), st.text(7),    st.text(8)};
    }
    return list;
}

void Decisions::approveBudget(const QString& id)
{
    decideBudget(id, 1, QString());
}

void Decisions::rejectBudget(const QString& id, const QString& reason)
{
    decideBudget(id, 2, reason);
}

void Decisions::decideBudget(const QString& text, int status, const QString& reason)
{
    const QString id = idArgument(text);
    // Only rows still at status 0 change. The reason is stored only for a rejection (status 2); an
    // approval stores NULL.
    Statement st(m_store.db(), QStringLiteral("update pengajuan set status = ?, alasan_penolakan = ?, "
                                              "tanggal_pengesahan = ? where id_anggaran = ? and status = 0"));
    st.bind(1, status);
    if (status == 2)
        st.bind(2, reason);
    else
        st.bindNull(2);
    st.bind(3, Clock::nowText()).bind(4, id).execute();
    // changes() counts the rows changed by the last statement, so zero means the id is unknown or
    // already decided.
    if (m_store.db().changes() == 0)
        throw TolipError(QStringLiteral("no submitted budget %1 waits for a decision").arg(id));
}

QList<Decisions::Reset> Decisions::resets() const
{
    Statement st(m_store.db(), QStringLiteral("select id, npsn, email, nama, status, create_date from reset_request "
                                              "order by id"));
    QList<Reset> list;
    while (st.step()) {
        const int status = st.integer(4);
        list << Reset{st.integer(0),
                      st.text(1),
                      st.text(2),
                      st.text(3),
                      status == 0   ? QStringLiteral("pending")
                      : status == 1 ? QStringLiteral("approved")
                                    : QStringLiteral("rejected"),
                      st.text(5)};
    }
    return list;
}

void Decisions::approveReset(int id, const QString& newPassword)
{
    if (newPassword.isEmpty())
        throw TolipError(QStringLiteral("the new password is empty"));
    // An empty password is refused before the request row is touched.
    decideReset(id, 1, Md5Hex(newPassword));
}

void Decisions::rejectReset(int id)
{
    decideReset(id, 2, QString());
}

void Decisions::decideReset(int id, int status, const QString& digest)
{
    Database& db = m_store.db();
    // Marking the request and copying its digest into pengguna happen in one transaction,
    // committed only after both updates.
    Transaction tx(db);
    Statement st(db, QStringLiteral("update reset_request set status = ?, password = ?, decided_at = ? "
                                    "where id = ? and status = 0"));
    st.bind(1, status);
    if (digest.isEmpty())
        st.bindNull(2);
    else
        st.bind(2, digest);
    st.bind(3, Clock::nowText()).bind(4, id).execute();
    if (db.changes() == 0)
        throw TolipError(QStringLiteral("no pending password-reset request %1").arg(id));
    if (status == 1) {
        // The user row is found through the request's pengguna_id and receives the same digest
        // stored on the request.
        Statement user(db, QStringLiteral("update pengguna set password = ?, last_update = ? where pengguna_id = "
                                          "(select pengguna_id from reset_request where id = ?)"));
        user.bind(1, digest).bind(2, Clock::nowText()).bind(3, id).execute();
    }
    tx.commit();
}

QList<Decisions::Deletion> Decisions::deletions() const
{
    Statement st(m_store.db(),
                 QStringLiteral("select approval_id, npsn, tahun, id_sumber_dana, bulan_hapus, "
                                "alasan_hapus, status_code, message from hapus_bku order by create_date"));
    QList<Deletion> list;
    while (st.step()) {
        list << Deletion{st.text(0), st.text(1), st.integer(2), st.integer(3),
                         st.text(4), st.text(5), st.integer(6), st.text(7)};
    }
    return list;
}

void Decisions::decideDeletion(const QString& text, int statusCode, const QString& message)
{
    const QString id = idArgument(text);
    Database& db = m_store.db();
    Transaction tx(db);
    Statement request(db, QStringLiteral("select npsn, tahun, id_sumber_dana, bulan_hapus from hapus_bku "
                                         "where approval_id = ?"));
    request.bind(1, id);
    if (!request.step())
        throw TolipError(QStringLiteral("no deletion request %1").arg(id));
    if (statusCode == 1) {
        // The approved months go at the server too, so that "/api/bku/max" counts them no longer.
        const auto months = nlohmann::json::parse(request.text(3).toStdString());
        // The months are deleted from the fund source's current budget, not from a budget named by
        // the request. With no live budget nothing is deleted, yet the request is still marked
        // approved.
        const QString budget = CashBookRows::currentBudget(db, request.text(0), request.integer(1), request.integer(2));
        if (!budget.isEmpty() && !months.empty())
            CashBookRows::deleteMonthsFrom(db, request.text(0), request.integer(1), budget, months.front().get<int>());
    }
    // The finished select is reset before the same table is updated within this transaction.
    request.reset();
    Statement st(db, QStringLiteral("update hapus_bku set status_code = ?, message = ?, decided_at = ? "
                                    "where approval_id = ?"));
    st.bind(1, statusCode);
    if (message.isEmpty())
        st.bindNull(2);
    else
        st.bind(2, message);
    // Code 0 makes the request undecided again and clears decided_at; any other code stamps the
    // current time. An empty message is stored as NULL.
    if (statusCode == 0)
        st.bindNull(3);
    else
        st.bind(3, Clock::nowText());
    st.bind(4, id).execute();
    tx.commit();
}
