#pragma once

#include "budget/WorkPaperService.h"
#include "core/Money.h"

#include <QString>

#include <memory>

class ProgressObserver;
class TDM;

// The outcome of an operation: done, nothing to do, or refused with the texts the window shows.
struct WorkPaperResult
{
    enum class Kind { Done, Nothing, Refused };
    Kind kind = Kind::Done;
    QString caption; // Refused: the dialog's caption, title and text
    QString title;
    QString text;
    QString notice;     // Done: a message to show besides (the previous-year copy fell back, with why)
    QString budgetId;   // Done: the row written
    bool done() const { return kind == Kind::Done; }
};

// The writing operations of the work-paper window, each in one transaction (a failure leaves the work paper
// as it was). Long copies report to the observer and stop when it asks.
class WorkPaperOps
{
public:
    virtual ~WorkPaperOps() = default;

    // BOS Reguler, BOS Daerah, Lainnya: from last year's approved work paper when copyPreviousYear, else
    // (or when that has nothing) from nothing. amount is the dialog's value, students the server's count.
    virtual WorkPaperResult create(int source, const Money& amount, qint64 students, bool copyPreviousYear,
                                   ProgressObserver* observer) = 0;
    virtual WorkPaperResult createSilpa(int source, const Money& amount) = 0; // 33, 34 or 35
    // Refused (nothing written) when a revision exists already.
    virtual WorkPaperResult revise(int source, qint64 students, const Money& amount, const Money& ceiling,
                                   ProgressObserver* observer) = 0;
    virtual bool revisionExists(int source) = 0;
    // The shift limit's refusal, or Done when a shift may be made; writes nothing.
    virtual WorkPaperResult shiftAllowed(int source) = 0;
    virtual WorkPaperResult shift(int source, ProgressObserver* observer) = 0;
    virtual WorkPaperResult cancelShift(int source) = 0;
    virtual int highestRevision(int source) = 0;
    virtual WorkPaperResult deleteAll(int source) = 0;
    virtual WorkPaperResult deleteRevision(int source) = 0;
    // Afirmasi (11) or Kinerja (12) only; the rows it retires are named by resetRows before the question.
    virtual WorkPaperResult resetAfkin(int source) = 0;
    // Refused with the operation's texts when the window does not offer the command for the source; writes nothing.
    virtual WorkPaperResult allowed(int source, WorkPaperCommand command) = 0;
    virtual RetiredRows resetRows(int source) = 0;
    // The revision dialog's facts: the school's student count, and the newest pre-revision total of a source.
    virtual qint64 schoolStudents() = 0;
    virtual Money latestTotal(int source) = 0;
    // Whether last year's file is there (the copy box of the create dialog).
    virtual bool previousYearFileExists() = 0;
};

// The operations over the data module, for the window and the CLI.
std::unique_ptr<WorkPaperOps> makeWorkPaperOps(TDM& dm, const WorkPaperSession& session);
