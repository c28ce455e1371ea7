#pragma once

#include "core/Refusal.h"
#include "db/TDM.h"

#include <QStringList>
#include <QTextStream>

// A failure the user can act on: printed as it stands, exit status 2.
struct UsageError
{
    QString text;
};

// What a command gets: the words after the global options, the year, the data module, and the two
// output streams (results on standard output, errors on standard error).
class CliContext
{
public:
    CliContext(QStringList args, int year);

    QStringList args;
    int year;
    QString serverUrl; // --server URL: replaces the server's base address
    TDM dm;

    static QTextStream& out();
    static QTextStream& err();

    // The word at index, or a UsageError naming what is missing.
    QString arg(int index, const char* what) const;
    // "--name VALUE" among the args; fallback when absent.
    QString option(const char* name, const QString& fallback = QString()) const;
    // "--name VALUE" that must be present.
    QString requiredOption(const char* name) const;
    int intOption(const char* name, int fallback) const;
    int requiredIntOption(const char* name) const;
    bool flag(const char* name) const;

    // Opens the year file of `year` on Con1; a UsageError when it does not exist.
    void openYear();
    // The fund source of a budget of the open year file; a UsageError naming the budget as given when
    // the file has no such budget.
    int budgetSource(const QString& id, const QString& given = QString());
};

// A refusal as the window shows it: its caption, title (when any) and text, a line each on standard error.
// The command then exits with status 1; nothing was written.
void printRefusal(const Refusal& refusal);

// Opens the year file on Con1; a UsageError naming the missing file and how to make it.
void openYearFile(TDM& dm, int year);
// The session of the year file: its school, its (first live) user unless --user names one, the CLI's year.
struct WorkPaperSession;
WorkPaperSession fileSession(CliContext& c);
// An amount option; zero when absent, a UsageError when it is not an amount.
class Money;
Money moneyOption(CliContext& c, const char* name);
// The server of the configuration, or the one --server names, for an operation on it. Before the first request
// to it the server is probed as the windows probe it: in maintenance, or without an answer, the request fails
// with the window's text ("Server sedang maintenance", "Tidak terhubung dengan server").
struct ServerSettings;
ServerSettings serverSettings(const CliContext& c);
// The months' server exchanges of the year file's session.
struct MonthServerContext;
MonthServerContext monthServerContext(CliContext& c, const WorkPaperSession& session);

// Command groups, each in its own file.
int cmdBalance(CliContext& c);     // balance period|before-day|year|spending|carry
int cmdBudget(CliContext& c);      // budget latest|state|...
int cmdBudgetState(CliContext& c); // budget state: the work-paper panels
// budget create|shift|revise|cancel-shift|delete|reset --source N: the work-paper operations
int cmdBudgetChange(CliContext& c, const QString& sub);
int cmdUpgrade(CliContext& c);     // upgrade
int cmdDev(CliContext& c);         // dev generate-school
int cmdServer(CliContext& c);      // server probe|token
int cmdRegister(CliContext& c);    // register (the first configuration)
int cmdTracker(CliContext& c);     // tracker send
int cmdReports(CliContext& c);     // reports update
int cmdDocs(CliContext& c);        // docs TABLE (--count | --pages | --page K)
int cmdPenjab(CliContext& c);      // penjab list|save FILE
int cmdPlan(CliContext& c);        // plan budgets|list|totals|delete|up|down
int cmdDashboard(CliContext& c);   // dashboard [--source N]
int cmdMonths(CliContext& c);      // months state --budget ID | budgets
int cmdReceipt(CliContext& c);     // receipt add|list --budget ID
int cmdLedgerShow(CliContext& c);  // ledger show --budget ID --month M [--book umum|tunai|bank]
int cmdLedger(CliContext& c);      // ledger tax --account CODE --amount A --date D
int cmdLedgerEdit(CliContext& c);  // ledger transfer --budget ID ... | ledger delete --row ID [--yes]
int cmdLedgerSpend(CliContext& c); // ledger spend FILE
int cmdSync(CliContext& c);        // sync manual PACKAGE, sync status
int cmdReport(CliContext& c);      // report list | report bku ... | report NAME ...
