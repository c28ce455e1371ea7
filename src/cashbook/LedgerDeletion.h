#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// Deleting an entry from the ledger window without the window: the questions the window asks, in order, and
// the rows it marks deleted once every question was answered with its "yes" button. Rows are never removed,
// only marked (soft_delete 1).

enum class DeletionButtons { YesNo, OkCancel, TidakYa };
enum class DeletionIcon { Question, Warning };

struct DeletionQuestion
{
    QString caption;
    QString title; // empty where the window gives none
    QString text;
    DeletionButtons buttons = DeletionButtons::YesNo;
    bool defaultIsYes = false; // every question defaults to its refusing button unless the window says otherwise
    DeletionIcon icon = DeletionIcon::Question;

    // The captions of the buttons, the accepting one first: "Yes"/"No", "OK"/"Cancel", "Ya"/"Tidak".
    QString yesText() const;
    QString noText() const;
};

struct DeletionPlan
{
    QString idKasUmum; // the selected row
    int idRefBku = 0;
    QList<DeletionQuestion> questions;
    QStringList kasUmumIds; // marked once every question got its yes; empty when the code has no rule
    QString idKasNota;      // the note (kas_umum_nota) marked with them; empty when none

    bool empty() const { return kasUmumIds.isEmpty() && idKasNota.isEmpty(); }
};

class LedgerDeletion
{
public:
    explicit LedgerDeletion(Database& db) : m_db(db) {}

    // The plan for the selected row of the window (silpa: the SiLPA window, which acts on the SiLPA twins of the
    // codes); fundLabel is "BOS" or "BOSP". Throws TolipError when the row does not exist or is already deleted,
    // and RefusedError when it lies outside its budget's open month (requireLedgerMonthOpen).
    DeletionPlan plan(const QString& idKasUmum, bool silpa, const QString& fundLabel);

    // Marks the plan's rows and note deleted (soft_delete 1, last_update now), all or nothing, in one write
    // transaction that first checks every row against its budget's open month (RefusedError, nothing marked);
    // returns how many kas_umum rows it marked.
    int apply(const DeletionPlan& plan);

private:
    QStringList liveChildren(const QString& parentId);

    Database& m_db;
};
