/*
 * Tests the dashboard queries against a fixture school's year file. The DashboardTest fixture's
 * open() creates and opens the file for a year and adds the plan reference set; every fixture test
 * calls it first, and calls it again after db.close() to switch years. Rows are written with the
 * builders, then the test works out the expected lists and sums from what it wrote and compares
 * them with Dashboard, or with OlderDashboard for the older years' query files. The DashboardRules
 * tests check the text rules without a database.
 */
#include "Builders.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/TolipError.h"
#include "dashboard/Dashboard.h"
#include "dashboard/OlderDashboard.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

namespace {

// Reads decimal text, so fractional amounts such as "1000.5" or "1.2345" are written exactly in
// the expectations.
Money money(const char* text)
{
    return Money::fromText(QString::fromLatin1(text));
}

// A year file of the fixture school, open, with the small plan reference set (activity A1; accounts
// 5.1.02.99.01 matching no kind, 5.1.02.99.02 expired, 5.1.02.99.03, 5.2.02.99.01, 5.2.05.99.01).
class DashboardTest : public TolipTest
{
protected:
    // Stores the year first because dashboard() builds on m_year; the file name carries the year,
    // so a second call after db.close() opens another year's file.
    void open(int year)
    {
        m_year = year;
        makeSchoolYearFile(home(), year);
        db.open(home() + QStringLiteral("DUMAClient%1.db").arg(year), dbKey(), true);
        insertPlanReferences(db);
    }

    // Binds each value as text to ?1, ?2 and so on in order, hence the index plus one.
    void exec(const QString& sql, const QStringList& values = {})
    {
        Statement st(db, sql);
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i]);
        st.execute();
    }

    // An active budget of 1,000,000 rupiah; revision 0 unless given, so a higher number makes a
    // newer revision of the same source.
    static BudgetRow budget(const QString& id, int source, int revision = 0)
    {
        return BudgetRow().id(id).source(source).revision(revision).total(Money::fromRupiah(1000000)).active();
    }

    // A spending row booked on a month row; the create stamp follows the order of writing.
    LedgerRow spending(const QString& id, const QString& budgetId, const QString& itemMonth, const QString& date,
                       const Money& amount, int code = 4)
    {
        // The create stamp's minute is ++m_seq modulo 60: the first call stamps 08:01:00 and the
        // sixtieth wraps to 08:00:00. Every row gets account 5.1.02.99.01 and its own id as
        // uraian, which the tests use to recognise rows.
        return LedgerRow()
            .id(id)
            .code(code)
            .budget(budgetId)
            .itemMonth(itemMonth)
            .account(QStringLiteral("5.1.02.99.01"))
            .date(date)
            .uraian(id)
            .amount(amount)
            .created(QStringLiteral("%1 08:%2:00").arg(date.left(10)).arg(++m_seq % 60, 2, 10, QLatin1Char('0')));
    }

    // A new Dashboard on the open file and the year given to open(), built on each call, so it
    // reads the rows as they stand at that moment.
    Dashboard dashboard() { return Dashboard(db, m_year); }

    Database db;
    int m_year = 2023;
    // Counts spending() calls for the create stamp; open() does not reset it between years.
    int m_seq = 0;
};

// The rejection text wins over both dates; a submission date alone means in progress, and an
// approval date counts only together with a submission date.
TEST(DashboardRules, StatusTexts)
{
    const struct
    {
        const char* submitted;
        const char* approved;
        const char* rejection;
        const char* status;
    } cases[] = {
        {"", "", "", "Belum pengesahan"},
        {"2023-02-01", "", "", "Dalam proses pengesahan"},
        {"2023-02-01", "2023-02-03", "", "Sudah disahkan"},
        {"", "", "Kurang rinci", "Pengesahan ditolak: Kurang rinci"},
        {"2023-02-01", "", "Salah", "Pengesahan ditolak: Salah"},
        {"2023-02-01", "2023-02-03", "Salah", "Pengesahan ditolak: Salah"},
        {"", "2023-02-03", "", ""}, // approved, never submitted: no rule holds
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            dashboardBudgetStatus(QLatin1String(c.submitted), QLatin1String(c.approved), QLatin1String(c.rejection)),
            QLatin1String(c.status))
            << c.submitted << "|" << c.approved << "|" << c.rejection;
}

