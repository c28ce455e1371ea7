#pragma once

#include "sync/MonthSync.h"

#include <QList>
#include <QString>

class Database;
class ProgressObserver;

// A decision of the district office written into the year file.
struct ApprovalDecision
{
    QString idAnggaran;
    int source = 0;
    int revisi = 0;
    bool approved = false;
    QString reason;
    QString label; // as the notice lists it
};

// How a check ended. The window shows `notice` (when set) and closes unless the check failed; a failure
// carries the status-bar and step texts. Decisions written before a failure stay written.
struct ApprovalCheckResult
{
    enum class Outcome { Decided, NothingOnServer, NothingDecided, Failed };
    Outcome outcome = Outcome::Failed;
    QString notice;
    QString status;
    QString step;
    QList<ApprovalDecision> decisions;
    int carriedOver = 0; // approved revisions whose cash book was moved onto them

    bool ok() const { return outcome != Outcome::Failed; }
};

inline const QString ApprovalNoticeTitle = QStringLiteral("<b>Info Get Status Pengesahan</b>");

// Fetches the decisions on the submitted budgets, writes them, and moves the cash book of an approved
// revision onto it.
class ApprovalStatusCheck
{
public:
    ApprovalStatusCheck(Database& db, MonthServerContext context, ProgressObserver& observer);
    ApprovalCheckResult run();

    // "<br>BOS Pusat Revisi Perubahan Ke 50 <b>Disetujui</b>" and the like.
    static QString decisionLabel(int source, int revisi, bool approved);
    // Moves the cash book and the activated months of the budget each approved newest revision revises onto
    // it; returns how many revisions it moved. Repeating it changes nothing.
    static int carryCashBookOver(Database& db);

private:
    Database& m_db;
    MonthServerContext m_context;
    ProgressObserver& m_observer;
};
