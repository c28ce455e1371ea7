/*
 * Runs the tolip-cli dashboard command as a child process against a year file built in the test's
 * home folder, then checks the JSON it prints. makeYear must be called first: it writes the year
 * file and sets m_year, which run passes as --year. A 2023 file gives the current dashboard. A
 * 2020 file gives the older, quarter-based one, which also needs per-year query files in the home
 * folder's query directory.
 */
#include "Builders.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

class CliDashboardTest : public TolipTest
{
protected:
    // A year file with a revised BOS Reguler budget, an item planned in March and April and a payment in March.
    void makeYear(int year, int periodMarch, int periodApril)
    {
        // Kept for run. The period numbers are the caller's: the tests use 83 and 84 for March and
        // April in 2023, and 1 and 2 in 2020.
        m_year = year;
        makeSchoolYearFile(home(), year);
        Database db;
        db.open(home() + QStringLiteral("DUMAClient%1.db").arg(year), dbKey(), true);
        insertPlanReferences(db);
        Statement school(db, QStringLiteral("update mst_sekolah set kode_wilayah='016001'"));
        school.execute();
        // Two active budgets of source 1: OLD at 1000 and NEW, revision 1, at 2000.5. The
        // dashboard lists only NEW and plans 2000.5, not 3000.5, so the revision replaces the
        // older budget rather than adding to it.
        BudgetRow().id("OLD").source(1).total(Money::fromRupiah(1000)).active().insert(db);
        BudgetRow().id("NEW").source(1).revision(1).total(Money::fromText(u"2000.5")).active().insert(db);
        // Plans 100.25 in March and 50.5 in April. The running plan is therefore 0 through
        // February, 100.25 in March and 100.25 + 50.5 = 150.75 from April to December.
        insertPlanItem(db, "I1", "NEW", "A1", "5.2.05.99.01",
                       {{periodMarch, Money::fromText(u"100.25")}, {periodApril, Money::fromText(u"50.5")}});
        // One payment of 40.75 on 10 March against item I1's March month, whose id is the item id,
        // "m" and the period, such as "I1m83".
        LedgerRow()
            .id("K1")
            .budget("NEW")
            .itemMonth(QStringLiteral("I1m%1").arg(periodMarch))
            .account("5.2.05.99.01")
            .date(QStringLiteral("%1-03-10").arg(year))
            .uraian("Beli buku")
            .amount(Money::fromText(u"40.75"))
            .insert(db);
    }

    // The exit code and standard error are written only when their pointers are given. Output that
    // is not a JSON object gives an empty object, so a failed run shows up as missing fields.
    QJsonObject run(const QStringList& args, int* status = nullptr, QString* err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli",
                QStringList{"--data-dir", home(), "--year", QString::number(m_year)} + args);
        p.waitForFinished(60000);
        if (status)
            *status = p.exitCode();
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    int m_year = 2023;
};

