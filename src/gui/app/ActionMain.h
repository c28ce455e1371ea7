#pragma once

#include <QKeySequence>
#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QObject;

// When a command of the main window may run.
enum class ActionRule {
    Always,
    LoggedIn,
    LoggedOutConfigured, // nobody logged in and the year file is set up for a school
    NotConfigured,       // the year file is not set up yet
    LoggedInPengesahan,  // a current revision waits to be submitted
    LoggedInCekStatus,   // a submitted budget waits for approval
    LoggedInApproved,    // an approved budget exists
    ChildWindows,        // at least one feature window is open
    LoggedInChildWindows,
};

// What the enabling rules look at.
struct ActionState
{
    bool login = false;
    bool configured = false; // stHasActive
    bool pengesahan = false; // getIsPengesahan
    bool cekStatus = false;  // getCheckSatatus
    bool approved = false;   // getApproveStatus
    int childWindows = 0;
};

bool actionEnabled(ActionRule rule, const ActionState& state);

// One command of the ribbon (or, for actDev, of the keyboard only).
struct ActionEntry
{
    QString name;    // object name of the action
    QString caption; // "&&" shows one ampersand
    QString hint;
    QKeySequence shortcut;
    QString page;  // ribbon page caption; empty: not on the ribbon
    QString group; // group caption on that page
    ActionRule rule = ActionRule::LoggedIn;
    QString parent; // the drop-down button whose menu holds this command
    QString form;   // component name of the window it opens, when it opens one
};

// The command table of the main window, in ribbon order.
class ActionMain
{
public:
    static const std::vector<ActionEntry>& table();
    static const ActionEntry* entry(const QString& name);
    static const QStringList& pages();
    // Groups of a page in ribbon order.
    static QStringList groups(const QString& page);

    // Creates every action as a child of owner, named, captioned and with its hint and shortcut.
    explicit ActionMain(QObject* owner);
    QAction* action(const QString& name) const { return m_actions.value(name); }
    const QMap<QString, QAction*>& actions() const { return m_actions; }
    // Enables each action by its rule.
    void update(const ActionState& state);

private:
    QMap<QString, QAction*> m_actions;
};
