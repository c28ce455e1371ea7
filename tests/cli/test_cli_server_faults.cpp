// Server faults x operations: every operation that talks to the server ends with its message and a
// non-zero exit when an answer is lost, refused or garbled, leaves a sound year file that marks nothing
// as sent that the server does not hold, and succeeds once the fault is gone.
#include "Builders.h"
#include "DbTestSupport.h"
#include "DevServerProcess.h"
#include "SchoolFixture.h"
#include "SubmittableBudget.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

const char* const HtmlPage = "<html><head><title>Login Hotspot</title></head><body><form>Masuk</form></body></html>";

enum class FaultKind { Drop, Answer, Maintenance };

struct ServerFault
{
    const char* name;
    FaultKind kind;
    int status = 0;
    const char* body = "";
};

// Delays past the time-out are left out: the deployment settings offer no short time-out for a test, and the
// ten-minute default cannot be waited for.
const ServerFault Faults[] = {
    {"drop", FaultKind::Drop},
    {"500 HTML", FaultKind::Answer, 500, HtmlPage},
    {"200 HTML", FaultKind::Answer, 200, HtmlPage},
    {"malformed JSON", FaultKind::Answer, 200, "{\"Message\": ok,}"},
    {"truncated", FaultKind::Answer, 200, "\"6f1c2d3e-4b5a-4c"},
    {"maintenance", FaultKind::Maintenance},
};

struct FaultTarget
{
    const char* operation;
    QStringList command;
    QString path;         // the representative request the fault is set on
    const char* message;  // what the command prints on failure
    bool probes;          // the operation starts with the probe, which knows maintenance
    bool submitFile;      // runs on the submission's year file
};

class CliServerFaultsTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        const SchoolFixture school;
        static const int added =
            devServer().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                        "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                       "Sandi-Sekolah-1\n");
        (void)added; // a user added by another suite keeps working
        monthsFile = home() + "pristine-months.db";
        submitFile = home() + "pristine-submit.db";
        makeMonthsFile();
        QFile::copy(yearFile(), monthsFile);
        QFile::remove(yearFile());
        makeSubmitFile();
        QFile::copy(yearFile(), submitFile);
    }
    void TearDown() override
    {
        devServer().clearFaults();
        devServer().admin({"maintenance", "off"});
        TolipTest::TearDown();
    }

    QString yearFile() const { return home() + "DUMAClient2023.db"; }
    void restore(bool submit)
    {
        QFile::remove(yearFile());
        ASSERT_TRUE(QFile::copy(submit ? submitFile : monthsFile, yearFile()));
    }

    // The file belongs to the server's school: the server refuses rows of another one.
    void ownBy(TDM& dm)
    {
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, QStringLiteral("Sandi-Sekolah-1")));
        Database store;
        store.open(devServer().dataFolder() + QStringLiteral("/devserver.db"), QString(), true);
        const QString serverSchool =
            GuidTextToId(firstValue(store, "select sekolah_id from sekolah where npsn='" + SchoolFixture().npsn + "'"));
        for (const char* table : {"mst_sekolah", "sekolah_penjab", "anggaran", "rapbs"})
            dm.Con1.exec(QStringLiteral("update %1 set sekolah_id='%2'").arg(QLatin1String(table), serverSchool));
    }

    // An approved regular budget whose January is closed and not sent yet, and activity events waiting.
    void makeMonthsFile()
    {
        makeSchoolYearFile(home(), 2023);
        TDM dm;
        dm.openCon1(yearFile());
        BudgetRow().id(CliBudget).source(1).active().submittedOn("2023-01-02").approvedOn("2023-01-05").insert(
            dm.Con1);
        LedgerMonthRow().budget(CliBudget).period(81).opening(Money(), Money()).closing(Money(), Money()).insert(
            dm.Con1);
        dm.Con1.exec("insert into tracker (id, timestamp, app_version, npsn, os_version, stage, screen_name, "
                     "event_name, attributes) values ('e01', '2023-03-16T09:00:00.000Z', '3.4.288', '20301234', "
                     "'Linux', 1, 1, 'CLICK_CLOSE', 'SekolahAAAAAAAAAAAAAAA')");
        ownBy(dm);
    }

    // A budget ready for submission: one item that fills it.
    void makeSubmitFile()
    {
        makeSchoolYearFile(home(), 2023);
        TDM dm;
        dm.openCon1(yearFile());
        submitBudget = writeSubmittableBudget(dm.Con1, devServer().dataFolder());
        ownBy(dm);
    }

    void inject(const ServerFault& f, const QString& path) const
    {
        switch (f.kind) {
        case FaultKind::Drop:
            devServer().setDrop(path);
            break;
        case FaultKind::Answer:
            devServer().setFault(path, f.status, QString::fromUtf8(f.body));
            break;
        case FaultKind::Maintenance:
            devServer().admin({"maintenance", "on"});
            break;
        }
    }
    void clear() const
    {
        devServer().clearFaults();
        devServer().admin({"maintenance", "off"});
    }

    // What the file says after a run: sound, and which of January and the submission it counts as done.
    QString fileState(bool submit)
    {
        Database db;
        db.open(yearFile(), dbKey(), false);
        const QString integrity = firstValue(db, "pragma integrity_check");
        if (integrity != QLatin1String("ok"))
            return QStringLiteral("integrity: ") + integrity;
        if (submit)
            return firstValue(db, "select ifnull(tanggal_pengajuan,'-') from anggaran where id_anggaran='" +
                                      submitBudget + "'") == QLatin1String("-")
                       ? QStringLiteral("unsubmitted")
                       : QStringLiteral("submitted");
        int status = 0;
        const QByteArray out = runCli({"months", "state", "--budget", CliBudget}, &status);
        return QJsonDocument::fromJson(out).object()["months"].toArray()[0].toObject()["state"].toString();
    }

    QString monthsFile;
    QString submitFile;
    QString submitBudget;
};