// The kind follows the account code: the honorarium and service accounts differ only in their last
// segment, and short codes such as the fixture's 5.1.02.99.01 have no kind.
TEST(DashboardRules, KindsOfExpenditure)
{
    const struct
    {
        const char* account;
        const char* kind;
    } cases[] = {
        {"5.1.02.02.01.0013", "Honorarium"},
        {"5.1.02.02.01.0014", "Jasa"},
        {"5.1.02.01.01.0001", "Barang"},
        {"5.1.02.03.02.0121", "Pemeliharaan"},
        {"5.1.02.04.01.0001", "Perjalanan Dinas"},
        {"5.2.02.05.01.0004", "Modal Peralatan"},
        {"5.2.04.01.01.0001", "Modal Peralatan"},
        {"5.2.05.01.01.0001", "Modal Aset"},
        {"5.2.03.01.01.0001", ""},
        {"5.1.02.99.01", ""},
        {"5.1.01.01.01.0001", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expenditureKindOf(QLatin1String(c.account)), QLatin1String(c.kind)) << c.account;
}

// Source 1 has revisions 0, 1 and a deleted 2, so B1R is shown; source 5's only budget is
// inactive, so two rows remain. B1R shows its rejection even though it has an approval date, and
// its name gains "Revisi Ke 1" from revision 1.
TEST_F(DashboardTest, BudgetListShowsTheNewestActiveRevisionWithItsStatus)
{
    open(2023);
    BudgetRow()
        .id("B1")
        .source(1)
        .total(money("1000.5"))
        .active()
        .submittedOn("2023-01-02")
        .approvedOn("2023-01-03")
        .insert(db);
    BudgetRow()
        .id("B1R")
        .source(1)
        .revision(1)
        .total(money("2000.25"))
        .active()
        .submittedOn("2023-02-02")
        .approvedOn("2023-02-03")
        .rejection("Tidak sesuai")
        .insert(db);
    BudgetRow().id("B1X").source(1).revision(2).active().deleted().insert(db); // deleted: not the newest
    BudgetRow().id("B3").source(3).active().submittedOn("2023-02-02").insert(db);
    BudgetRow().id("B5").source(5).insert(db); // newest revision of its source, but not active

    const QList<DashboardBudget> list = dashboard().budgets();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, "B1R");
    EXPECT_EQ(list[0].nama, "BOSP Reguler Revisi Ke 1");
    EXPECT_EQ(list[0].jumlah, money("2000.25"));
    EXPECT_EQ(list[0].status, "Pengesahan ditolak: Tidak sesuai");
    EXPECT_EQ(list[1].id, "B3");
    EXPECT_EQ(list[1].nama, "BOSP Daerah");
    EXPECT_EQ(list[1].status, "Dalam proses pengesahan");
}

// From 2023 every "BOS" of a budget name reads "BOSP" wherever the dashboard names a budget; 2022 keeps it.
TEST_F(DashboardTest, BudgetNamesFollowTheFilesYear)
{
    // Each year needs its own file: the old one is closed and open() makes the new one. The
    // spending date uses that year so it falls inside the file's year.
    for (const auto& [year, name] : {std::pair{2022, "BOS Reguler"}, std::pair{2023, "BOSP Reguler"}}) {
        SCOPED_TRACE(year);
        db.close();
        open(year);
        const QString y = QString::number(year);
        budget("B1", 1).insert(db);
        insertPlanItem(db, "I1", "B1", "A1", "5.1.02.99.01", {{83, Money::fromRupiah(500)}});
        spending("K1", "B1", "I1m83", y + "-03-02", Money::fromRupiah(100)).insert(db);

        Dashboard d(db, year);
        ASSERT_EQ(d.budgets().size(), 1);
        EXPECT_EQ(d.budgets()[0].nama, QLatin1String(name));
        ASSERT_EQ(d.realisationSummary().size(), 1);
        EXPECT_EQ(d.realisationSummary()[0].nama, QLatin1String(name));
        ASSERT_EQ(d.latestEntries().size(), 1);
        EXPECT_EQ(d.latestEntries()[0].sumberDana, QLatin1String(name));
    }
}

