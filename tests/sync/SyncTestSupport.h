#pragma once

#include "SchoolFixture.h"
#include "core/ProgressObserver.h"
#include "server/ServerSettings.h"
#include "sync/MonthSync.h"

#include <QPair>
#include <QStringList>

// What a sync service reports: its status and step lines in order, and the last progress.
struct Recorder : ProgressObserver
{
    void status(const QString& text) override { texts << QStringLiteral("status: ") + text; }
    void step(const QString& text) override { texts << QStringLiteral("step: ") + text; }
    void progress(qint64 done, qint64 total) override { last = {done, total}; }
    QStringList texts;
    QPair<qint64, qint64> last;
};

// The context in which the sync services of a test talk to the server for the fixture's school: its user, its
// school account and no pause before a token's second try.
inline MonthServerContext schoolServerContext(const SchoolFixture& school, const QString& password,
                                              const ServerSettings& server)
{
    MonthServerContext c;
    c.server = server;
    c.account.configuredNpsn = school.npsn;
    c.account.activeYear = school.yearText;
    c.account.configuredPassword = password;
    c.userName = school.email;
    c.penggunaId = school.penggunaId;
    c.sekolahId = school.sekolahId;
    c.budgetYear = 2023;
    c.tokenRetryDelayMs = 0;
    return c;
}
