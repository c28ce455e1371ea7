// tolip-cli's item edits keep the plan's locks of an item the cash book already spent on: the refusal is printed
// as the dialog shows it, the status is 1 and the year file stays as it was.
#include "PlanGateTable.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

class CliPlanGateTest : public TolipTest
{
protected:
    // The case's year file in a folder of its own; returns that folder.
    QString writeCase(const PlanGateCase& c, const QString& folder)
    {
        const QString dir = home() + folder + QLatin1Char('/');
        QDir().mkpath(dir);
        Database db;
        db.open(makeSchoolYearFile(dir, 2023), dbKey(), true);
        writePlanGateCase(db, c);
        return dir;
    }

    // Every row of every table of the folder's year file.
    QString tablesOf(const QString& dir)
    {
        Database db;
        db.open(dir + QStringLiteral("DUMAClient2023.db"), dbKey(), true);
        return dumpTables(db);
    }

    int runCli(const QString& dir, const QStringList& args, QString& err)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIP_INSTALL_DIR"), installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + QStringLiteral("tolip-cli"),
                QStringList{QStringLiteral("--data-dir"), dir, QStringLiteral("--year"), QStringLiteral("2023")} +
                    args);
        p.waitForFinished(60000);
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    QString itemFile(const QString& dir, const QByteArray& json)
    {
        const QString path = dir + QStringLiteral("item.json");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        return path;
    }
};

} // namespace

TEST_F(CliPlanGateTest, EditsOfASpentItemAreRefusedAndWriteNothing)
{
    // The item: January and March, 10 pieces each; the file lists the months the item keeps.
    const struct
    {
        const char* plan;
        QByteArray json;
        const char* refusal;
    } cases[] = {
        // "Gunakan Sisa" released the remainder: not even a new month
        {"shift, remainder released", R"({"bulan": {"1": [10], "3": [10], "6": [2]}})",
         "Sisa kegiatan ini sudah digunakan, rinciannya tidak dapat diubah kembali"},
        {"revision, remainder released", R"({"bulan": {"1": [10], "3": [10], "6": [2]}})",
         "Sisa kegiatan ini sudah digunakan, rinciannya tidak dapat diubah kembali"},
        // every piece spent: the months stay as they are
        {"shift, fully realised", R"({"bulan": {"1": [11], "3": [10]}})",
         "Bulan Januari sudah terealisasi seluruhnya, tidak dapat diubah"},
        {"revision, fully realised", R"({"bulan": {"3": [10]}})",
         "Bulan Januari sudah terealisasi seluruhnya, tidak dapat diubah"},
        // January partly spent: it keeps its check
        {"shift, partly spent", R"({"bulan": {"3": [10]}})",
         "Bulan Januari sudah terealisasi, pilihannya tidak dapat dihilangkan"},
        {"shift rejected, partly spent", R"({"bulan": {"3": [10]}})",
         "Bulan Januari sudah terealisasi, pilihannya tidak dapat dihilangkan"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plan);
        const QString dir = writeCase(planGateCase(c.plan), QStringLiteral("c%1").arg(++n));
        const QString before = tablesOf(dir);
        QString err;
        const int status = runCli(dir,
                                  {QStringLiteral("plan"), QStringLiteral("edit"), QStringLiteral("--item"),
                                   PlanGateItemId, itemFile(dir, c.json)},
                                  err);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.trimmed().toStdString(),
                  (QStringLiteral("Peringatan Validasi\n") + QString::fromUtf8(c.refusal)).toStdString());
        EXPECT_TRUE(tablesOf(dir) == before) << "the year file changed";
    }

    // What the locks leave open is written: a new month beside a partly spent January.
    const QString dir = writeCase(planGateCase("shift, partly spent"), QStringLiteral("open"));
    QString err;
    EXPECT_EQ(runCli(dir,
                     {QStringLiteral("plan"), QStringLiteral("edit"), QStringLiteral("--item"), PlanGateItemId,
                      itemFile(dir, R"({"bulan": {"1": [10], "3": [10], "6": [2]}})")},
                     err),
              0)
        << err.toStdString();
}