// B1 and its revision B1R are both listed here, unlike budgets(), which keeps only the newest. For
// B1 the code 9 opening brings 500000 and the March spending 100000.5, so the month is "Maret",
// the total 100000.5, sisaTunai 500000 - 100000.5 = 399999.5 and sisaBank nought. B3 has only a
// deleted row and B5 is inactive, so two rows are expected.
TEST_F(DashboardTest, RealisationSummaryRows)
{
    open(2023);
    budget("B1", 1).insert(db);
    budget("B1R", 1, 1).insert(db); // the revision of the same source, also active
    budget("B3", 3).insert(db);
    BudgetRow().id("B5").source(5).insert(db); // not active
    insertPlanItem(db, "I1", "B1", "A1", "5.1.02.99.01", {{83, Money::fromRupiah(500000)}});
    LedgerRow().id("O9").code(9).budget("B1").date("2023-01-01").amount(Money::fromRupiah(500000)).insert(db);
    spending("S1", "B1", "I1m83", "2023-03-15", money("100000.5")).insert(db);
    // only the opening of 1 January: the month is "-" and the amounts nought
    LedgerRow().id("O8").code(8).budget("B1R").date("2023-01-01").amount(Money::fromRupiah(250000)).insert(db);
    // only a deleted row, and rows of an inactive budget: not listed
    LedgerRow().id("D3").code(9).budget("B3").date("2023-02-01").deleted().insert(db);
    LedgerRow().id("O5").code(9).budget("B5").date("2023-02-01").insert(db);

    const QList<RealisationRow> rows = dashboard().realisationSummary();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].idAnggaran, "B1");
    EXPECT_EQ(rows[0].nama, "BOSP Reguler");
    EXPECT_EQ(rows[0].bulanPeriode, "Maret");
    EXPECT_EQ(rows[0].totalTransaksi, money("100000.5"));
    EXPECT_EQ(rows[0].sisaBank, Money());
    EXPECT_EQ(rows[0].sisaTunai, money("399999.5"));
    EXPECT_EQ(rows[1].idAnggaran, "B1R");
    EXPECT_EQ(rows[1].nama, "BOSP Reguler Revisi Ke 1");
    EXPECT_EQ(rows[1].bulanPeriode, "-");
    EXPECT_EQ(rows[1].totalTransaksi, Money());
    EXPECT_EQ(rows[1].sisaBank, Money());
    EXPECT_EQ(rows[1].sisaTunai, Money());
}

