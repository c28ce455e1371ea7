/*
 * Parses the tolip-cli command line and runs its commands. runCli first takes the global options
 * --data-dir, --server, --year and --help from anywhere in the arguments and keeps the remaining
 * words in order; the first of them picks the command. The id, md5hex, year, config and login
 * commands run here on a TDM of their own, while every other command gets a CliContext holding the
 * remaining words and the year. Every failure ends in runCli's handlers: usage errors exit with 2,
 * refusals and other standard exceptions with 1.
 */
#include "cli/CliCommands.h"

#include "cli/CliContext.h"

#include "core/AppFolders.h"
#include "core/AppPaths.h"
#include "core/Ids.h"
#include "core/IniFile.h"
#include "core/Refusal.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Both shorthands write to CliContext's streams, so these commands and the ones run through
// CliContext share the same output.
QTextStream& out()
{
    return CliContext::out();
}

QTextStream& err()
{
    return CliContext::err();
}

// One literal text: --help prints it to standard output, while a missing argument or unknown
// command appends it to the error on standard error.
const char* usageText()
{
    return "usage: tolip-cli [--data-dir DIR] [--year YEAR] [--server URL] COMMAND\n"
           "  id new                     a new row identifier\n"
           "  id to-guid ID              the identifier as braced GUID text\n"
           "  id from-guid TEXT          the identifier of a GUID text\n"
           "  md5hex TEXT                the password digest of a text\n"
           "  year init YEAR             make (when missing) and open the year file; prints its path\n"
           "  year show [YEAR]           what the year file holds\n"
           "  config get KEY [--raw]     a value: SECTION/KEY of config.ini, or a key of the year file\n"
           "  config set KEY VALUE       writes a value (same keys as config get)\n"
           "  login EMAIL                checks the password read from standard input; prints pengguna_id\n"
           "  balance period --budget ID --month M --day D --mode N\n"
           "  balance before-day --budget ID --month M --day D\n"
           "  balance next-deposit --budget ID --month M --day D  the next day a cash deposit may be dated\n"
           "  balance year|spending|carry --budget ID\n"
           "  budget latest --source N [--not-rejected]\n"
           "  budget state               every fund-source set: current budget, state and the five buttons\n"
           "  budget create --source N [--amount A] [--students N] [--copy]\n"
           "  budget shift|cancel-shift --source N\n"
           "  budget reset --source 11|12 [--yes]  names the rows a reset of Afirmasi or Kinerja retires (exit 1);\n"
           "                             --yes answers the question \"Yes\" and resets\n"
           "  budget revise --source N [--students N] [--amount A] [--pagu A]\n"
           "  budget delete --source N [--revision-only]\n"
           "  upgrade                    brings the year file up to date\n"
           "  dev generate-school --year Y --items N --ledger-rows M [--seed S] [--force]\n"
           "  docs TABLE [--source N] [--budget ID] (--count | --pages | --page K) [--per-page N]\n"
           "  penjab list                the periods of persons in charge (JSON)\n"
           "  penjab save FILE           saves the periods of a JSON file as the window does\n"
           "  plan budgets               the spending plan's budget list (JSON)\n"
           "  plan list|totals --budget ID  the plan rows; the totals, months and account blocks\n"
           "  plan add FILE              a new item (JSON) through the item dialog's checks; prints it\n"
           "  plan edit --item ID FILE [--yes]  changes an item the same way; --yes answers a question \"Ya\"\n"
           "  plan delete|up|down --item ID  deletes or moves an item as the plan window does\n"
           "  dashboard [--source N]     every data set of the dashboard (JSON); up to 2020 the older one for\n"
           "                             fund source N (default 1)\n"
           "  months state --budget ID   the cash-book months of a budget: state, shown, enabled, image, commands\n"
           "  months budgets             the approved budgets the months window offers (JSON)\n"
           "  months activate --budget ID --month M [--opening-bank A] [--opening-cash A]\n"
           "                             activates a month of the cash book (openings: first month of a SiLPA\n"
           "                             budget, or of BOSP from 2023)\n"
           "  months close --budget ID --month M [--interest A] [--interest-tax A] [--keep-unsent]\n"
           "                             closes a month and sends it to the server (--keep-unsent: not sent)\n"
           "  months send --budget ID --month M  sends a closed month again\n"
           "  months request-delete --budget ID --from M [--to M] [--reason TEXT]\n"
           "                             asks the server to delete the months from M to the last activated one\n"
           "  months check-delete --budget ID  the server's decisions on the deletion requests (JSON)\n"
           "  months delete --budget ID [--yes]  up to 2020: deletes the last activated month and its rows\n"
           "  receipt add --budget ID [--date D] [--amount A] [--tranche K] [--yes]\n"
           "                             books a fund receipt into the open month; --yes answers a question \"Yes\"\n"
           "  receipt list --budget ID   the budget's fund receipts and tranche totals (JSON)\n"
           "  ledger show --budget ID --month M [--book umum|tunai|bank|pajak]\n"
           "                             the ledger window's books of a month with running balances (JSON)\n"
           "  ledger tax --account CODE --amount A --date D [--no-npwp] [--kenanga] [--rate R] [--silpa]\n"
           "       [--no-tax] [--line TEXT]  the spending entry's tax fields, amounts and tax rows (JSON)\n"
           "  ledger transfer --budget ID --kind tarik|setor --amount A [--date D]\n"
           "                             books a cash withdrawal or deposit into the open month; prints both rows\n"
           "  ledger delete --row ID [--yes]  the questions of deleting a ledger row (JSON, exit 1); --yes answers\n"
           "                             every one \"Yes\" and marks the rows deleted\n"
           "  ledger spend FILE          books a spending entry (JSON) through the entry dialogs' checks; prints\n"
           "                             the rows written\n"
           "  server probe               probes the server\n"
           "  register --npsn N --email E --name TEXT --phone TEXT  first configuration of the year file; the\n"
           "                             password from standard input; JSON steps and result on standard output\n"
           "  server token [--registration | --school [--npsn N]]  obtains a token; prints only its kind and type\n"
           "  tracker send               sends the queued activity events\n"
           "  reports update [--school [--npsn N]]  fetches changed report templates and query files\n"
           "  sync manual PACKAGE        runs the SQL scripts of a ZIP or 7-Zip package against the year file;\n"
           "                             a line per script, then the result (JSON)\n"
           "  sync status                the approval status check: the server's decisions on the submitted\n"
           "                             budgets written into the year file (JSON)\n"
           "  sync submit --budget ID    sends the budget for approval after the local checks (JSON)\n"
           "  report list                every print command: dialog, report name, title, parameters (JSON)\n"
           "  report NAME [--budget ID[,ID...]] [--month M] [--param K=V ...] --pdf FILE [--xlsx FILE] [--draft]\n"
           "                             a print command (actPrintBHP ...) or report file name, as PDF (JSON)\n"
           "  report bku --budgets ID,... --month M --kind umum|tunai|bank|pajak --pdf FILE [--xlsx FILE]\n"
           "                             the cash-book print of a month\n"
           "  sync full                  the full synchronisation with the server: a line per step with its\n"
           "                             progress; exit 0 only when every step succeeded\n";
}

