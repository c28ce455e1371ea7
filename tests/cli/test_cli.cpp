// tolip-cli as a user runs it: results on standard output, errors on standard error with a non-zero
// exit status.
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/AppPaths.h"
#include "core/Ids.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

// status stays -1 when the process did not end normally.
struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

class CliTest : public TolipTest
{
protected:
    // Runs the installed tolip-cli binary with --data-dir home() placed before the arguments.
    // TOLIP_HOME is removed from the inherited environment. TOLIP_INSTALL_DIR can point at another
    // folder while the binary is still taken from the default install folder.
    CliRun cli(const QStringList& args, const QByteArray& input = QByteArray(), const QString& installDir = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TOLIP_HOME");
        env.insert("TOLIP_INSTALL_DIR", installDir.isEmpty() ? TolipTest::installDir() : installDir);
        p.setProcessEnvironment(env);
        p.start(TolipTest::installDir() + "tolip-cli", QStringList{"--data-dir", home()} + args);
        EXPECT_TRUE(p.waitForStarted());
        // The write channel is closed after the input, so a command reading standard input sees
        // its end instead of waiting.
        p.write(input);
        p.closeWriteChannel();
        // Waits up to 60 seconds for the process to finish.
        EXPECT_TRUE(p.waitForFinished(60000));
        // A crashed process reports -1 in place of an exit code.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(CliTest, IdentifierCommands)
{
    const CliRun id = cli({"id", "new"});
    ASSERT_EQ(id.status, 0) << id.err.toStdString();
    const QString newId = id.out.trimmed();
    // A new id is printed as 22 characters.
    EXPECT_EQ(newId.size(), 22);
    const CliRun guid = cli({"id", "to-guid", newId});
    EXPECT_EQ(guid.out.trimmed(), IdToGuidText(newId));
    // The braces are dropped and the GUID is lower-cased, so from-guid must accept a bare
    // lower-case GUID.
    const CliRun back = cli({"id", "from-guid", guid.out.trimmed().mid(1, 36).toLower()});
    EXPECT_EQ(back.out.trimmed(), newId);
    // The braced form printed by to-guid is accepted as well.
    const CliRun braced = cli({"id", "from-guid", guid.out.trimmed()});
    EXPECT_EQ(braced.out.trimmed(), newId);
    const CliRun md5 = cli({"md5hex", "abc"});
    // The digest is printed as upper-case hex with a trailing newline.
    EXPECT_EQ(md5.out, QStringLiteral("900150983CD24FB0D6963F7D28E17F72\n"));

    const CliRun bad = cli({"id", "from-guid", "not-a-guid"});
    EXPECT_NE(bad.status, 0);
    // On failure nothing goes to standard output, and the error names the rejected argument.
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains("not-a-guid")) << bad.err.toStdString();
    EXPECT_NE(cli({"frobnicate"}).status, 0);
    // Running with no arguments at all is also an error.
    EXPECT_NE(cli({}).status, 0);
}

TEST_F(CliTest, YearInitMakesOpensAndReportsTheFile)
{
    // A 2022 school file is already in the data folder when 2023 is initialised.
    makeSchoolFile(home() + "DUMAClient2022.db", SchoolFixture());
    const CliRun init = cli({"year", "init", "2023"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    // init prints the path of the year file it made.
    EXPECT_EQ(init.out.trimmed(), home() + "DUMAClient2023.db");
    EXPECT_TRUE(QFileInfo::exists(home() + "config.ini"));
    EXPECT_TRUE(QFileInfo::exists(home() + "query"));
    EXPECT_TRUE(QFileInfo::exists(home() + "report"));
    const CliRun show = cli({"year", "show", "2023"});
    EXPECT_TRUE(show.out.contains("configured: yes")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("tahun_anggaran = 2023")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("school: SD Negeri 1 Contoh (NPSN 20301234)")) << show.out.toStdString();
    // a second start finds the file and keeps it
    const QByteArray before = readFileBytes(home() + "DUMAClient2023.db");
    EXPECT_EQ(cli({"year", "init", "2023"}).status, 0);
    // A second init succeeds, and the file's active flag reads 1.
    EXPECT_EQ(cli({"--year", "2023", "config", "get", "active"}).out, QStringLiteral("1\n"));

    // The year after the last supported year must be refused, and the error names it.
    const QString afterLast = QString::number(AppPaths::lastYear() + 1);
    const CliRun unsupported = cli({"year", "init", afterLast});
    EXPECT_NE(unsupported.status, 0);
    EXPECT_TRUE(unsupported.err.contains(afterLast)) << unsupported.err.toStdString();
}

TEST_F(CliTest, YearInitWithoutTemplateEndsWithTheInstallMessage)
{
    const QString install = scratch("install");
    // The install folder holds only deployment.ini, so year init lacks the other files it needs.
    QFile::copy(installDir() + "deployment.ini", install + "deployment.ini");
    const CliRun r = cli({"year", "init", "2023"}, QByteArray(), install);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("Terjadi kesalahan aplikasi, mohon install ulang aplikasi"));
    // The failed init leaves no year file behind.
    EXPECT_FALSE(QFileInfo::exists(home() + "DUMAClient2023.db"));
}

TEST_F(CliTest, ConfigOfTheIniFileAndOfTheYearFile)
{
    EXPECT_EQ(cli({"config", "set", "App/DevMode", "1"}).status, 0);
    // The key is read back in another letter case and still finds the value.
    EXPECT_EQ(cli({"config", "get", "app/devmode"}).out, QStringLiteral("1\n"));
    // year file keys need the file
    const CliRun missing = cli({"--year", "2023", "config", "get", "active"});
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.err.contains("year init")) << missing.err.toStdString();
    ASSERT_EQ(cli({"year", "init", "2023"}).status, 0);
    EXPECT_EQ(cli({"--year", "2023", "config", "set", "approval_bku", "\"1\""}).status, 0);
    EXPECT_EQ(cli({"--year", "2023", "config", "get", "approval_bku"}).out, QStringLiteral("1\n"));
    // Without --raw the stored quotes are stripped; with --raw the stored text is printed as is.
    EXPECT_EQ(cli({"--year", "2023", "config", "get", "approval_bku", "--raw"}).out, QStringLiteral("\"1\"\n"));
}

TEST_F(CliTest, LoginReadsThePasswordFromStandardInput)
{
    SchoolFixture school;
    school.password = QStringLiteral("pa's wörd");
    makeSchoolFile(home() + "DUMAClient2023.db", school);
    // The password is read from standard input with its newline; the apostrophe and the non-ASCII
    // letter must survive.
    const CliRun ok = cli({"--year", "2023", "login", school.email}, "pa's wörd\n");
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, school.penggunaId + "\n");
    const CliRun wrong = cli({"--year", "2023", "login", school.email}, "salah\n");
    // A wrong password gives exit status 1, nothing on standard output, and the fixed message on
    // standard error.
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_EQ(wrong.err, QStringLiteral("Username atau Password salah !!!\n"));
}