// The three chart data sets against sums the test makes itself from the month-plan and ledger rows it wrote:
// only live items and month rows of the newest revisions, only live spending rows of this year.
TEST_F(DashboardTest, ChartSeriesEqualTheSumsOfTheWrittenRows)
{
    open(2023);
    budget("OLD1", 1).insert(db);
    budget("NEW1", 1, 1).total(money("987654.75")).insert(db);
    BudgetRow().id("GONE1").source(1).revision(2).active().deleted().insert(db);
    budget("B3", 3).insert(db);

    const QStringList accounts = {"5.1.02.99.01", "5.1.02.99.03", "5.2.02.99.01", "5.2.05.99.01", "5.1.02.99.02"};
    const QList<int> codes = {4, 15, 24, 35, 3};
    struct Plan
    {
        QString budget, account;
        int period;
        Money amount;
        bool live;
    };
    struct Spent
    {
        QString budget, account, date;
        Money amount;
        bool counts; // live plan row, spending code, live ledger row, this year
    };
    QList<Plan> plans;
    QList<Spent> spent;
    QList<LedgerRow> ledger;
    int n = 0;
    // Four budgets of nine items each give n from 0 to 35. The account cycles through the five
    // accounts, and the item with i 4 of each budget is soft-deleted. Of each item, the month row
    // numbered 81 + n modulo 12 is soft-deleted when that month was planned.
    for (const QString& b :
         {QStringLiteral("OLD1"), QStringLiteral("NEW1"), QStringLiteral("GONE1"), QStringLiteral("B3")}) {
        for (int i = 0; i < 9; ++i, ++n) {
            const QString item = QStringLiteral("%1I%2").arg(b).arg(i);
            const QString account = accounts[n % accounts.size()];
            QList<std::pair<int, Money>> months;
            // Month m (period 81 + m) is planned unless n + m is divisible by 3; for n = 0 and m =
            // 1 the amount is raw 1000000 + 2500 + 25 = 1002525.
            for (int m = 0; m < 12; ++m)
                if ((n + m) % 3 != 0)
                    months.append({81 + m, Money::fromRaw(1000000 * (n + 1) + 2500 * m + 25)});
            insertPlanItem(db, item, b, "A1", account, months);
            const bool itemLive = i != 4;
            if (!itemLive)
                exec("update rapbs set soft_delete=1 where id_rapbs=?1", {item});
            const QString deadMonth = item + QStringLiteral("m%1").arg(81 + (n % 12));
            for (const auto& [period, amount] : months) {
                const QString monthId = item + QStringLiteral("m%1").arg(period);
                const bool monthLive = monthId != deadMonth;
                if (!monthLive)
                    exec("update rapbs_periode set soft_delete=1 where id_rapbs_periode=?1", {monthId});
                plans.append({b, account, period, amount, itemLive && monthLive});
                // spending on some month rows, dated in this month, the next one or the year before
                if (period % 2 == 0) {
                    // Worked case n = 0, period 82: the code is codes[2] = 24, and 82 is divisible
                    // by neither 7 nor 11, so the row is live. It is dated 2023-02-27 (month
                    // min(12, 2 + 0), day 1 + 82 % 28), is paid raw 1002525 / 3 + 7 = 334182, and
                    // counts. Rows dated 2022-12-31, deleted rows and rows with code 3 must be
                    // left out.
                    const int code = codes[(n + period) % codes.size()];
                    const bool deleted = (n + period) % 7 == 0;
                    // Spending falls in the plan's own month or, for odd n, in the next one,
                    // capped at December.
                    const int month = std::min(12, period - 80 + (n % 2));
                    const QString date = (n + period) % 11 == 0
                                             ? QStringLiteral("2022-12-31")
                                             : QStringLiteral("2023-%1-%2")
                                                   .arg(month, 2, 10, QLatin1Char('0'))
                                                   .arg(1 + (n + period) % 28, 2, 10, QLatin1Char('0'));
                    const Money paid = Money::fromRaw(amount.raw() / 3 + 7);
                    const QString id = QStringLiteral("K%1").arg(ledger.size());
                    ledger << spending(id, b, monthId, date, paid, code).deleted(deleted ? 1 : 0);
                    // Every spending row carries account 5.1.02.99.01 from spending(), yet the
                    // expected sums sort it into the 5.1 or 5.2 series by its plan item's account.
                    spent.append({b, account, date, paid,
                                  itemLive && monthLive && code != 3 && !deleted && date.startsWith("2023")});
                }
            }
        }
    }
    // a payment of the newest revision booked on a live month plan of the older one still counts
    ledger << spending("KX", "NEW1", "OLD1I0m82", "2023-06-15", money("1.2345"), 15);
    // OLD1I0 has accounts[0]. The row is expected under NEW1, the budget named on the ledger row,
    // not under OLD1, whose plan it is booked on.
    spent.append({"NEW1", accounts[0], "2023-06-15", money("1.2345"), true});
    // All ledger rows go in with one call after the loops; their ids K0, K1 and so on follow the
    // list's size at the time of writing.
    LedgerRow::insertAll(db, ledger);

    Dashboard d = dashboard();
    // The newest revision per source: GONE1 is deleted, so source 1 charts NEW1. Source 5 has no
    // budget, so no plan or spending row matches its empty id and all of its expected sums stay at
    // their start values.
    const std::map<int, QString> newest = {{1, "NEW1"}, {3, "B3"}, {5, ""}};
    for (const auto& [source, budgetId] : newest) {
        SCOPED_TRACE(source);
        std::array<Money, 12> plan{}, plan51{}, plan52{}, real{}, real51{}, real52{};
        std::map<QString, Money> kinds;
        for (const Plan& p : plans) {
            if (p.budget != budgetId || !p.live)
                continue;
            // Period 81 is January and 92 December. Accounts starting with 5.1 go to the 51 series
            // and all others to 52. Accounts whose kind is empty, such as 5.1.02.99.01, add to an
            // entry with an empty name, which the dashboard's list must match as well.
            const int m = p.period - 81;
            plan[m] += p.amount;
            (p.account.startsWith("5.1") ? plan51 : plan52)[m] += p.amount;
            if (p.account != "5.1.02.99.02") // expired account: no slice
                kinds[expenditureKindOf(p.account)] += p.amount;
        }
        for (const Spent& s : spent) {
            if (s.budget != budgetId || !s.counts)
                continue;
            // The month comes from characters 5 and 6 of the date. The counts flag has already
            // dropped the 2022-12-31 rows, which would otherwise land in December.
            const int m = s.date.mid(5, 2).toInt() - 1;
            real[m] += s.amount;
            (s.account.startsWith("5.1") ? real51 : real52)[m] += s.amount;
        }

        const std::array<AchievementPoint, 12> points = d.achievement(source);
        const std::array<DistributionMonth, 12> months = d.distribution(source);
        Money runPlan, runReal, previousPlan, previousReal;
        // achievement() is the running sum, so it can only grow from month to month, while
        // distribution() gives each month's own amounts; both carry the same month labels.
        for (int m = 0; m < 12; ++m) {
            SCOPED_TRACE(m + 1);
            runPlan += plan[m];
            runReal += real[m];
            EXPECT_EQ(points[m].perencanaan, runPlan);
            EXPECT_EQ(points[m].realisasi, runReal);
            EXPECT_GE(points[m].perencanaan, previousPlan);
            EXPECT_GE(points[m].realisasi, previousReal);
            previousPlan = points[m].perencanaan;
            previousReal = points[m].realisasi;
            EXPECT_FALSE(points[m].bulan.isEmpty());
            EXPECT_EQ(points[m].bulan, months[m].bulan);
            EXPECT_EQ(months[m].perencanaan, plan[m]);
            EXPECT_EQ(months[m].perencanaan51, plan51[m]);
            EXPECT_EQ(months[m].perencanaan52, plan52[m]);
            EXPECT_EQ(months[m].realisasi, real[m]);
            EXPECT_EQ(months[m].realisasi51, real51[m]);
            EXPECT_EQ(months[m].realisasi52, real52[m]);
        }
        EXPECT_EQ(points[0].bulan, "Januari");
        EXPECT_EQ(points[11].bulan, "Desember");

        std::map<QString, Money> got;
        for (const ExpenditureKind& k : d.expenditureKinds(source))
            got[k.jenis] = k.belanja;
        EXPECT_EQ(got, kinds);
    }
    // The achievement total is the newest budget's total, 987654.75, not a sum of plans; a source
    // with no budget gives an empty Money.
    EXPECT_EQ(d.achievementTotal(1), money("987654.75"));
    EXPECT_EQ(d.achievementTotal(5), Money());
    // the data have the cases the sums must leave out, and some that count
    EXPECT_TRUE(std::any_of(spent.begin(), spent.end(), [](const Spent& s) { return !s.counts; }));
    EXPECT_TRUE(std::any_of(spent.begin(), spent.end(), [](const Spent& s) { return s.counts; }));

    QList<int> charted;
    // Sources 1 and 33 must be offered for charts even though no budget of source 33 was written,
    // and 2, 4 and 99 must not.
    for (const ChartedSource& c : d.chartedSources())
        charted << c.source;
    EXPECT_TRUE(charted.contains(1));
    EXPECT_TRUE(charted.contains(33));
    EXPECT_FALSE(charted.contains(2));
    EXPECT_FALSE(charted.contains(4));
    EXPECT_FALSE(charted.contains(99));
}

