#pragma once

#include <QList>
#include <QString>

class DevStore;

// What the district office decides at the real server: submitted budgets, forgotten-password requests and
// cash-book deletion requests. Each decision throws TolipError when its request is unknown.
class Decisions
{
public:
    struct Budget
    {
        QString npsn;
        int tahun = 0;
        QString idAnggaran;
        int source = 0;
        int revisi = 0;
        QString state; // "submitted", "approved" or "rejected"
        QString submitted;
        QString decided;
        QString reason;
    };
    struct Reset
    {
        int id = 0;
        QString npsn;
        QString email;
        QString nama;
        QString state;
        QString filed;
    };
    struct Deletion
    {
        QString approvalId;
        QString npsn;
        int tahun = 0;
        int source = 0;
        QString months;
        QString reason;
        int statusCode = 0;
        QString message;
    };

    explicit Decisions(DevStore& store) : m_store(store) {}

    QList<Budget> budgets() const;
    void approveBudget(const QString& id);
    void rejectBudget(const QString& id, const QString& reason);

    QList<Reset> resets() const;
    // The new password goes to the user as its digest (the program's Md5Hex).
    void approveReset(int id, const QString& newPassword);
    void rejectReset(int id);

    QList<Deletion> deletions() const;
    // status 1 approves (and marks the months deleted at the server), 0 leaves it undecided, -1 answers that
    // nothing is deleted, any other code rejects with the message.
    void decideDeletion(const QString& approvalId, int statusCode, const QString& message);

private:
    void decideBudget(const QString& id, int status, const QString& reason);
    void decideReset(int id, int status, const QString& password);

    DevStore& m_store;
};