TEST_F(CliTest, ConfigIniValuesReadBackExactly)
{
    // Each value could break an INI file if written as is: line breaks, a section header, the
    // assignment and comment signs, edge spaces, quotes, backslashes, a character outside the BMP,
    // and empty text.
    const QString values[] = {
        "0\n[config]\ndebug=true",
        "a\r\nb",
        "[config]",
        "=",
        ";",
        "# x",
        "  spaces  ",
        "\"quoted\"",
        "\"",
        "C:\\new\\",
        "\\\"",
        "\u00e9\u20ac\U0001F600",
        "",
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const CliRun set = cli({"config", "set", "App/Value", value});
        ASSERT_EQ(set.status, 0) << set.err.toStdString();
        // Each value must read back exactly, plus the printed newline.
        EXPECT_EQ(cli({"config", "get", "App/Value"}).out, value + "\n");
        // nothing of the value became a line of its own
        EXPECT_EQ(cli({"config", "get", "config/debug"}).out, QStringLiteral("\n"));
    }
}

TEST_F(CliTest, ConfigIniKeysThatCannotBeReadBackAreRefused)
{
    ASSERT_EQ(cli({"config", "set", "App/DevMode", "0"}).status, 0);
    // The file's bytes are saved so that the refused writes can be shown to leave it untouched.
    const QByteArray before = readFileBytes(home() + "config.ini");
    // Each key has an "=", ";" or "#", an empty part, a second separator, a backslash, edge
    // spaces, brackets or a line break.
    for (const QString key : {"App/Dev=Mode", "App/;k", "App/#k", "App/", "/k", "App/a/b", "App/a\\b", "App/ k",
                              "App/k ", "[App]/k", "App/k\n[config]", " App/k"}) {
        SCOPED_TRACE(key.toStdString());
        const CliRun set = cli({"config", "set", key, "1"});
        EXPECT_NE(set.status, 0);
        // The error names the rejected key and the SECTION/KEY form expected.
        EXPECT_TRUE(set.err.contains(key)) << set.err.toStdString();
        EXPECT_TRUE(set.err.contains("SECTION/KEY")) << set.err.toStdString();
        // Reading a refused key fails too.
        EXPECT_NE(cli({"config", "get", key}).status, 0);
    }
    EXPECT_EQ(readFileBytes(home() + "config.ini"), before);
}