struct Options
{
    // 0 means no --year was given; runCli then uses AppPaths::initialBudgetYear.
    int year = 0;
    QString server;
    // The words that remain after the global options are taken out, command word first.
    QStringList args;
};

// Text that is not a whole number, or a year outside the supported range, throws UsageError naming
// the range from FirstYear to lastYear.
int parseYear(const QString& text)
{
    bool ok = false;
    const int year = text.toInt(&ok);
    if (!ok || !AppPaths::isSupportedYear(year))
        throw UsageError{QStringLiteral("tahun anggaran %1 tidak didukung (%2 sampai %3)")
                             .arg(text)
                             .arg(AppPaths::FirstYear)
                             .arg(AppPaths::lastYear())};
    return year;
}

// An index past the end throws UsageError whose text names what is missing and then gives the
// whole usage text.
QString need(const QStringList& args, int index, const char* what)
{
    if (index >= args.size())
        throw UsageError{QStringLiteral("missing %1\n%2").arg(QLatin1String(what), QLatin1String(usageText()))};
    return args[index];
}

void openYear(TDM& dm, int year)
{
    openYearFile(dm, year);
}

// new, to-guid and from-guid each print one line; any other word throws UsageError.
int cmdId(const QStringList& a)
{
    const QString sub = need(a, 1, "id command");
    if (sub == QLatin1String("new")) {
        out() << UniqueId() << '\n';
    } else if (sub == QLatin1String("to-guid")) {
        out() << IdToGuidText(need(a, 2, "identifier")) << '\n';
    } else if (sub == QLatin1String("from-guid")) {
        // Surrounding blanks are trimmed, and one pair of braces is removed only when both are
        // present: "{ABC}" becomes "ABC", while "{ABC" is passed on as it is.
        QString text = need(a, 2, "GUID text").trimmed();
        if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
            text = text.mid(1, text.size() - 2);
        out() << GuidTextToId(text) << '\n';
    } else {
        throw UsageError{QStringLiteral("unknown id command: %1").arg(sub)};
    }
    return 0;
}

