#pragma once

#include "server/ServerAccount.h"
#include "server/ServerSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

class Database;
class ProgressObserver;

// Who talks to the server for the cash-book months, and how.
struct MonthServerContext
{
    ServerSettings server;
    SchoolAccountSource account;
    QString userName;   // the session's user name (e-mail), for the server's own user id
    QString penggunaId; // the session's pengguna_id
    QString sekolahId;
    int budgetYear = 0;
    // Pause after the steps the waiting panel shows for a moment; the window reads them, the CLI does not.
    int pauseMs = 0;
    int tokenRetryDelayMs = 2000;
    const std::atomic_bool* cancel = nullptr;
};

// Asked when a month's send failed: "Yes" keeps the month closed without sending, "No" undoes the closing.
inline const QString ContinuationCaption = QStringLiteral("Lanjutan BKU");
inline const QString ContinuationQuestion =
    QStringLiteral("Ada permasalahan pada hubungan server, apakah akan dilanjutkan tanpa kirim BKU ?");

// How a server exchange ended. A failure carries the status-bar text and the waiting panel's text.
struct MonthServerResult
{
    enum class Outcome { Done, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    QString status;
    QString panel;
    bool undone = false;      // the month's closing was undone
    bool tokenFailed = false; // no token came: the server was not asked anything

    bool ok() const { return outcome == Outcome::Done; }
};

struct MonthSendResult : MonthServerResult
{
    int serverMonths = 0; // months the server held before
    int startMonth = 0;   // 1..12
    int pages = 0;        // pages posted, all three documents
};

// A pending deletion request's answer from the server.
struct DeletionStatus
{
    enum class Decision { Approved, Pending, NoDeletion, Rejected };
    int source = 0;
    QString requestId;
    QString idAnggaran;
    int minPeriode = 0;
    int maxPeriode = 0;
    Decision decision = Decision::Pending;
    QString message;
};

struct DeletionStatusResult : MonthServerResult
{
    QList<DeletionStatus> requests; // in the order asked; those after a failure are missing
};

// The cash-book months' exchanges with the central server: the month send, the transfer data of January
// and of the receipts, and the deletion of booked months. The local writes are the cash book's; this side
// reports progress through the observer and returns, never asks.
class MonthSync
{
public:
    MonthSync(Database& db, MonthServerContext context, ProgressObserver& observer);

    // Sends the budget's activation rows, notes and ledger rows after month idPeriode was closed, then the
    // partial final. On success the month is remembered as sent. A month that is not closed, or a frozen fund
    // source, is refused before the server is asked (RefusedError with the months window's text).
    MonthSendResult sendMonth(const QString& idAnggaran, int idRefSumberDana, int idPeriode);

    // The server's transfer data (fund source 1 from 2023), applied to the year file. Failure only when the
    // token or the exchange failed; an empty answer changes nothing and succeeds.
    MonthServerResult fetchTransfers(const QString& idAnggaran);

    // Years up to 2020: asks the server to delete the budget's months from idPeriode (its last activated month)
    // on. On "1" the months go locally too; any other answer undoes the month's closing (reopened, its interest
    // rows gone) and sets `undone`. A token failure changes nothing: the caller asks the continuation question.
    // A month the window's "Hapus BKU" does not carry is refused before the server is asked (RefusedError).
    MonthServerResult deleteMonthsFrom(const QString& idAnggaran, int idRefSumberDana, int idPeriode);
    // From 2021: files a deletion request for the run of months; on acceptance the fund source is frozen
    // (its request stored in the configuration). What the window and its dialog would not send is refused
    // before the server is asked (RefusedError).
    MonthServerResult fileDeletionRequest(const QString& idAnggaran, int idRefSumberDana, const QList<int>& months,
                                          const QString& reason);
    // The decisions on the pending requests. Approved, refused and rejected requests are applied to the year
    // file (months deleted, the fund source freed); pending ones stay.
    DeletionStatusResult checkDeletionRequests();

private:
    struct Connection;
    bool connect(Connection& c, MonthServerResult& result, const QString& tokenPanel);
    void pause();
    bool cancelled() const;

    Database& m_db;
    MonthServerContext m_context;
    ProgressObserver& m_observer;
};