QString firstLine(const QByteArray& text, const char* containing)
{
    for (const QByteArray& line : text.split('\n'))
        if (line.contains(containing))
            return QString::fromUtf8(line).left(70);
    return QString::fromUtf8(text.split('\n').value(0)).left(70);
}

} // namespace

TEST_F(CliServerFaultsTest, EveryOperationFailsCleanlyOnEveryFaultAndSucceedsAfterwards)
{
    const QStringList at{"--server", devServer().url()};
    const QStringList sendJanuary{"months", "send", "--budget", CliBudget, "--month", "1"};
    const FaultTarget targets[] = {
        {"months send", sendJanuary, "/api/bku/max", "Gagal Kirim.....", false, false},
        {"months send", sendJanuary, "/api/users/pengguna", "Gagal Kirim.....", false, false},
        {"months send", sendJanuary, "/api/bku/aktivasi", "Gagal Kirim.....", false, false},
        {"sync full", {"sync", "full"}, "/api/anggaran", "Sinkron Gagal.....", true, false},
        {"sync submit", {"sync", "submit", "--budget", "SUBMIT"}, "/api/users/pengguna", "Error Sync : ", true, true},
        {"sync status", {"sync", "status"}, "/api/anggaran/last", "Error Get Status : ", true, false},
        {"reports update", {"reports", "update"}, "/api/report/list", "", false, false},
        {"tracker send", {"tracker", "send"}, "/event-tracker/api/v1/events", "tracker send failed: ", false, false},
        {"server probe", {"server", "probe"}, "/api/utils/infoconnection", "dengan server", true, false},
        {"server token", {"server", "token"}, "/token", "Error Token Sync : ", false, false},
    };
    const char* const sentState[2] = {"sent", "submitted"};
    const char* const unsentState[2] = {"closed", "unsubmitted"};

    std::ostringstream table;
    table << "\noperation       request                        fault           exit  after fault   after clearing  "
             "message\n";
    for (const FaultTarget& t : targets) {
        for (const ServerFault& f : Faults) {
            char line[200];
            std::snprintf(line, sizeof line, "%-15s %-30s %-15s ", t.operation, qPrintable(t.path), f.name);
            table << line;
            if (f.kind == FaultKind::Maintenance && !t.probes) {
                table << "n/a: maintenance changes only the probe's answer, which this operation does not ask\n";
                continue;
            }
            SCOPED_TRACE(std::string(t.operation) + " " + t.path.toStdString() + " " + f.name);
            restore(t.submitFile);
            QStringList command = t.command;
            command.replaceInStrings("SUBMIT", submitBudget);
            inject(f, t.path);
            int status = 0;
            QByteArray errors;
            const QByteArray out = runCli(command + at, &status, &errors);
            clear();
            const QString afterFault = fileState(t.submitFile);
            const QByteArray message = f.kind == FaultKind::Maintenance ? "Server sedang maintenance" : t.message;
            EXPECT_NE(status, 0);
            const QByteArray printed = errors + out; // the probe prints its outcome on standard output
            EXPECT_TRUE(printed.contains(message)) << printed.constData();
            EXPECT_FALSE(out.contains("Sync Data Berhasil")) << out.constData();
            EXPECT_EQ(afterFault, QLatin1String(unsentState[t.submitFile])) << "nothing unsent is counted as sent";

            int again = 0;
            QByteArray againErrors;
            runCli(command + at, &again, &againErrors);
            const QString afterClear = fileState(t.submitFile);
            EXPECT_EQ(again, 0) << againErrors.constData();
            if (QStringList{"months send", "sync submit"}.contains(QLatin1String(t.operation)))
                EXPECT_EQ(afterClear, QLatin1String(sentState[t.submitFile]));
            else
                EXPECT_EQ(afterClear, QLatin1String(unsentState[t.submitFile]));
            std::snprintf(line, sizeof line, "%-5d %-13s %d %-13s %s\n", status, qPrintable(afterFault), again,
                          qPrintable(afterClear), qPrintable(firstLine(printed, message.constData())));
            table << line;
        }
    }
    std::cout << table.str() << std::endl;
}