// Twenty-four live items of NEW1 cycle through three goods, with units alternating between Buah
// and Sak and volume i + 1; four more items must stay out of both lists.
TEST_F(DashboardTest, GoodsLists)
{
    open(2023);
    budget("OLD1", 1).insert(db);
    budget("NEW1", 1, 1).insert(db);
    const QStringList goods = {"BRG-5.1.02.01.01.0001-0001", "BRG-5.1.02.01.01.0001-0002",
                               "BRG-5.1.02.01.01.0001-0003"};
    const QStringList names = {"Semen Portland 50 kg", "Pasir Pasang", "Cat Tembok Interior 5 kg"};
    struct Expect
    {
        Money price;
        QString text;
    };
    QList<Expect> expensive;
    std::map<QString, std::tuple<qint64, qint64, QString>> frequent; // count, volume, greatest unit
    const auto item = [&](const QString& id, const QString& budgetId, const QString& goodsId, qint64 volume,
                          const QString& unit, const Money& price, bool deleted) {
        ItemRow()
            .id(id)
            .budget(budgetId)
            .activity("A1")
            .account("5.1.02.99.01")
            .uraianText(id)
            .volume(volume)
            .unit(unit)
            .unitPrice(price)
            .deleted(deleted ? 1 : 0)
            .insert(db);
        // The goods reference is set after the insert; nullif turns NOREF's empty id into NULL.
        exec("update rapbs set id_barang=nullif(?2,'') where id_rapbs=?1", {id, goodsId});
    };
    for (int i = 0; i < 24; ++i) {
        const int g = i % 3;
        const QString unit = i % 2 ? QStringLiteral("Sak") : QStringLiteral("Buah");
        // As 7 and 24 share no factor, (i * 7) % 24 runs through 0 to 23 once each, so the 24
        // prices all differ and the expected order by price is unambiguous.
        const Money price = Money::fromRaw(10000000LL * ((i * 7) % 24 + 1) + 5000);
        item(QStringLiteral("I%1").arg(i), "NEW1", goods[g], i + 1, unit, price, false);
        expensive.append({price, QStringLiteral("I%1").arg(i)});
        // The greatest unit is the text maximum, and "Sak" sorts after "Buah", so each goods,
        // having items of both units, expects Sak. The volumes sum to 92, 100 and 108 for goods 0,
        // 1 and 2, with eight items each.
        auto& [count, volume, greatest] = frequent[names[g]];
        ++count;
        volume += i + 1;
        greatest = std::max(greatest, unit);
    }
    // dearer, but deleted, of an older revision, without or with an unknown reference item
    item("DEL", "NEW1", goods[0], 1000, "Sak", Money::fromRupiah(90000000), true);
    item("OLD", "OLD1", goods[0], 1000, "Sak", Money::fromRupiah(90000000), false);
    item("NOREF", "NEW1", "", 1000, "Sak", Money::fromRupiah(90000000), false);
    item("UNKNOWN", "NEW1", "BRG-TIDAK-ADA", 1000, "Sak", Money::fromRupiah(90000000), false);

    std::sort(expensive.begin(), expensive.end(), [](const Expect& a, const Expect& b) { return a.price > b.price; });
    const QList<ExpensiveItem> dear = dashboard().expensiveItems();
    // Only twenty of the twenty-four items are listed, dearest first. namaBarang carries the
    // item's uraian text, here its id, not the goods name.
    ASSERT_EQ(dear.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(dear[i].harga, expensive[i].price) << i;
        EXPECT_EQ(dear[i].namaBarang, expensive[i].text) << i;
    }
    // kode and kegiatan come from activity A1 of the plan reference set.
    EXPECT_EQ(dear[0].kode, "97.01.01.");
    EXPECT_EQ(dear[0].kegiatan, "Alat tulis");

    const QList<FrequentItem> many = dashboard().frequentItems();
    // One row per goods name, so DEL, OLD, NOREF and UNKNOWN add neither a row nor count or
    // volume.
    ASSERT_EQ(many.size(), 3);
    for (int i = 0; i < many.size(); ++i) {
        const auto& [count, volume, greatest] = frequent.at(many[i].namaBarang);
        EXPECT_EQ(many[i].jumlahKegiatan, count);
        EXPECT_EQ(many[i].volume, volume);
        EXPECT_EQ(many[i].satuan, greatest);
        if (i > 0) {
            // By volume, greatest first: goods 2 (108), then goods 1 (100), then goods 0 (92).
            EXPECT_GE(many[i - 1].volume, many[i].volume);
        }
    }
}

