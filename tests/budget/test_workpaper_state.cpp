// What the work-paper window offers per fund source: the button rule over the current row, the closed months
// and the configuration, the year's captions, the revision period and the shift limit.
#include "BudgetTestSupport.h"
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/WorkPaperState.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/TDM.h"

namespace {

const FundSourceSet& setOf(const char* key)
{
    for (const FundSourceSet& s : fundSourceSets())
        if (s.key == QLatin1String(key))
            return s;
    throw std::runtime_error("no set");
}

BudgetRecord row(int source, int isRevisi, int isApprove)
{
    BudgetRecord r;
    r.id = QStringLiteral("AnggaranAAAAAAAAAAAAAA");
    r.source = source;
    r.isRevisi = isRevisi;
    r.isApprove = isApprove;
    return r;
}

// Each case runs one fund-source set, an optional current row and the closed flags through
// panelState, then checks the button string and the state name. Going by the case names, uppercase
// letters are enabled buttons, lowercase letters are disabled ones, and a missing letter is a
// button that is not offered.
TEST(WorkPaperButtons, EachStateOfTheCurrentRow)
{
    WorkPaperConfig config;
    config.budgetYear = 2023;
    config.bosTambahan = QStringLiteral("ok");
    // Takes the row by value, so each case gets its own submitted copy. An empty rejection counts
    // as not rejected: row(1,2,0) submitted with "" gives "xrh", while the same row rejected with
    // "salah" gives "Xrh".
    const auto submitted = [](BudgetRecord r, const char* rejection) {
        r.submitted = true;
        r.rejection = QString::fromUtf8(rejection);
        return r;
    };
    struct Case
    {
        const char* name;
        const char* set;
        std::optional<BudgetRecord> current;
        // Going by the case names, the first flag marks December as closed and the second marks
        // the revision period as closed.
        ClosedPeriods closed;
        const char* expected;
        const char* state;
    };
    const Case cases[] = {
        {"no row: only create", "1", std::nullopt, {}, "C", "none"},
        {"draft: delete only", "1", row(1, 0, 0), {}, "srH", "draft"},
        {"approved: shift", "1", row(1, 0, 1), {}, "SrH", "approved"},
        {"approved, December closed: no shift", "1", row(1, 0, 1), {true, false}, "srH", "approved"},
        {"approved, revision period closed: revision, no shift", "3", row(3, 1, 1), {false, true}, "sRH", "approved"},
        {"approved revision, its period closed: shift again", "1", row(1, 100, 1), {false, true}, "SrH", "approved"},
        {"shift waiting, not submitted: cancel", "1", row(1, 1, 0), {}, "Xrh", "shift pending"},
        {"shift submitted, not rejected: cancel disabled", "1", submitted(row(1, 2, 0), ""), {}, "xrh",
         "shift pending"},
        {"shift submitted and rejected: cancel", "1", submitted(row(1, 2, 0), "salah"), {}, "Xrh", "shift pending"},
        {"unapproved revision", "5", row(5, 100, 0), {}, "srH", "revision"},
        {"Afirmasi draft: reset, no delete", "11,12", row(12, 0, 0), {}, "Csr", "draft"},
        {"Afirmasi approved: reset", "11,12", row(11, 0, 1), {}, "CSr", "approved"},
        {"Afirmasi revision: delete, no reset", "11,12", row(11, 100, 0), {}, "srH", "revision"},
        {"Afirmasi shift waiting: reset shown disabled", "11,12", row(11, 1, 0), {}, "cXr", "shift pending"},
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the case name, so a broken row of the table can
        // be identified.
        SCOPED_TRACE(c.name);
        const PanelState p = panelState(setOf(c.set), c.current, c.closed, config);
        EXPECT_EQ(buttons(p), QString::fromUtf8(c.expected));
        EXPECT_EQ(p.stateName(), QString::fromUtf8(c.state));
        // With no current row there is no source to compare against, so the tag is checked only
        // when a row exists.
        if (c.current) {
            EXPECT_EQ(p.tag, c.current->source);
        }
    }
}

// Captions depend on the budget year. In 2022 set "1" reads " BOS Reguler" with a leading space,
// and in 2024 it reads " BOSP Reguler". Set "33" is visible in 2022 and hidden in 2024. Set
// "11,12" stays hidden while bosTambahan is unset.
TEST(WorkPaperButtons, NamesCaptionsAndPanelsOfTheYear)
{
    WorkPaperConfig config;
    config.budgetYear = 2022;
    PanelState p = panelState(setOf("1"), std::nullopt, {}, config);
    EXPECT_EQ(p.caption, QStringLiteral(" BOS Reguler"));
    EXPECT_EQ(p.create.name, QStringLiteral("btnPusat"));
    EXPECT_EQ(p.create.caption, QStringLiteral("Buat Kertas Kerja"));
    EXPECT_EQ(p.shift.name, QStringLiteral("btnPusatG"));
    EXPECT_EQ(p.cancelShift.name, QStringLiteral("btnPusatGR"));
    EXPECT_EQ(p.revision.name, QStringLiteral("btnPusatR"));
    EXPECT_EQ(p.remove.name, QStringLiteral("btnPusatH"));
    EXPECT_TRUE(panelState(setOf("33"), std::nullopt, {}, config).visible) << "SiLPA BOS Reguler before 2023";
    EXPECT_FALSE(panelState(setOf("11,12"), std::nullopt, {}, config).visible) << "no additional funds";
    EXPECT_EQ(panelState(setOf("11,12"), std::nullopt, {}, config).create.name, QStringLiteral("btnBOSTambahanRS"));
    EXPECT_EQ(panelState(setOf("34,35"), std::nullopt, {}, config).create.caption,
              QStringLiteral("Buat Kertas Kerja SiLPA"));
    // The extra argument 35 picks one source inside the two-source set "34,35", and both the
    // caption and the tag follow that source.
    EXPECT_EQ(panelState(setOf("34,35"), std::nullopt, {}, config, 35).caption, QStringLiteral("SiLPA BOS Kinerja"));
    EXPECT_EQ(panelState(setOf("34,35"), std::nullopt, {}, config, 35).tag, 35);

    config.budgetYear = 2024;
    EXPECT_EQ(panelState(setOf("1"), std::nullopt, {}, config).caption, QStringLiteral(" BOSP Reguler"));
    EXPECT_EQ(panelState(setOf("34,35"), std::nullopt, {}, config).caption,
              QStringLiteral(" SiLPA BOSP Afirmasi / Kinerja"));
    EXPECT_FALSE(panelState(setOf("33"), std::nullopt, {}, config).visible);
    // A caption that already reads BOSP is returned unchanged for 2024 rather than being prefixed
    // a second time.
    EXPECT_EQ(captionOfYear(QStringLiteral("BOSP Reguler"), 2024), QStringLiteral("BOSP Reguler")) << "never twice";
}

// The period comes from the year, the month setting and the stored period text. In 2023 a month of
// "87" is returned as is, and a JSON list yields the periodeId whose tahun is 2023 (87). A 2024
// list without a 2024 entry, or text that is not valid JSON, falls back to 88. For 2020, a month
// of "3" gives 89 and no setting gives 86.
TEST(WorkPaperButtons, RevisionPeriodAndShiftLimit)
{
    struct Case
    {
        int year;
        const char* month;
        const char* periode;
        const char* expected;
    };
    const Case periods[] = {
        {2020, "3", "", "89"},
        {2020, "", "", "86"},
        {2022, "3", "90", "88"},
        {2023, "", "", "88"},
        {2023, "3", "", "88"},
        {2023, "87", "", "87"},
        {2023, "", "86", "86"},
        {2023, "", "[{\"tahun\":2022,\"periodeId\":85},{\"tahun\":2023,\"periodeId\":87}]", "87"},
        {2024, "", "[{\"tahun\":2023,\"periodeId\":87}]", "88"},
        {2023, "", "[not json", "88"},
    };
    for (const Case& c : periods) {
        WorkPaperConfig config;
        config.budgetYear = c.year;
        config.monthPerubahan = QString::fromUtf8(c.month);
        config.periodePerubahan = QString::fromUtf8(c.periode);
        EXPECT_EQ(revisionPeriod(config), QString::fromUtf8(c.expected)) << c.year << " " << c.periode;
    }
    // Empty, negative or non-numeric text gives a limit of 99. "0" is kept as 0, so zero shifts
    // stay possible and are not treated as unset.
    for (const auto& [text, limit] : {std::pair{"", 99}, {"-1", 99}, {"2", 2}, {"0", 0}, {"x", 99}}) {
        WorkPaperConfig config;
        config.allowedShifts = QString::fromUtf8(text);
        EXPECT_EQ(allowedShifts(config), limit) << text;
    }
}

// The rule read from a year file: the current row is the highest revision, then the newest; closed months
// are read from the activations in the columns of the set.
class WorkPaperPanelsTest : public TolipTest
{
protected:
    // The base setup runs first, and then a 2023 school-year file is created under home() and
    // opened as Con1.
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
    }
    // A new fixture, and so a new file, is built for each test, which means rows inserted in one
    // test never reach another.
    TDM dm;
};

