// The years that plan by quarter (up to 2020), read end to end through tolip-cli on a synthetic school: the plan's
// budgets, rows and quarter totals, the older dashboard and the prints of the plan and the cash book.
#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class CliOlderYearsTest : public TolipTest, public ::testing::WithParamInterface<int>
{
protected:
    int year() const { return GetParam(); }

    QJsonDocument cli(const QStringList& args)
    {
        int status = 0;
        QByteArray err;
        const QByteArray out = runCli(args, &status, &err, year());
        EXPECT_EQ(status, 0) << args.join(' ').toStdString() << "\n" << err.toStdString();
        return QJsonDocument::fromJson(out);
    }

    static qint64 rupiah(const QJsonValue& v) { return v.toString().toLongLong(); }
};

} // namespace

TEST_P(CliOlderYearsTest, PlanDashboardAndPrintsReadTheQuarters)
{
    const QString y = QString::number(year());
    cli({"dev", "generate-school", "--year", y, "--items", "40", "--ledger-rows", "500"});
    cli({"year", "init", y}); // the user folder's queries and reports, as the program's start makes them

    // The current BOS Reguler: its plan spread over four quarters that add up, row by row and in the totals.
    QString budget;
    for (const QJsonValue& b : cli({"plan", "budgets"}).array())
        if (b.toObject()["id_ref_sumber_dana"].toInt() == 1)
            budget = b.toObject()["id_anggaran"].toString();
    ASSERT_FALSE(budget.isEmpty());
    const QJsonArray rows = cli({"plan", "list", "--budget", budget}).array();
    ASSERT_FALSE(rows.isEmpty());
    qint64 planned = 0;
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        const QJsonArray quarters = row["triwulan"].toArray();
        ASSERT_EQ(quarters.size(), 4) << row["uraian"].toString().toStdString();
        qint64 spread = 0;
        for (const QJsonValue& q : quarters)
            spread += rupiah(q);
        EXPECT_EQ(spread, rupiah(row["jumlah"])) << row["uraian"].toString().toStdString();
        EXPECT_TRUE(row["uraian"].toString().contains(QLatin1String("[Tr"))) << row["uraian"].toString().toStdString();
        planned += spread;
    }
    const QJsonObject totals = cli({"plan", "totals", "--budget", budget}).object();
    const QJsonArray quarterTotals = totals["triwulan"].toArray();
    ASSERT_EQ(quarterTotals.size(), 4);
    qint64 byQuarter = 0;
    for (const QJsonValue& q : quarterTotals)
        byQuarter += rupiah(q.toObject()["jumlah"]);
    EXPECT_GT(planned, 0);
    EXPECT_EQ(byQuarter, planned);
    EXPECT_EQ(rupiah(totals["dianggarkan"]), planned);

    // The older dashboard of fund source 1 charts the same quarters.
    const QJsonObject dashboard = cli({"dashboard"}).object();
    EXPECT_EQ(dashboard["tahun_anggaran"].toInt(), year());
    const QJsonArray charted = dashboard["triwulan"].toArray();
    ASSERT_EQ(charted.size(), 4);
    qint64 chartedTotal = 0;
    for (const QJsonValue& q : charted)
        chartedTotal += rupiah(q.toObject()["jumlah"]);
    EXPECT_EQ(chartedTotal, planned);

    // The quarter sheet, the unit sheet and a month's cash book print.
    const QString out = scratch("out");
    const struct
    {
        QStringList args;
        const char* report;
    } prints[] = {
        {{"report", "actPrintTriwulan", "--budget", budget}, year() < 2020 ? "rapbs-tri" : "rapbs-tri-2020"},
        {{"report", "actPrintRKA21", "--budget", budget}, year() < 2020 ? "rka-unitkerja-2-2-1" : "rka-unit-221-2020"},
        {{"report", "bku", "--budgets", budget, "--month", "3", "--kind", "umum"}, year() < 2020 ? "bku" : "bku-2020"},
    };
    for (const auto& p : prints) {
        const QString pdf = out + QLatin1String(p.report) + QStringLiteral(".pdf");
        const QJsonObject printed = cli(p.args + QStringList{"--pdf", pdf}).object();
        EXPECT_EQ(printed["report"].toString(), QLatin1String(p.report));
        EXPECT_GE(printed["pages"].toInt(), 1) << p.report;
        EXPECT_GT(QFileInfo(pdf).size(), 0) << p.report;
    }
}

INSTANTIATE_TEST_SUITE_P(Years, CliOlderYearsTest, ::testing::Values(2019, 2020),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