// The twenty newest rows of the whole book, across budgets, with ties on the date broken by the create stamp.
TEST_F(DashboardTest, LatestEntriesAcrossBudgets)
{
    open(2023);
    budget("A", 1).insert(db);
    budget("B", 3).insert(db);
    budget("OLD", 5).deleted().insert(db);
    insertPlanItem(db, "IA", "A", "A1", "5.1.02.99.01", {{81, Money::fromRupiah(1000)}});
    insertPlanItem(db, "IB", "B", "A1", "5.1.02.99.01", {{81, Money::fromRupiah(1000)}});
    insertPlanItem(db, "IO", "OLD", "A1", "5.1.02.99.01", {{81, Money::fromRupiah(1000)}});
    struct Row
    {
        QString date, created, id;
        bool shown;
    };
    QList<Row> rows;
    QList<LedgerRow> ledger;
    const QDate start(2023, 1, 2);
    for (int i = 0; i < 60; ++i) {
        // Budget A holds the newest rows, two a day; budget B the older ones but one, which shares a date with
        // A's. The twenty newest are nearly all A's, so each budget's own newest rows must be read far enough.
        const bool inA = i < 30;
        // Days count from 2 January. A's rows 0 to 29 sit two a day on days 30 to 44, B's rows 30
        // to 58 on days 0 to 28, and row 59 on day 34, beside A's rows 8 and 9.
        const int day = inA ? 30 + i / 2 : (i == 59 ? 34 : i - 30);
        const QString date = start.addDays(day).toString(Qt::ISODate);
        // The minute (i * 37) % 60 differs for all 60 rows because 37 and 60 share no factor, so
        // ties on a date break in a fixed order. It replaces the stamp set by spending().
        const QString created = QStringLiteral("2023-06-01 10:%1:00").arg((i * 37) % 60, 2, 10, QLatin1Char('0'));
        const QString id = QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0'));
        LedgerRow row =
            spending(id, inA ? "A" : "B", inA ? "IAm81" : "IBm81", date, Money::fromRupiah(i + 1)).created(created);
        bool shown = true;
        if (i == 29) {
            row.deleted(); // one of the newest rows, deleted
            shown = false;
        }
        ledger << row;
        rows.append({date, created, id, shown});
    }
    // newer rows that the selection leaves out: a deleted budget's, and one without a month plan
    ledger << spending("XO", "OLD", "IOm81", "2023-12-30", Money::fromRupiah(1));
    ledger << LedgerRow().id("XN").code(4).budget("A").date("2023-12-30").uraian("XN");
    LedgerRow::insertAll(db, ledger);

    // The expectation keeps only shown rows, sorts them by date and then create stamp, newest
    // first, and the first twenty are compared.
    QList<Row> expected;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(expected), [](const Row& r) { return r.shown; });
    std::sort(expected.begin(), expected.end(),
              [](const Row& x, const Row& y) { return x.date != y.date ? x.date > y.date : x.created > y.created; });
    const QList<LatestEntry> latest = dashboard().latestEntries();
    ASSERT_EQ(latest.size(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(latest[i].uraian, expected[i].id) << i;
        EXPECT_EQ(latest[i].tanggal.toString(Qt::ISODate), expected[i].date) << i;
    }
    // The activity code and name come from A1, and the account text from the reference of
    // 5.1.02.99.01.
    EXPECT_EQ(latest[0].kode, "97.01.01.");
    EXPECT_EQ(latest[0].kegiatan, "Alat tulis");
    EXPECT_EQ(latest[0].rekening, "Barang berkatalog");
}