TEST_F(CliDashboardTest, CurrentDashboardAsJson)
{
    makeYear(2023, 83, 84);
    int status = -1;
    const QJsonObject j = run({"dashboard"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(j["sekolah"]["npsn"].toString(), "20301234");

    const QJsonArray budgets = j["anggaran"].toArray();
    ASSERT_EQ(budgets.size(), 1);
    EXPECT_EQ(budgets[0]["sumber_dana"].toString(), "BOSP Reguler Revisi Ke 1");
    EXPECT_EQ(budgets[0]["anggaran"].toString(), "2000.5");
    EXPECT_EQ(budgets[0]["status"].toString(), "Belum pengesahan");

    const QJsonArray summary = j["rangkuman_realisasi"].toArray();
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary[0]["bulan_periode"].toString(), "Maret");
    EXPECT_EQ(summary[0]["total_transaksi"].toString(), "40.75");

    const QJsonArray latest = j["realisasi_terakhir"].toArray();
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest[0]["tanggal_transaksi"].toString(), "2023-03-10");
    EXPECT_EQ(latest[0]["saldo"].toString(), "40.75");
    EXPECT_TRUE(j["barang_termahal"].isArray());
    EXPECT_TRUE(j["barang_terbanyak"].isArray());

    QJsonObject reguler;
    for (const QJsonValue& g : j["grafik"].toArray())
        if (g["id_ref_sumber_dana"].toInt() == 1)
            reguler = g.toObject();
    ASSERT_FALSE(reguler.isEmpty());
    EXPECT_EQ(reguler["total_perencanaan"].toString(), "2000.5");
    const QJsonArray capaian = reguler["capaian"].toArray();
    ASSERT_EQ(capaian.size(), 12);
    // capaian is indexed from 0 for January and holds running totals, as the December values
    // 150.75 and 40.75 show.
    EXPECT_EQ(capaian[1]["graph_perencanaan"].toString(), "0");
    EXPECT_EQ(capaian[2]["graph_perencanaan"].toString(), "100.25");
    EXPECT_EQ(capaian[3]["graph_perencanaan"].toString(), "150.75");
    EXPECT_EQ(capaian[11]["graph_perencanaan"].toString(), "150.75");
    EXPECT_EQ(capaian[11]["graph_realisasi"].toString(), "40.75");
    EXPECT_EQ(capaian[0]["bulan"].toString(), "Januari");
    const QJsonArray kinds = reguler["perbandingan"].toArray();
    ASSERT_EQ(kinds.size(), 1);
    EXPECT_EQ(kinds[0]["jenis_belanja"].toString(), "Modal Aset");
    EXPECT_EQ(kinds[0]["belanja"].toString(), "150.75");
    const QJsonArray months = reguler["distribusi"].toArray();
    ASSERT_EQ(months.size(), 12);
    // distribusi holds each month's own figures, not running totals: March alone has 100.25
    // planned and 40.75 spent.
    EXPECT_EQ(months[2]["perencanaan_52"].toString(), "100.25");
    EXPECT_EQ(months[2]["realisasi_52"].toString(), "40.75");
}

TEST_F(CliDashboardTest, OlderYearsGiveTheOlderDashboard)
{
    makeYear(2020, 1, 2);
    // the query files as the program's first start leaves them in the user folder
    QDir().mkpath(home() + "query");
    // dash-q4-2020.sql is not copied, and the --source 1 call still succeeds.
    for (const int q : {1, 2, 3, 5}) {
        const QString name = QStringLiteral("dash-q%1-2020.sql").arg(q);
        ASSERT_TRUE(QFile::copy(installDir() + "query/" + name, home() + "query/" + name)) << name.toStdString();
    }
    int status = -1;
    const QJsonObject j = run({"dashboard", "--source", "1"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(j["sekolah"]["jumlah"].toString(), "2000.5");
    EXPECT_EQ(j["sekolah"]["kecamatan"].toString(), "Kec. Gambir");
    const QJsonArray quarters = j["triwulan"].toArray();
    ASSERT_EQ(quarters.size(), 4);
    EXPECT_EQ(quarters[0]["triwulan"].toString(), "Triwulan 1");
    // Quarter 1 holds the first period's 100.25 and quarter 2 the second period's 50.5.
    EXPECT_EQ(quarters[0]["jumlah"].toString(), "100.25");
    EXPECT_EQ(quarters[1]["jumlah"].toString(), "50.5");
    EXPECT_EQ(j["jenis_belanja"][0]["jenis_belanja"].toString(), "Modal Aset");

    // With one query file gone, the command must exit non-zero and name the missing file on
    // standard error.
    QFile::remove(home() + "query/dash-q3-2020.sql");
    QString err;
    run({"dashboard"}, &status, &err);
    EXPECT_NE(status, 0);
    EXPECT_TRUE(err.contains("dash-q3-2020.sql")) << err.toStdString();
}

} // namespace