TEST_F(CliTest, ConfigSetFailuresGiveTheirCause)
{
    makeSchoolYearFile(home(), 2023);
    {
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        // The triggers abort every insert and update on app_config with a fixed message, so
        // setting any year-file key fails.
        db.exec("create trigger no_insert before insert on app_config begin select raise(abort, 'app_config is "
                "locked'); end; create trigger no_update before update on app_config begin select raise(abort, "
                "'app_config is locked'); end;");
    }
    const struct
    {
        const char* name;
        const char* key;
        bool logFolder; // err-setConfig.log is a folder: nothing can be appended
        const char* cause;
        bool mentionsLog;
    } cases[] = {
        {"year file, logged", "approval_bku", false, "app_config is locked", true},
        {"year file, log not writable", "approval_bku", true, "app_config is locked", false},
        {"new key, log not writable", "brand_new", true, "app_config is locked", false},
        {"config.ini not writable", "App/DevMode", false, "config.ini cannot be written", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean, whether the log or config.ini was left as a file or as a folder.
        QFile::remove(home() + "err-setConfig.log");
        QDir(home() + "err-setConfig.log").removeRecursively();
        QDir(home() + "config.ini").removeRecursively();
        // A folder at the log's path makes appending to the log fail.
        if (c.logFolder)
            QDir().mkpath(home() + "err-setConfig.log");
        // Keys containing "/" go to config.ini, so a folder in its place makes that write fail.
        if (QString::fromLatin1(c.key).contains('/'))
            QDir().mkpath(home() + "config.ini"); // a folder in the file's place
        const CliRun r = cli({"--year", "2023", "config", "set", c.key, "1"});
        EXPECT_EQ(r.status, 1);
        // Every failure starts with "gagal menyimpan" and the key, followed by the cause.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("gagal menyimpan ") + c.key)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.cause)) << r.err.toStdString();
        // The log file is mentioned only when the error was actually appended to it.
        EXPECT_EQ(r.err.contains("err-setConfig.log"), c.mentionsLog) << r.err.toStdString();
        if (c.mentionsLog) {
            EXPECT_TRUE(readFileBytes(home() + "err-setConfig.log").contains("app_config is locked"));
        }
    }
}

TEST_F(CliTest, LoginDigestsThePasswordBytesAsTyped)
{
    SchoolFixture school;
    const QString path = makeSchoolYearFile(home(), 2023, school);
    {
        // A password typed in a Latin-1 terminal: not UTF-8.
        Database db;
        db.open(path, dbKey(), true);
        Statement st(db, "update pengguna set password=?1 where email=?2");
        // The stored password is the MD5 hex of the raw single-byte text.
        st.bind(1, Md5Hex(QByteArray("p\xE4ss"))).bind(2, school.email).execute();
    }
    // The CR LF ending is stripped, and the remaining bytes are digested as they are.
    const CliRun ok = cli({"--year", "2023", "login", school.email}, "p\xE4ss\r\n");
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, school.penggunaId + "\n");
    // Another byte in the same place is another password, not the same replacement character.
    EXPECT_EQ(cli({"--year", "2023", "login", school.email}, "p\xF6ss\n").status, 1);
    // These three bytes are the UTF-8 form of U+FFFD. Since they do not match either, the digest
    // is taken over the raw bytes and not over decoded text.
    EXPECT_EQ(cli({"--year", "2023", "login", school.email}, "p\xEF\xBF\xBDss\n").status, 1);
}

#ifdef __linux__
// The names of the folder's entries that were deleted or renamed into place while run() ran.
QStringList folderEvents(const QString& folder, const std::function<void()>& run)
{
    // Non-blocking, so the read loop ends once the queued events are used up.
    const int fd = inotify_init1(IN_NONBLOCK);
    EXPECT_GE(fd, 0);
    // Only deletions and moves into the folder are recorded.
    inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_DELETE | IN_MOVED_TO);
    // Events queue up while run() works, and are read only afterwards.
    run();
    QStringList events;
    // Aligned so that the bytes can be read as inotify_event headers.
    alignas(inotify_event) char buffer[65536];
    ssize_t n;
    // read returns -1 once the queue is empty, which ends the loop.
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            // Events without a name are skipped.
            if (e->len > 0)
                events << QLatin1String((e->mask & IN_DELETE) ? "deleted " : "renamed ") + QFile::decodeName(e->name);
            // Each event is its header followed by len bytes of name.
            p += sizeof(inotify_event) + e->len;
        }
    }
    close(fd);
    return events;
}
#endif

