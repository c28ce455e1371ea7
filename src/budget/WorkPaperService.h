#pragma once

#include "budget/WorkPaperState.h"
#include "core/Money.h"

#include <QString>

#include <optional>

class Database;
class ProgressObserver;
class TDM;
struct TLoginInfo;

// Who works on which year: the values of the login record the work-paper operations read.
struct WorkPaperSession
{
    QString schoolId;   // sekolah_id
    QString userId;     // pengguna_id
    int budgetYear = 0; // tahun_anggaran
    int activeYear = 0; // tahun_aktif
    int bentukPendidikan = 0;

    static WorkPaperSession of(const TLoginInfo& login);
};

// A message for the user, exactly as the window shows it: caption of the box, title (task dialogs only), text.
struct WorkPaperMessage
{
    QString caption;
    QString title;
    QString text;
    bool isEmpty() const { return text.isEmpty(); }
};

// What an operation did. Refusals carry the texts to show; nothing was written unless the result is Done.
struct WorkPaperOutcome
{
    enum class Result {
        Done,
        Refused,     // a rule forbids it; message says why
        NothingToDo, // the state the operation needs is not there (no row, revision already made, ...)
        Cancelled,   // the observer asked to stop; everything was rolled back
    };
    Result result = Result::NothingToDo;
    QString budgetId;         // the anggaran row written (Done)
    WorkPaperMessage message; // the refusal, or a notice about the previous year's copy
    bool copiedPreviousYear = false;

    bool done() const { return result == Result::Done; }

    static WorkPaperOutcome of(Result result, const QString& budgetId = QString())
    {
        WorkPaperOutcome o;
        o.result = result;
        o.budgetId = budgetId;
        return o;
    }
};

// The live rows a reset of the Afirmasi/Kinerja work paper retires, named before the question is asked.
struct RetiredRows
{
    qint64 budgets = 0;
    qint64 items = 0;
    qint64 itemMonths = 0;
    qint64 ledgerRows = 0;
    qint64 months = 0;

    QString text() const; // "Yang akan dihapus: 2 kertas kerja, 14 rincian belanja, ..."
};

// Amounts of a revision as the window gathers them.
struct RevisionInput
{
    qint64 studentCount = 0; // N: the student edit (BOS Reguler)
    Money amount;            // M: the amount edit (other sources)
    Money pagu;              // the ceiling from the server (BOS Reguler from active year 2021 on)
};

// The headless operations of the work-paper window: creating, shifting, revising, cancelling, deleting and
// resetting work papers of one year file (Con1). Server values arrive as parameters; questions and dialogs
// belong to the window. Every operation runs in one write transaction: it first reads the panel's button rule
// (the same one the window shows) and refuses, with the texts of commandRefusal, what the window does not offer;
// a refusal, a failure or a cancel leaves every table as it was, and errors are thrown.
class WorkPaperService
{
public:
    static inline const QString NoPreviousYearText =
        QStringLiteral("Tidak memiliki anggaran tahun sebelumnya yang sudah disahkan !!!");
    static inline const QString PreviousYearCaption = QStringLiteral("Aktivasi Anggaran");

    WorkPaperService(TDM& dm, WorkPaperSession session, ProgressObserver* observer = nullptr);

    // Persons in charge of a new row: the period starting in January, and the period holding the last closed
    // cash-book month of oldBudgetId. Empty when none.
    QString januaryPenjab();
    QString closedMonthPenjab(const QString& oldBudgetId);

    // The previous year's file ("DUMAClient" + (year - 1) + ".db" in the data folder), whose approved work
    // paper a new one may be copied from.
    QString previousYearFile() const;
    bool previousYearFileExists() const;

    // BOS Reguler, BOS Daerah or Lainnya (1, 3, 5): amount A from the dialog, V the server's student count.
    // With copyPreviousYear the previous year's approved work paper is copied; when that finds none, or fails,
    // the message says so and the work paper is created from nothing instead. Nothing is written when a live
    // row of the source exists.
    WorkPaperOutcome createWorkPaper(int source, const Money& amount, qint64 studentCount, bool copyPreviousYear);
    // SiLPA BOS Reguler (33) with the server's amount, and SiLPA Afirmasi (34) or Kinerja (35).
    WorkPaperOutcome createSilpaReguler(const Money& amount);
    WorkPaperOutcome createSilpaAfkin(int source, const Money& amount);

    // The shift limit of the district office; a refusal (with its texts) when the current row of the source
    // has used it up, else an outcome that is not Refused.
    WorkPaperOutcome checkShiftLimit(int source);
    // A new row copying the current one with its items, staff links and period rows.
    WorkPaperOutcome shift(int source);
    // The revision of the last row below 100: a new row at level 100 with the copied items.
    WorkPaperOutcome revise(int source, const RevisionInput& input);
    // Removes the pending shift (top row, its items, staff links and period rows) physically.
    WorkPaperOutcome cancelShift(int source);
    // Marks every live row of the source deleted.
    WorkPaperOutcome deleteAll(int source);
    // Deletes the revision and the shifts after it; their cash book goes back to the last row before it.
    WorkPaperOutcome deleteRevision(int source);
    // Replaces the Afirmasi (11) or Kinerja (12) work paper by an empty one of the same amount; any other source
    // is refused.
    WorkPaperOutcome resetAfkin(int source);
    // What resetAfkin(source) would retire.
    RetiredRows resetRows(int source);
    // The refusal of a command the work-paper window does not offer for the source in the file's current state;
    // every operation reads it inside its write transaction.
    std::optional<WorkPaperOutcome> refusal(int source, WorkPaperCommand command);

private:
    struct CopyCounts
    {
        qint64 items = 0;
        qint64 periods = 0;
    };

    QString insertBudget(int source, qint64 volume, const Money& unitPrice, const Money& total, const Money& remainder,
                         int isRevisi, const QString& updaterId, const QString& idPenjab);
    bool hasLiveRow(const QString& sourceList);
    // Copies the live items of oldBudget to newBudget; false when cancelled.
    bool copyItems(const QString& oldBudget, const QString& newBudget);
    // BOS Reguler for a school without students: "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!".
    std::optional<WorkPaperOutcome> notRegistered(int source, qint64 students) const;
    bool cancelled() const;
    void progress(qint64 done, qint64 total);

    TDM& m_dm;
    Database& m_db;
    WorkPaperSession m_session;
    ProgressObserver* m_observer;
};
