#pragma once

#include "core/Money.h"
#include "sync/MonthSync.h"

#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

class Database;
class ProgressObserver;
class TDM;

// A budget that may be sent for approval: the newest live revision of its fund source, active, not submitted.
struct SubmissionBudget
{
    QString idAnggaran;
    QString kode;
    QString nama;
    Money jumlah;
    int idRefSumberDana = 0;
    int isRevisi = 0;
};

// A message of the local checks: a warning or an error that stops, or a question that may let the work go on.
struct SubmissionMessage
{
    enum class Kind { Warning, Error, Question };
    Kind kind = Kind::Warning;
    QString caption;
    QString title;
    QString text;
};

// The work-paper validation counts, per category.
struct SubmissionValidation
{
    std::array<int, 5> counts{}; // categories 1..5
    int count(int category) const { return counts[static_cast<size_t>(category - 1)]; }
};

// How the local checks ended. A refusal carries the message shown; a pass may have asked questions first.
struct SubmissionCheckResult
{
    bool passed = false;
    SubmissionMessage message; // the refusal
    SubmissionValidation validation;
    QList<SubmissionMessage> asked;
};

// How an upload ended. Failed: the server refused a step ("Pengajuan Gagal"); Error: a raised error or no token.
struct SubmissionResult
{
    enum class Outcome { Done, Failed, Error, Cancelled };
    Outcome outcome = Outcome::Error;
    QString status; // the status-bar text
    QString step;   // the step text last shown
    QString notice; // the main window's notice
    int pagesPosted = 0;

    bool ok() const { return outcome == Outcome::Done; }
};

// The reference refresh before the checks; its failure is reported, never stops the submission.
struct SubmissionRefreshResult
{
    bool ok = false;
    QString status;
};

inline const QString SubmissionOkNotice = QStringLiteral("<b>Sync Data Berhasil</b>");
inline const QString SubmissionFailedNotice = QStringLiteral("<b>Sync Gagal</b><br />Ada kesalahan sistem");
inline const QString SubmissionErrorNotice = QStringLiteral("<font color=\"FF0000\"><b>Sync Data Error</b></font>");

// Sends one budget (the newest revision of one fund source's work paper) to the district office for approval:
// the reference refresh, the local checks, then the upload of that fund source's plan and cash book closed with
// the single-budget finals. A failed or cancelled upload returns the budget to "not submitted".
class Submission
{
public:
    // Answers a question of the checks (a missing NIP): true goes on.
    using Ask = std::function<bool(const SubmissionMessage&)>;

    Submission(TDM& dm, MonthServerContext context, ProgressObserver& observer, int activeYear);

    // The budgets the window offers (QList), in fund-source order, named for the configured year.
    static QList<SubmissionBudget> budgets(Database& db, int year);
    // Clears the submission fields of a budget, so that it is "not submitted" again.
    static void resetBudget(Database& db, const QString& idAnggaran);
    // The work-paper validation of a budget (categories 1 to 5); any error leaves all counts at 0.
    static SubmissionValidation validate(Database& db, const QString& idAnggaran, int year);
    // The "count_allow_pergeseran" limit: 99 when missing, not a number or -1.
    static int shiftLimit(Database& db);

    SubmissionRefreshResult refreshReferences();
    SubmissionCheckResult check(const QString& idAnggaran, const Ask& ask);
    SubmissionResult upload(const QString& idAnggaran);

private:
    void pause();
    bool cancelled() const;

    TDM& m_dm;
    MonthServerContext m_context;
    ProgressObserver& m_observer;
    int m_activeYear = 0;
};