// Prepares the user folders and refreshes them from downloads, makes the year file when it is
// missing, then connects to it and prints its location with native separators. Skipped unreadable
// year files are reported as warnings after both the preparation and the connection.
int cmdYearInit(TDM& dm, int year)
{
    AppFolders::prepareUserFolders();
    AppFolders::refreshFromDownloads();
    YearDatabase years(dm);
    years.PrepareYearDatabase(year);
    for (const QString& f : years.skippedFiles())
        err() << "warning: skipped unreadable year file " << f << '\n';
    const auto result = years.ConnectYearDatabase(year, true);
    for (const QString& f : years.skippedFiles())
        err() << "warning: skipped unreadable year file " << f << '\n';
    out() << QDir::toNativeSeparators(result.dbLocation) << '\n';
    return 0;
}

// Opens the year's file and reports its path, whether AppConfig is active, the school when it has
// a name, every app_config pair by name and the row count of every table other than SQLite's own.
int cmdYearShow(TDM& dm, int year)
{
    openYear(dm, year);
    out() << "file: " << QDir::toNativeSeparators(dm.Con1.path()) << '\n';
    out() << "configured: " << (AppConfig(dm).active() ? "yes" : "no") << '\n';
    const QString school = dm.getNamaSekolah();
    // The school line is left out when the year file has no school name.
    if (!school.isEmpty())
        out() << "school: " << school << " (NPSN " << dm.getNPSN() << ")\n";
    out() << "app_config:\n";
    {
        Statement st(dm.Con1, QStringLiteral("select varName, varValue from app_config order by varName"));
        while (st.step())
            out() << "  " << st.text(0) << " = " << st.text(1) << '\n';
    }
    out() << "tables (rows):\n";
    Statement tables(dm.Con1,
                     QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' "
                                    "order by name"));
    while (tables.step()) {
        const QString name = tables.text(0);
        // The name comes from the file's own catalogue.
        Statement count(dm.Con1, QStringLiteral("select count(*) from \"%1\"").arg(name));
        count.step();
        out() << "  " << name << ": " << count.int64(0) << '\n';
    }
    return 0;
}

// "SECTION/KEY" names a value of config.ini: split at the first slash, both parts valid ini names.
struct IniKey
{
    QString section;
    QString key;
};

// Only called for text that holds a slash, so slash is at least 0: "Server/Url" splits into
// section "Server" and key "Url", while in "A/B/C" everything after the first slash, "B/C",
// becomes the key and is then checked like any other.
IniKey iniKey(const QString& text)
{
    const int slash = text.indexOf(QLatin1Char('/'));
    const IniKey k{text.left(slash), text.mid(slash + 1)};
    if (!IniFile::isValidName(k.section) || !IniFile::isValidName(k.key))
        throw UsageError{QStringLiteral("\"%1\" is not a valid config.ini key: SECTION/KEY, both parts not empty, "
                                        "without blanks at either end, line breaks or any of = ; # [ ] / \\")
                             .arg(text)};
    return k;
}