TEST_F(DashboardTest, SchoolHeader)
{
    open(2023);
    // without its region rows the school still has its header
    ASSERT_TRUE(dashboard().school().has_value());
    EXPECT_EQ(dashboard().school()->npsn, "20301234");

    // Gives the school its own head, staff, NIPs and pupil count, with nip_tu empty, to show which
    // values the persons-in-charge rows override.
    exec("update mst_sekolah set kode_wilayah='016001', alamat='Jl. Contoh 1', kepsek='Kepala Lama', "
         "nip_kepsek='1970', tu='Tata Usaha', nip_tu='', jumlah_siswa=321");
    std::optional<DashboardSchool> s = dashboard().school();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->npsn, "20301234");
    EXPECT_EQ(s->alamat, "Jl. Contoh 1");
    EXPECT_EQ(s->kepsek, "Kepala Sekolah"); // the persons in charge win
    EXPECT_EQ(s->nipKepsek, "1970");        // their NIP is empty: the school's
    EXPECT_EQ(s->bendahara, "Bendahara");
    // With nip_tu empty as well, the treasurer's NIP reads "-".
    EXPECT_EQ(s->nipBendahara, "-");
    EXPECT_EQ(s->jumlahSiswa, 321);

    // With the persons-in-charge rows soft-deleted, the names fall back to the school's kepsek and
    // tu.
    exec("update sekolah_penjab set soft_delete=1");
    s = dashboard().school();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->kepsek, "Kepala Lama");
    EXPECT_EQ(s->bendahara, "Tata Usaha");
}

TEST_F(DashboardTest, EmptyYearFileGivesEmptyData)
{
    // Every list is empty, but achievement() still gives twelve labelled points, all zero.
    open(2023);
    Dashboard d = dashboard();
    EXPECT_TRUE(d.budgets().isEmpty());
    EXPECT_TRUE(d.realisationSummary().isEmpty());
    EXPECT_TRUE(d.expensiveItems().isEmpty());
    EXPECT_TRUE(d.frequentItems().isEmpty());
    EXPECT_TRUE(d.latestEntries().isEmpty());
    EXPECT_TRUE(d.expenditureKinds(1).isEmpty());
    for (const AchievementPoint& p : d.achievement(1)) {
        EXPECT_FALSE(p.bulan.isEmpty());
        EXPECT_TRUE(p.perencanaan.isZero() && p.realisasi.isZero());
    }
}