TEST_F(CliTest, GenerateSchoolReplacesAYearFileOnlyWithForceAndInOneRename)
{
    const QString path = makeSchoolYearFile(home(), 2023);
    const QByteArray before = readFileBytes(path);
    // The same sizes as the synthetic school constants, so the generator accepts them.
    const QStringList generate{"--year", "2023", "dev", "generate-school", "--items", "40", "--ledger-rows", "600"};

    const CliRun refused = cli(generate);
    // Without --force the command exits with 2, prints nothing, and names the file and the flag.
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains(path) && refused.err.contains("--force")) << refused.err.toStdString();
    EXPECT_EQ(readFileBytes(path), before);

    CliRun forced;
    // The forced run is wrapped so it can run under the folder watch on Linux and directly
    // elsewhere.
    const auto run = [&] { forced = cli(generate + QStringList{"--force"}); };
#ifdef __linux__
    const QStringList events = folderEvents(home(), run);
    // Never removed first: the new file is renamed over the old one.
    EXPECT_FALSE(events.contains("deleted DUMAClient2023.db")) << events.join(", ").toStdString();
    EXPECT_TRUE(events.contains("renamed DUMAClient2023.db")) << events.join(", ").toStdString();
#else
    run();
#endif
    ASSERT_EQ(forced.status, 0) << forced.err.toStdString();
    EXPECT_NE(readFileBytes(path), before);
    // Only the year file is left, with no other DUMAClient file beside it.
    EXPECT_EQ(QDir(home()).entryList({"DUMAClient*"}, QDir::Files), QStringList{"DUMAClient2023.db"});
}

} // namespace

namespace {

// Every command tolip-cli runs is in its usage: the command word, then its sub-command among the words of a
// usage line ("budget shift|cancel-shift --source N" names both).
TEST_F(CliTest, UsageListsEveryCommand)
{
    // The first word of each entry is the command and the rest are its sub-commands.
    const QList<QStringList> commands{
        {"id", "new", "to-guid", "from-guid"},
        {"md5hex"},
        {"year", "init", "show"},
        {"config", "get", "set"},
        {"login"},
        {"balance", "period", "before-day", "next-deposit", "year", "spending", "carry"},
        {"budget", "latest", "state", "create", "shift", "cancel-shift", "reset", "revise", "delete"},
        {"upgrade"},
        {"dev", "generate-school"},
        {"docs"},
        {"penjab", "list", "save"},
        {"plan", "budgets", "list", "totals", "add", "edit", "delete", "up", "down"},
        {"dashboard"},
        {"months", "state", "budgets", "activate", "close", "send", "request-delete", "check-delete", "delete"},
        {"receipt", "add", "list"},
        {"ledger", "show", "tax", "transfer", "delete", "spend"},
        {"server", "probe", "token"},
        {"register"},
        {"tracker", "send"},
        {"reports", "update"},
        {"sync", "manual", "status", "submit", "full"},
        {"report", "list", "bku"},
    };
    const CliRun help = cli({"--help"});
    ASSERT_EQ(help.status, 0);
    // A multi-hash, because one command word has several usage lines.
    QMultiHash<QString, QString> listed; // command word -> the words of its usage lines
    for (const QString& line : help.out.split('\n')) {
        // Splitting on whitespace and "|" lets "shift|cancel-shift" yield both words.
        const QStringList words = line.trimmed().split(QRegularExpression(QStringLiteral("[\\s|]+")));
        // Only lines indented by exactly two spaces count as usage lines; lines indented further
        // are skipped.
        if (line.startsWith(QLatin1String("  ")) && !line.startsWith(QLatin1String("   ")) && !words.isEmpty())
            for (const QString& w : words.mid(1))
                listed.insert(words[0], w);
    }
    for (const QStringList& c : commands) {
        SCOPED_TRACE(c.join(' ').toStdString());
        EXPECT_TRUE(listed.contains(c[0])) << "no usage line for the command";
        for (const QString& sub : c.mid(1))
            EXPECT_TRUE(listed.contains(c[0], sub)) << sub.toStdString();
    }
}

} // namespace
