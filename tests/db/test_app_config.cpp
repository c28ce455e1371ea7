// Named access to the year file's configuration: values older versions wrote in quotes read without them,
// writes of an unchanged value write nothing, and missing or odd values fall back.
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/AppConfig.h"
#include "db/TDM.h"

namespace {

class AppConfigTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
    }
    TDM dm;
};

TEST_F(AppConfigTest, ValuesReadAsTheProgramMeansThem)
{
    AppConfig config(dm);
    struct Case
    {
        const char* stored; // as app_config holds it
        int budgetYear;
        int firstYear;
        bool active;
    };
    const Case cases[] = {
        {"2023", 2023, 2023, false},
        {"\"2022\"", 2022, 2022, false}, // quotes of older versions
        {"", 0, 2019, false},            // missing or empty: the fallback
        {"dua ribu", 0, 2019, false},
        {"1", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(dm.setConfig(ConfigKey::BudgetYear, QString::fromUtf8(c.stored)));
        ASSERT_TRUE(dm.setConfig(ConfigKey::FirstYear, QString::fromUtf8(c.stored)));
        ASSERT_TRUE(dm.setConfig(ConfigKey::Active, QString::fromUtf8(c.stored)));
        EXPECT_EQ(config.budgetYear(), c.budgetYear);
        EXPECT_EQ(config.firstYear(2019), c.firstYear);
        EXPECT_EQ(config.active(), c.active);
    }
    // A password keeps every character, quotes included.
    ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, QStringLiteral("a\"b")));
    EXPECT_EQ(config.schoolAccountPassword(), QStringLiteral("a\"b"));
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::SchoolAccountPassword), QStringLiteral("ab"));
}

TEST_F(AppConfigTest, UnchangedValuesAreNotWrittenAgain)
{
    AppConfig config(dm);
    ASSERT_TRUE(dm.setConfig(ConfigKey::ActiveYear, QStringLiteral("\"2023\"")));
    // The same year, quoted as an older version wrote it, stays as it is: nothing is written.
    dm.markDamaged(QStringLiteral("read-only for this test"));
    EXPECT_TRUE(config.setActiveYear(2023));
    EXPECT_EQ(dm.getConfig2(ConfigKey::ActiveYear), QStringLiteral("\"2023\""));
    // Another value would be written, and the refused write is reported.
    EXPECT_FALSE(config.setActiveYear(2024));

    dm.openCon1(makeSchoolYearFile(scratch("other"), 2023));
    AppConfig other(dm);
    EXPECT_TRUE(other.setResetRequested(true));
    EXPECT_TRUE(other.resetRequested());
    EXPECT_EQ(dm.getConfig2(ConfigKey::ResetRequested), QStringLiteral("1"));
    EXPECT_TRUE(other.setResetRequested(false));
    EXPECT_FALSE(other.resetRequested());
}

} // namespace