// A key with a slash addresses config.ini and never opens the year file; any other key is read
// from or written to the year file through TDM. The key is read before the subcommand is checked,
// so "config foo" without a key reports the missing key rather than the unknown command.
int cmdConfig(TDM& dm, const Options& o)
{
    const QStringList& a = o.args;
    const QString sub = need(a, 1, "config command");
    const QString key = need(a, 2, "key");
    const bool inIni = key.contains(QLatin1Char('/'));
    if (sub == QLatin1String("get")) {
        // --raw is looked for anywhere among the words and only changes a year-file read, from
        // getConfig to getConfig2; it has no effect on config.ini keys.
        const bool raw = a.contains(QStringLiteral("--raw"));
        if (inIni) {
            const IniKey k = iniKey(key);
            out() << getConfigIni(k.section, k.key) << '\n';
        } else {
            openYear(dm, o.year);
            out() << (raw ? dm.getConfig2(key) : dm.getConfig(key)) << '\n';
        }
        return 0;
    }
    if (sub == QLatin1String("set")) {
        const QString value = need(a, 3, "value");
        if (inIni) {
            const IniKey k = iniKey(key);
            IniFile ini(AppPaths::configIniPath());
            // A failed write of config.ini is reported with the IniFile's error text and exit code
            // 1.
            if (!ini.setValue(k.section, k.key, value)) {
                err() << "gagal menyimpan " << key << ": config.ini cannot be written: " << ini.errorString() << '\n';
                return 1;
            }
            return 0;
        }
        openYear(dm, o.year);
        QString cause;
        bool logged = false;
        // setConfig gives back the cause and whether it wrote a line to the error log, both used
        // in the message just below.
        if (!dm.setConfig(key, value, &cause, &logged)) {
            // The log is named only when the line really reached it.
            err() << "gagal menyimpan " << key << ": " << cause;
            if (logged)
                err() << " (lihat " << QDir::toNativeSeparators(AppPaths::dataFolder() + "err-setConfig.log") << ')';
            err() << '\n';
            return 1;
        }
        return 0;
    }
    throw UsageError{QStringLiteral("unknown config command: %1").arg(sub)};
}

// Reads the e-mail from the arguments and the password as one line of standard input; a trailing
// carriage return is dropped so that a line ended by CR LF gives the same digest as one ended by
// LF. An empty id from checkLoginDigest means no match and gives exit code 1; otherwise the id is
// printed.
int cmdLogin(TDM& dm, const Options& o)
{
    const QString email = need(o.args, 1, "e-mail address");
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    openYear(dm, o.year);
    // The bytes as typed: a password that is not UTF-8 must not lose its bytes before the digest.
    const QString id = dm.checkLoginDigest(email, Md5Hex(QByteArray::fromStdString(line)));
    if (id.isEmpty()) {
        err() << "Username atau Password salah !!!\n";
        return 1;
    }
    out() << id << '\n';
    return 0;
}

} // namespace