// Reguler1 (revision 1) must win over Reguler0 as the current row. The deleted revision 2 has to
// be skipped even though it is higher.
TEST_F(WorkPaperPanelsTest, CurrentRowsAndClosedMonthsFromTheFile)
{
    BudgetRow().id("Reguler0AAAAAAAAAAAAAA").source(1).approve().approvedOn("2023-02-01").created("2023-01-05")
        .insert(dm.Con1);
    BudgetRow().id("Reguler1AAAAAAAAAAAAAA").source(1).revision(1).approve().approvedOn("2023-05-01")
        .created("2023-04-05").insert(dm.Con1);
    BudgetRow().id("RegulerGoneAAAAAAAAAAA").source(1).revision(2).deleted().insert(dm.Con1);
    BudgetRow().id("DaerahAAAAAAAAAAAAAAAA").source(3).approve().approvedOn("2023-02-01").insert(dm.Con1);
    LedgerMonthRow().budget("DaerahAAAAAAAAAAAAAAAA").period(92).closing(Money::fromRupiah(1), Money()).insert(dm.Con1);
    // a SiLPA set closes in the remainder columns: a closing in the plain columns does not count
    BudgetRow().id("SilpaAfkinAAAAAAAAAAAA").source(35).approve().approvedOn("2023-02-01").insert(dm.Con1);
    // The SiLPA budget is closed only in the plain columns, so its shift stays enabled, as the
    // "SrH" check below shows.
    LedgerMonthRow().budget("SilpaAfkinAAAAAAAAAAAA").period(92).closing(Money::fromRupiah(1), Money()).insert(dm.Con1);

    const QList<PanelState> panels = workPaperPanels(dm.Con1, WorkPaperConfig::read(dm.Con1, 2023));
    // The 2023 year file yields six panels. Panel 1 is the Daerah set, whose closing in period 92
    // disables the shift. Panel 2 has no rows and offers only create.
    ASSERT_EQ(panels.size(), 6);
    EXPECT_EQ(panels[0].current->id, QStringLiteral("Reguler1AAAAAAAAAAAAAA"));
    EXPECT_EQ(buttons(panels[0]), QStringLiteral("SrH"));
    EXPECT_EQ(buttons(panels[1]), QStringLiteral("srH")) << "December closed";
    EXPECT_EQ(buttons(panels[2]), QStringLiteral("C"));
    EXPECT_EQ(panels[5].tag, 35);
    EXPECT_EQ(panels[5].caption, QStringLiteral("SiLPA BOSP Kinerja"));
    EXPECT_EQ(buttons(panels[5]), QStringLiteral("SrH"));

    // WorkPaperConfig::read takes the configuration at the moment of the call, so it is read again
    // after the setting changes before panel 4 turns visible.
    ASSERT_TRUE(dm.setConfig(ConfigKey::BosTambahan, QStringLiteral("ok")));
    EXPECT_TRUE(workPaperPanels(dm.Con1, WorkPaperConfig::read(dm.Con1, 2023))[4].visible);
}

// Each case overwrites the same PeriodePerubahan key on the shared file before reading it back. A
// JSON list with quoted years and ids still resolves to the 2023 entry. A quoted number has its
// quotes removed. An empty value falls back to 88.
TEST_F(WorkPaperPanelsTest, TheRevisionPeriodIsReadFromTheStoredConfiguration)
{
    const struct
    {
        const char* stored;
        const char* period;
    } cases[] = {
        {R"([{"tahun":"2022","periodeId":"87"},{"tahun":"2023","periodeId":"90"}])", "90"}, // its quotes stay
        {"91", "91"},
        {R"("89")", "89"}, // a quoted number
        {"", "88"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(dm.setConfig(ConfigKey::PeriodePerubahan, QString::fromUtf8(c.stored)));
        EXPECT_EQ(revisionPeriod(WorkPaperConfig::read(dm.Con1, 2023)), QString::fromUtf8(c.period)) << c.stored;
    }
}

} // namespace