// The query files shipped for the older years, run on a year file of their year.
TEST_F(DashboardTest, OlderDashboardQueryFiles)
{
    for (const int year : {2019, 2020}) {
        SCOPED_TRACE(year);
        db.close();
        open(year);
        const QString folder = home() + QStringLiteral("query/");
        QDir().mkpath(folder);
        for (const int q : {1, 2, 3, 5}) {
            const QString name = QStringLiteral("dash-q%1-%2.sql").arg(q).arg(year);
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(folder + name);
            ASSERT_TRUE(QFile::copy(installDir() + QStringLiteral("query/") + name, folder + name))
                << name.toStdString();
        }
        exec("update mst_sekolah set kode_wilayah='016001', jumlah_siswa=250");
        exec("update sekolah_penjab set tanggal_mulai=?1", {QStringLiteral("%1-01-01").arg(year)});
        // Q1R, the newer revision of source 1, gives jumlah 2000.5, and the total of S33, of
        // source 33, is expected as sisaAnggaran 123.45.
        BudgetRow().id("Q1").source(1).total(Money::fromRupiah(1000)).active().insert(db);
        BudgetRow().id("Q1R").source(1).revision(1).total(money("2000.5")).active().insert(db);
        BudgetRow().id("S33").source(33).total(money("123.45")).active().insert(db);
        exec("insert into ref_rekening (kode_rekening,rekening,is_buku,create_date,last_update) values "
             "('5.2.05.99.02','Buku',1,'2019-01-01','2019-01-01')");
        // The added account is marked is_buku, so BK's 100.25 + 50 = 150.25 is Buku and HN's 10.5
        // is Non Buku. OLD belongs to the older revision Q1, so its 999 is left out everywhere.
        // Periods 1, 2 and 3 land in Triwulan 1, 2 and 3, leaving Triwulan 4 at 0.
        insertPlanItem(db, "BK", "Q1R", "A1", "5.2.05.99.02", {{1, money("100.25")}, {3, Money::fromRupiah(50)}});
        insertPlanItem(db, "HN", "Q1R", "A1", "5.1.02.02.01.0013", {{2, money("10.5")}});
        insertPlanItem(db, "OLD", "Q1", "A1", "5.1.02.02.01.0013", {{2, Money::fromRupiah(999)}});
        spending("K1", "Q1R", "HNm2", QStringLiteral("%1-05-02").arg(year), money("7.5")).insert(db);

        OlderDashboard older(db, year, folder);
        const OlderDashboardData data = older.load(1);
        ASSERT_TRUE(data.header.has_value());
        EXPECT_EQ(data.header->kecamatan, "Kec. Gambir");
        EXPECT_EQ(data.header->kabupaten, "Kota Jakarta Pusat");
        EXPECT_EQ(data.header->provinsi, "Prov. D.K.I. Jakarta");
        EXPECT_EQ(data.header->kepsek, "Kepala Sekolah");
        EXPECT_EQ(data.header->jumlahSiswa, 250);
        EXPECT_EQ(data.header->jumlah, money("2000.5"));
        EXPECT_EQ(data.header->sisaAnggaran, money("123.45"));

        // Each chart value becomes label=plain amount, so the lists compare as text.
        const auto values = [](const QList<ChartValue>& list) {
            QStringList out;
            for (const ChartValue& v : list)
                out << v.label + QLatin1Char('=') + v.value.toPlainText();
            return out;
        };
        EXPECT_EQ(values(data.buku), QStringList({"Buku=150.25", "Non Buku=10.5"}));
        EXPECT_EQ(values(data.jenisBelanja), QStringList({"Modal Aset=150.25", "Honorarium=10.5"}));
        EXPECT_EQ(values(data.triwulan),
                  QStringList({"Triwulan 1=100.25", "Triwulan 2=10.5", "Triwulan 3=50", "Triwulan 4=0"}));
        // Four rows are expected; the second row's second column holds K1's 7.5.
        ASSERT_EQ(data.q5.rows.size(), 4);
        EXPECT_EQ(data.q5.rows[1][1].toString(), "7.5");

        // another fund source has nothing planned
        EXPECT_EQ(values(older.load(3).triwulan),
                  QStringList({"Triwulan 1=0", "Triwulan 2=0", "Triwulan 3=0", "Triwulan 4=0"}));

        // Without the second query file, load must throw a TolipError that names the file;
        // reaching the next line is a failure.
        QFile::remove(folder + QStringLiteral("dash-q2-%1.sql").arg(year));
        try {
            older.load(1);
            ADD_FAILURE() << "a missing query file must fail";
        } catch (const TolipError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("dash-q2-%1.sql").arg(year))) << e.what();
        }
    }
}

} // namespace