// An HTML page answered with a success status to the user registration of the full synchronisation is no user
// id: the run fails and writes it nowhere. A file that an older version let it into is repaired by the upgrade.
TEST_F(CliServerFaultsTest, AnHtmlUserAnswerIsRefusedAndAPoisonedFileIsRepaired)
{
    const QStringList at{"--server", devServer().url()};
    restore(false);
    auto updaters = [&] {
        Database db;
        db.open(yearFile(), dbKey(), false);
        Statement st(db, "select ifnull(updater_id,'<null>') from anggaran order by id_anggaran");
        QStringList ids;
        while (st.step())
            ids << st.text(0);
        return ids;
    };
    const QStringList before = updaters();
    devServer().setFault("/api/users/pengguna", 200, QString::fromUtf8(HtmlPage));
    int status = 0;
    QByteArray errors;
    const QByteArray out = runCli(QStringList{"sync", "full"} + at, &status, &errors);
    devServer().clearFaults();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(errors.contains("/api/users/pengguna")) << errors.constData();
    EXPECT_FALSE(out.contains("Sync Data Berhasil"));
    EXPECT_EQ(updaters(), before);
    for (const QString& id : updaters())
        EXPECT_FALSE(id.contains('<') && id != QLatin1String("<null>")) << id.toStdString();

    // Poisoned by an older version: a first version takes the file's one user, a revision is cleared, a GUID
    // text becomes its identifier.
    const SchoolFixture school;
    const QString revision = UniqueId();
    const QString guidBudget = UniqueId();
    const QString revised = UniqueId();
    {
        TDM dm;
        dm.openCon1(yearFile());
        BudgetRow().id(revision).source(3).active().insert(dm.Con1);
        BudgetRow().id(guidBudget).source(5).active().insert(dm.Con1);
        dm.Con1.exec("update anggaran set is_revisi=1 where id_anggaran='" + revision + "'");
        Statement poison(dm.Con1, "update anggaran set updater_id=?1 where id_anggaran=?2");
        poison.bind(1, QString::fromUtf8(HtmlPage)).bind(2, QString(CliBudget)).execute();
        poison.reset();
        poison.bind(1, QString::fromUtf8(HtmlPage).left(30)).bind(2, revision).execute();
        poison.reset();
        poison.bind(1, IdToGuidText(revised)).bind(2, guidBudget).execute();
    }
    runCli({"upgrade"}, &status, &errors);
    ASSERT_EQ(status, 0) << errors.constData();
    Database db;
    db.open(yearFile(), dbKey(), false);
    EXPECT_EQ(firstValue(db, "select updater_id from anggaran where id_anggaran='" + QString(CliBudget) + "'"),
              school.penggunaId);
    EXPECT_EQ(firstValue(db, "select ifnull(updater_id,'<null>') from anggaran where id_anggaran='" + revision + "'"),
              "<null>");
    EXPECT_EQ(firstValue(db, "select updater_id from anggaran where id_anggaran='" + guidBudget + "'"), revised);

    // The repaired file synchronises again (the two budgets added above belong to no school of the server).
    db.exec("delete from anggaran where id_anggaran in ('" + revision + "','" + guidBudget + "')");
    db.close();
    runCli(QStringList{"sync", "full"} + at, &status, &errors);
    EXPECT_EQ(status, 0) << errors.constData();
}