// Runs one command line and returns the process exit code: 0 on success, 2 for a usage error, 1
// for a refusal or another standard exception, or whatever code the command itself returns.
int runCli(const QStringList& all)
{
    Options o;
    try {
        // Global options are taken wherever they stand, even after the command, and their value
        // word is skipped; so a --year written among a command's options, as in dev
        // generate-school --year Y, sets o.year and is not among the words the command receives.
        for (int i = 0; i < all.size(); ++i) {
            if (all[i] == QLatin1String("--data-dir")) {
                const QString dir = need(all, i + 1, "folder after --data-dir");
                // The folder is made absolute and put into TOLIP_HOME before the TDM below is
                // made.
                qputenv("TOLIP_HOME", QDir(dir).absolutePath().toUtf8());
                ++i;
            } else if (all[i] == QLatin1String("--server")) {
                o.server = need(all, i + 1, "address after --server");
                ++i;
            } else if (all[i] == QLatin1String("--year")) {
                o.year = parseYear(need(all, i + 1, "year after --year"));
                ++i;
            } else if (all[i] == QLatin1String("--help") || all[i] == QLatin1String("-h")) {
                // --help or -h anywhere prints the usage to standard output and ends with 0
                // without running any command.
                out() << usageText();
                return 0;
            } else {
                o.args << all[i];
            }
        }
        if (o.year == 0)
            o.year = AppPaths::initialBudgetYear();
        // With no command word left, the usage text itself is the error, with exit code 2.
        if (o.args.isEmpty())
            throw UsageError{QLatin1String(usageText())};

        // The TDM is made only after the options are read; commands handled here use it directly,
        // the others work through CliContext.
        TDM dm;
        const QString cmd = o.args[0];
        if (cmd == QLatin1String("id"))
            return cmdId(o.args);
        if (cmd == QLatin1String("md5hex")) {
            out() << Md5Hex(need(o.args, 1, "text")) << '\n';
            return 0;
        }
        if (cmd == QLatin1String("year")) {
            const QString sub = need(o.args, 1, "year command");
            if (sub == QLatin1String("init"))
                return cmdYearInit(dm, parseYear(need(o.args, 2, "year")));
            // A year written after show overrides --year; without it the global year is used.
            if (sub == QLatin1String("show"))
                return cmdYearShow(dm, o.args.size() > 2 ? parseYear(o.args[2]) : o.year);
            throw UsageError{QStringLiteral("unknown year command: %1").arg(sub)};
        }
        if (cmd == QLatin1String("config"))
            return cmdConfig(dm, o);
        if (cmd == QLatin1String("login"))
            return cmdLogin(dm, o);
        CliContext context(o.args, o.year);
        // --server is passed on only to CliContext; the commands handled above do not use it.
        context.serverUrl = o.server;
        if (cmd == QLatin1String("balance"))
            return cmdBalance(context);
        if (cmd == QLatin1String("budget"))
            return cmdBudget(context);
        if (cmd == QLatin1String("upgrade"))
            return cmdUpgrade(context);
        if (cmd == QLatin1String("dev"))
            return cmdDev(context);
        if (cmd == QLatin1String("server"))
            return cmdServer(context);
        if (cmd == QLatin1String("register"))
            return cmdRegister(context);
        if (cmd == QLatin1String("tracker"))
            return cmdTracker(context);
        if (cmd == QLatin1String("reports"))
            return cmdReports(context);
        if (cmd == QLatin1String("docs"))
            return cmdDocs(context);
        if (cmd == QLatin1String("penjab"))
            return cmdPenjab(context);
        if (cmd == QLatin1String("plan"))
            return cmdPlan(context);
        if (cmd == QLatin1String("dashboard"))
            return cmdDashboard(context);
        if (cmd == QLatin1String("months"))
            return cmdMonths(context);
        if (cmd == QLatin1String("receipt"))
            return cmdReceipt(context);
        // ledger is split by its second word: show, transfer or delete, and spend have their own
        // handlers, while every other word, such as tax, goes to cmdLedger.
        if (cmd == QLatin1String("ledger") && o.args.value(1) == QLatin1String("show"))
            return cmdLedgerShow(context);
        if (cmd == QLatin1String("ledger") &&
            (o.args.value(1) == QLatin1String("transfer") || o.args.value(1) == QLatin1String("delete")))
            return cmdLedgerEdit(context);
        if (cmd == QLatin1String("ledger") && o.args.value(1) == QLatin1String("spend"))
            return cmdLedgerSpend(context);
        if (cmd == QLatin1String("ledger"))
            return cmdLedger(context);
        if (cmd == QLatin1String("sync"))
            return cmdSync(context);
        if (cmd == QLatin1String("report"))
            return cmdReport(context);
        throw UsageError{QStringLiteral("unknown command: %1\n%2").arg(cmd, QLatin1String(usageText()))};
    } catch (const UsageError& e) {
        // A newline is added only when the text lacks one, since the usage text already ends with
        // one.
        err() << e.text << (e.text.endsWith(QLatin1Char('\n')) ? "" : "\n");
        return 2;
    } catch (const RefusedError& e) {
        // the window's caption and text; nothing was written
        printRefusal(e.refusal());
        return 1;
    } catch (const std::exception& e) {
        // Any other standard exception has its what() text, read as UTF-8, written to standard
        // error with exit code 1.
        err() << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
