// The check for a new release of the program, against tolip-devserver.
#include "core/TolipError.h"
#include "server/UpdateCheck.h"
#include "test_http_devserver.h"

#include <functional>
#include <tuple>

namespace {

// Each case is checked in both directions, and only the sign of the result is compared, so
// compareVersions may return any magnitude. The rows fix these rules: missing parts count as zero
// ("3.4" equals "3.4.0"), leading zeros are ignored, a suffix such as "-rc1" is ignored,
// surrounding spaces are trimmed, an empty string equals "0.0", and parts too long for 64 bits are
// still compared by value.
TEST(compareVersions, ComparesDottedNumbersPartByPart)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"3.4.288", "3.4.288", 0},
        {"3.4.290", "3.4.288", 1},
        {"3.10", "3.9", 1}, // numbers, not text
        {"3.4", "3.4.0", 0},
        {"3.4.0.1", "3.4", 1},
        {"4", "3.99.99", 1},
        {"03.004.0288", "3.4.288", 0},
        {"3.4.290-rc1", "3.4.290", 0},
        {" 3.4.288 ", "3.4.288", 0},
        {"", "0.0", 0},
        {"3.4.123456789012345678901", "3.4.99999999999999999999", 1}, // beyond 64 bits
    };
    for (const Case& c : cases) {
        const int forward = compareVersions(QLatin1String(c.a), QLatin1String(c.b));
        const int backward = compareVersions(QLatin1String(c.b), QLatin1String(c.a));
        // (forward > 0) - (forward < 0) reduces any int to -1, 0 or 1; for example, forward = 7
        // gives 1 - 0 = 1.
        EXPECT_EQ((forward > 0) - (forward < 0), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so one case also checks that the comparison
        // is antisymmetric.
        EXPECT_EQ((backward > 0) - (backward < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

class UpdateCheckTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Clearing the release here and in TearDown makes each test start with no release set and
        // leave none behind.
        server().admin({"release", "clear"});
    }
    void TearDown() override
    {
        server().admin({"release", "clear"});
        ServerTest::TearDown();
    }
};

TEST_F(UpdateCheckTest, TheServersReleaseAgainstTheRunningVersion)
{
    // With no release set, the server answers with its own version, so asking with the build's own
    // version must give newer false and an empty url and notes.
    const UpdateInfo own = checkForUpdate(settings(), QStringLiteral(TOLIP_VERSION_TEXT));
    EXPECT_FALSE(own.newer);
    EXPECT_EQ(own.version, QStringLiteral(TOLIP_VERSION_TEXT)) << "no release set: the server's own version";
    EXPECT_TRUE(own.url.isEmpty());
    EXPECT_TRUE(own.notes.isEmpty());

    ASSERT_EQ(server().admin({"release", "set", "3.4.290", "--url", "https://example.invalid/tolip-3.4.290.exe",
                              "--notes", "Perbaikan laporan BKU"}),
              0);
    const UpdateInfo released = checkForUpdate(settings(), QStringLiteral("3.4.288"));
    EXPECT_TRUE(released.newer);
    EXPECT_EQ(released.version, QStringLiteral("3.4.290"));
    EXPECT_EQ(released.url, QStringLiteral("https://example.invalid/tolip-3.4.290.exe"));
    EXPECT_EQ(released.notes, QStringLiteral("Perbaikan laporan BKU"));
    EXPECT_FALSE(checkForUpdate(settings(), QStringLiteral("3.4.290")).newer) << "the same version";
    // "3.10" is ahead of "3.4.290" because parts compare as numbers: 10 > 4.
    EXPECT_FALSE(checkForUpdate(settings(), QStringLiteral("3.10")).newer) << "already ahead";

    // With an older release set, newer is false, but version still reports what the server holds.
    ASSERT_EQ(server().admin({"release", "set", "3.4.100"}), 0);
    const UpdateInfo older = checkForUpdate(settings(), QStringLiteral("3.4.288"));
    EXPECT_FALSE(older.newer);
    EXPECT_EQ(older.version, QStringLiteral("3.4.100"));
}

TEST_F(UpdateCheckTest, NoReleaseInTheAnswerThrowsAClearMessage)
{
    const QString path = QStringLiteral("/api/utils/tolip");
    // Each case holds a name for failure messages, a step that makes the server answer badly, and
    // text that the thrown message must contain.
    const QList<std::tuple<const char*, std::function<void()>, QString>> cases = {
        {"null", [&] { server().setFault(path, 200, "null"); }, "expected a JSON object, got null"},
        {"not JSON", [&] { server().setFault(path, 200, "<html>"); }, "expected JSON"},
        {"no version", [&] { server().setFault(path, 200, R"({"url":"https://example.invalid"})"); }, "no \"version\""},
        {"version that is no number", [&] { server().setFault(path, 200, R"({"version":"baru"})"); },
         "not a dotted version number"},
        {"address that is no web address",
         [&] { server().setFault(path, 200, R"({"version":"3.5","url":"file:///etc/passwd"})"); }, "not a web address"},
        {"error page", [&] { server().setFault(path, 503, R"({"Message":"x"})"); }, "HTTP 503"},
        {"dropped connection", [&] { server().setDrop(path); }, "cannot reach the server"},
    };
    for (const auto& [name, arrange, expected] : cases) {
        // Faults from the previous case are cleared first, so only this case's fault applies.
        server().clearFaults();
        arrange();
        try {
            checkForUpdate(settings(), QStringLiteral("3.4.288"));
            // Getting here means checkForUpdate returned instead of throwing TolipError.
            ADD_FAILURE() << name << ": no error";
        } catch (const TolipError& e) {
            EXPECT_TRUE(e.message().contains(expected)) << name << ": " << e.what();
        }
    }
}

} // namespace
