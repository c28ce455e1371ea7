/*
 * Runs the "admin" subcommands of the dev server against a DevStore. run splits the arguments into
 * positional words and --options with parse, then holds the store's mutex for the whole command.
 * It dispatches on the first word to one handler per subject, and each handler checks its own word
 * count and options before it reads or writes the store's database or one of its helper classes.
 * Handlers return 0 or the status 2 from fail. Any std::exception thrown on the way is caught in
 * run and reported the same way. Output goes to m_out, messages to m_err, and passwords are read
 * from m_in.
 */
#include "AdminCommand.h"

#include "Decisions.h"
#include "DevStore.h"
#include "FaultInjector.h"
#include "FormText.h"
#include "ReportFiles.h"
#include "SchoolAccounts.h"
#include "ServerIds.h"
#include "UploadDocument.h"
#include "UtilsEndpoints.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "core/Money.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// Options that stand alone; every other "--name" takes the next word as its value.
const QStringList Flags{QStringLiteral("drop"), QStringLiteral("password-stdin"), QStringLiteral("expire"),
                        QStringLiteral("unexpire")};

QString randomPassword()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 12; ++i)
        password += alphabet.at(QRandomGenerator::system()->bounded(alphabet.size()));
    return password;
}

// Accepts one or more digit groups joined by single dots, so "3.4.290" and "7" pass, while "",
// "3.", "v3" and "3..4" fail.
bool isVersion(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return form.match(text).hasMatch();
}

// Converts an option or word to int and throws on text that is not a whole number or does not fit
// an int. run catches the throw and turns it into a status 2 message, so callers need no error
// path of their own.
int intOption(const QString& text, const char* name)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw TolipError(QStringLiteral("--%1 takes a number, not \"%2\"").arg(QLatin1String(name), text));
    return value;
}

} // namespace

// Keeps references only, so the store and all three streams must outlive the command object.
AdminCommand::AdminCommand(DevStore& store, QTextStream& out, QTextStream& err, QTextStream& in)
    : m_store(store), m_out(out), m_err(err), m_in(in)
{
}

// The same text is appended to the message for an unknown command in run.
QString AdminCommand::usage()
{
    return QStringLiteral(
        "tolip-devserver --data DIR admin COMMAND\n"
        "  schools                                  NPSN, years, accounts and users of every school\n"
        "  user list | user deactivate EMAIL\n"
        "  user add --npsn N --email EMAIL --name NAME --id GUID --password-stdin\n"
        "                                           a school's one active user with a known id; its password\n"
        "                                           from standard input also opens the school accounts\n"
        "  budget list | budget approve ID | budget reject ID --reason TEXT\n"
        "  reset list | reset approve ID [--password-stdin] | reset reject ID\n"
        "  deletion list | deletion decide ID --status 1|0|-1 [--message TEXT] | deletion reject ID --message TEXT\n"
        "  config list [--npsn N] [--scope utils|sekolah]\n"
        "  config set KEY VALUE [--npsn N] [--scope utils|sekolah] | config unset KEY [--npsn N] [--scope ...]\n"
        "  pagu list NPSN YEAR | pagu set NPSN YEAR SOURCE --jumlah A --volume V [--revisi N]\n"
        "  pagu unset NPSN YEAR SOURCE [--revisi N]    the ceilings of /api/anggaran/pagu\n"
        "  students set NPSN YEAR N                 the student count of /api/sekolah\n"
        "  maintenance on [2|3] | maintenance off\n"
        "  release set VERSION [--url URL] [--notes TEXT] | release show | release clear\n"
        "  fault list | fault set PATH [--delay MS] [--drop] [--status N [--body TEXT]] [--times N]\n"
        "  fault clear [PATH]\n"
        "  reference touch ref_kode|ref_rekening|ref_acuan_barang KEY [--expire|--unexpire]\n"
        "  report list | report put FILE\n"
        "  events [--limit N]\n"
        "  uploads [--npsn N]\n");
}

// Walks the arguments once, left to right. Example: [user, add, --npsn, 123, --password-stdin]
// gives the words [user, add] and the options {npsn: "123", password-stdin: ""}. A value is taken
// as given even when it starts with "--". A repeated option keeps its last value, because
// QMap::insert overwrites. A bare "--" is kept as a word. A non-flag option at the very end
// throws.
AdminCommand::Parsed AdminCommand::parse(const QStringList& args)
{
    Parsed p;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            const QString name = a.mid(2);
            if (Flags.contains(name))
                p.options.insert(name, QString());
            else if (i + 1 < args.size())
                p.options.insert(name, args[++i]);
            else
                throw TolipError(QStringLiteral("%1 needs a value").arg(a));
        } else {
            p.words << a;
        }
    }
    return p;
}

// Every refusal goes through here, so 2 is the only failure exit status. m_err is flushed at once
// because run flushes only m_out.
int AdminCommand::fail(const QString& message)
{
    m_err << "tolip-devserver admin: " << message << "\n";
    m_err.flush();
    return 2;
}

int AdminCommand::run(const QStringList& args)
{
    // Exceptions from parse, intOption and the handlers all land in the catch below, so no handler
    // needs its own try.
    try {
        const Parsed p = parse(args);
        // With no arguments value(0) is empty, which matches no command and falls through to the
        // unknown-command branch.
        const QString command = p.words.value(0);
        // The lock is taken after parsing and is held through the whole handler, including its
        // database work. It is released on return and when an exception leaves the block.
        std::lock_guard lock(m_store.mutex());
        int status = 0;
        if (command == QLatin1String("schools"))
            status = schools();
        else if (command == QLatin1String("user"))
            status = users(p);
        else if (command == QLatin1String("budget"))
            status = budget(p);
        else if (command == QLatin1String("reset"))
            status = reset(p);
        else if (command == QLatin1String("deletion"))
            status = deletion(p);
        else if (command == QLatin1String("config"))
            status = config(p);
        else if (command == QLatin1String("pagu"))
            status = pagu(p);
        else if (command == QLatin1String("students"))
            status = students(p);
        else if (command == QLatin1String("maintenance"))
            status = maintenance(p);
        else if (command == QLatin1String("release"))
            status = release(p);
        else if (command == QLatin1String("fault"))
            status = fault(p);
        else if (command == QLatin1String("reference"))
            status = reference(p);
        else if (command == QLatin1String("report"))
            status = report(p);
        else if (command == QLatin1String("events"))
            status = events(p);
        else if (command == QLatin1String("uploads"))
            status = uploads(p);
        else
            status = fail(QStringLiteral("unknown command \"%1\"\n").arg(command) + usage());
        m_out.flush();
        return status;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

// Prints one block per school. The account names are the NPSN followed by each year, so NPSN
// 20100001 with year 2024 lists 201000012024. The users come from a separate pengguna query per
// school, ordered by e-mail.
int AdminCommand::schools()
{
    SchoolAccounts accounts(m_store);
    for (const SchoolRecord& s : m_store.schools()) {
        QStringList years, names;
        for (int y : m_store.schoolYears(s.npsn)) {
            years << QString::number(y);
            names << s.npsn + QString::number(y);
        }
        m_out << s.npsn << "  " << s.nama << "\n";
        m_out << "  sekolah_id            " << s.sekolahId << "\n";
        m_out << "  bentuk_pendidikan_id  " << s.bentukPendidikanId << "\n";
        m_out << "  years                 " << years.join(QLatin1Char(' ')) << "\n";
        m_out << "  accounts              " << names.join(QLatin1Char(' '))
              << (accounts.hasPassword(s.npsn) ? " (password set at registration)"
                                               : " (no password yet: set by /api/users/register)")
              << "\n";
        // A fresh statement is prepared for each school and bound to that school's NPSN.
        Statement st(m_store.db(),
                     QStringLiteral("select email, is_aktif from pengguna where npsn = ? order by email"));
        st.bind(1, s.npsn);
        while (st.step())
            m_out << "  user                  " << st.text(0) << (st.integer(1) ? " (active)" : " (inactive)") << "\n";
    }
    return 0;
}

// Dispatches on the second word. Each form checks its exact word count, and anything else gets the
// usage line for this subject.
int AdminCommand::users(const Parsed& p)
{
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        Statement st(m_store.db(), QStringLiteral("select npsn, email, nama, pengguna_id, is_aktif from pengguna "
                                                  "order by npsn, email"));
        while (st.step()) {
            m_out << st.text(0) << "\t" << st.text(1) << "\t" << st.text(2) << "\t" << st.text(3) << "\t"
                  << (st.integer(4) ? "active" : "inactive") << "\n";
        }
        return 0;
    }
    // Matches the e-mail case-insensitively and touches only active rows. Deactivating the same
    // user twice therefore fails the second time with "no active user", because changes() reports
    // 0.
    if (sub == QLatin1String("deactivate") && p.words.size() == 3) {
        Statement st(m_store.db(), QStringLiteral("update pengguna set is_aktif = 0, last_update = ? "
                                                  "where lower(email) = lower(?) and is_aktif = 1"));
        st.bind(1, Clock::nowText()).bind(2, p.words[2]).execute();
        if (m_store.db().changes() == 0)
            return fail(QStringLiteral("no active user %1").arg(p.words[2]));
        m_out << "deactivated " << p.words[2] << "\n";
        return 0;
    }
    if (sub == QLatin1String("add") && p.words.size() == 2)
        return addUser(p);
    return fail(QStringLiteral("user list | user deactivate EMAIL | "
                               "user add --npsn N --email EMAIL --name NAME --id GUID --password-stdin"));
}

// The checks run in a fixed order: required options, the stdin flag, the school, the GUID, the
// e-mail, the one-active-user rule, then uniqueness. The password is read only after all of them
// pass, so a refused command reads nothing from standard input.
int AdminCommand::addUser(const Parsed& p)
{
    // An option given with an empty value counts as missing here.
    for (const char* name : {"npsn", "email", "name", "id"}) {
        if (p.option(name).isEmpty())
            return fail(QStringLiteral("user add needs --%1").arg(QLatin1String(name)));
    }
    // The password never appears on a command line.
    if (!p.flag("password-stdin"))
        return fail(QStringLiteral("user add reads the password from standard input: give --password-stdin"));
    const QString npsn = p.option("npsn");
    const QString email = p.option("email").trimmed();
    // An empty result means the text is not a GUID, which the check below relies on.
    const QString user = ServerIds::canonical(p.option("id"));
    if (!m_store.schoolByNpsn(npsn))
        return fail(QStringLiteral("no school %1").arg(npsn));
    if (user.isEmpty())
        return fail(QStringLiteral("--id is not a GUID: %1").arg(p.option("id")));
    if (!FormText::isEmailAddress(email))
        return fail(QStringLiteral("--email is not an e-mail address: %1").arg(email));
    // A school may have only one active user. Inactive rows of the same school do not block a new
    // one.
    Statement active(m_store.db(), QStringLiteral("select email from pengguna where npsn = ? and is_aktif = 1"));
    active.bind(1, npsn);
    if (active.step())
        return fail(QStringLiteral("school %1 already has the active user %2").arg(npsn, active.text(0)));
    // An id blocks the new user whether or not its holder is active. An e-mail blocks only when
    // its holder is active, so a deactivated user's e-mail can be given to a new user.
    Statement taken(m_store.db(), QStringLiteral("select npsn from pengguna where pengguna_id = ? or "
                                                 "(lower(email) = lower(?) and is_aktif = 1)"));
    taken.bind(1, user).bind(2, email);
    if (taken.step())
        return fail(QStringLiteral("the id or the e-mail is already taken by a user of school %1").arg(taken.text(0)));
    // Only the first line is read, and surrounding whitespace is trimmed away before the empty
    // check.
    const QString password = m_in.readLine().trimmed();
    if (password.isEmpty())
        return fail(QStringLiteral("the password from standard input is empty"));

    const QString now = Clock::nowText();
    // The user row and the school accounts' password are written inside one transaction that is
    // committed only after both writes.
    Transaction tx(m_store.db());
    Statement st(m_store.db(),
                 QStringLiteral("insert into pengguna (pengguna_id, npsn, email, nama, telepon, password, "
                                "instansi_pengguna_id, userrole_id, is_aktif, create_date, "
                                "last_update) values (?, ?, ?, ?, '', ?, ?, ?, 1, ?, ?)"));
    // The password is stored as its MD5 hex text and the telephone as an empty string.
    st.bind(1, user).bind(2, npsn).bind(3, email).bind(4, p.option("name")).bind(5, Md5Hex(password));
    // Each new user gets freshly generated GUIDs for instansi_pengguna_id and userrole_id. The
    // creation and update times share one timestamp.
    st.bind(6, ServerIds::newGuid()).bind(7, ServerIds::newGuid()).bind(8, now).bind(9, now).execute();
    // As at the first registration: the user's password opens the school accounts too.
    SchoolAccounts(m_store).setPassword(npsn, password);
    tx.commit();
    m_out << "added " << email << " (" << user << ") to " << npsn << "; the school accounts take its password\n";
    return 0;
}

// The list, approve and reject work is done by Decisions. This handler only checks the word count
// and prints the outcome.
int AdminCommand::budget(const Parsed& p)
{
    Decisions decisions(m_store);
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        for (const Decisions::Budget& b : decisions.budgets()) {
            m_out << b.npsn << "\t" << b.tahun << "\t" << b.idAnggaran << "\tsumber_dana " << b.source << "\trevisi "
                  << b.revisi << "\t" << b.state << "\t" << b.submitted << "\t" << b.decided << "\t" << b.reason
                  << "\n";
        }
        return 0;
    }
    if (sub == QLatin1String("approve") && p.words.size() == 3) {
        decisions.approveBudget(p.words[2]);
        m_out << "approved " << p.words[2] << "\n";
        return 0;
    }
    // --reason must be present, but nothing here requires its text to be non-empty.
    if (sub == QLatin1String("reject") && p.words.size() == 3 && p.flag("reason")) {
        decisions.rejectBudget(p.words[2], p.option("reason"));
        m_out << "rejected " << p.words[2] << "\n";
        return 0;
    }
    return fail(QStringLiteral("budget list | budget approve ID | budget reject ID --reason TEXT"));
}

// Reset requests are named by an integer id. A non-number id throws in intOption and ends with
// status 2.
int AdminCommand::reset(const Parsed& p)
{
    Decisions decisions(m_store);
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        for (const Decisions::Reset& r : decisions.resets())
            m_out << r.id << "\t" << r.npsn << "\t" << r.email << "\t" << r.nama << "\t" << r.state << "\t" << r.filed
                  << "\n";
        return 0;
    }
    // One word-count check covers both approve and reject. They differ only after the id has been
    // parsed.
    if (p.words.size() == 3 && (sub == QLatin1String("approve") || sub == QLatin1String("reject"))) {
        const int id = intOption(p.words[2], "ID");
        if (sub == QLatin1String("reject")) {
            decisions.rejectReset(id);
            m_out << "rejected " << id << "\n";
            return 0;
        }
        // The new password is read from standard input or made up here; it never appears on a command line.
        const bool given = p.flag("password-stdin");
        // With --password-stdin the trimmed first input line is used and is not echoed. Without it
        // a random password is generated and printed once, because nothing else reports it.
        const QString password = given ? m_in.readLine().trimmed() : randomPassword();
        decisions.approveReset(id, password);
        m_out << "approved " << id;
        if (!given)
            m_out << "; new password: " << password;
        m_out << "\n";
        return 0;
    }
    return fail(QStringLiteral("reset list | reset approve ID [--password-stdin] | reset reject ID"));
}

// Unlike reset, a deletion request is named by the approval id text and is passed on unparsed.
int AdminCommand::deletion(const Parsed& p)
{
    Decisions decisions(m_store);
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        for (const Decisions::Deletion& d : decisions.deletions()) {
            m_out << d.approvalId << "\t" << d.npsn << "\t" << d.tahun << "\tsumber_dana " << d.source << "\tbulan "
                  << d.months << "\tstatus_code " << d.statusCode << "\t" << d.reason << "\t" << d.message << "\n";
        }
        return 0;
    }
    // Only the status codes 1, 0 and -1 are accepted here. Code 2 is written only by the reject
    // form below, which also demands a non-empty --message.
    if (sub == QLatin1String("decide") && p.words.size() == 3 && p.flag("status")) {
        const int status = intOption(p.option("status"), "status");
        if (status != 1 && status != 0 && status != -1)
            return fail(QStringLiteral("--status is 1, 0 or -1; use \"deletion reject\" to reject"));
        decisions.decideDeletion(p.words[2], status, p.option("message"));
        m_out << "status_code " << status << " for " << p.words[2] << "\n";
        return 0;
    }
    if (sub == QLatin1String("reject") && p.words.size() == 3 && !p.option("message").isEmpty()) {
        decisions.decideDeletion(p.words[2], 2, p.option("message"));
        m_out << "rejected " << p.words[2] << "\n";
        return 0;
    }
    return fail(QStringLiteral("deletion list | deletion decide ID --status 1|0|-1 [--message TEXT] | "
                               "deletion reject ID --message TEXT"));
}

// Parses NPSN, year and source up front for all three forms. Missing or bad words just leave the
// ok flags false, which sends the call to the usage line. The revision defaults to 0 and counts as
// valid when --revisi is absent.
int AdminCommand::pagu(const Parsed& p)
{
    const QString sub = p.words.value(1);
    const QString npsn = p.words.value(2);
    bool yearOk = false, sourceOk = false, revisionOk = true;
    const int year = p.words.value(3).toInt(&yearOk);
    const int source = p.words.value(4).toInt(&sourceOk);
    const int revision = p.flag("revisi") ? p.option("revisi").toInt(&revisionOk) : 0;
    // An unknown school is reported before the subcommand is checked, even when the rest of the
    // command is malformed.
    if (!npsn.isEmpty() && !m_store.schoolByNpsn(npsn))
        return fail(QStringLiteral("no school %1").arg(npsn));
    if (sub == QLatin1String("list") && p.words.size() == 4 && yearOk) {
        Statement st(m_store.db(), QStringLiteral("select id_sumber_dana, revisi_ke, volume, jumlah from pagu "
                                                  "where npsn = ? and tahun = ? order by id_sumber_dana, revisi_ke"));
        st.bind(1, npsn).bind(2, year);
        while (st.step())
            m_out << st.text(0) << "\t" << st.text(1) << "\t" << st.text(2) << "\t" << st.text(3) << "\n";
        return 0;
    }
    // Replaces one ceiling keyed by school, year, source and revision by deleting it and then
    // inserting it. For example, "pagu set 20100001 2024 1 --jumlah 1000 --volume 5" leaves
    // exactly one row (20100001, 2024, 1, 0).
    if (sub == QLatin1String("set") && p.words.size() == 5 && yearOk && sourceOk && revisionOk &&
        p.flag("jumlah") && p.flag("volume")) {
        bool volumeOk = false;
        const qint64 volume = p.option("volume").toLongLong(&volumeOk);
        // Money::parse yields no value for text it cannot read, and that is treated like a bad
        // volume.
        const std::optional<Money> amount = Money::parse(p.option("jumlah"));
        if (!volumeOk || !amount)
            return fail(QStringLiteral("--jumlah and --volume are numbers"));
        Statement del(m_store.db(), QStringLiteral("delete from pagu where npsn = ? and tahun = ? and "
                                                   "id_sumber_dana = ? and revisi_ke = ?"));
        del.bind(1, npsn).bind(2, year).bind(3, source).bind(4, revision).execute();
        Statement ins(m_store.db(), QStringLiteral("insert into pagu (npsn, tahun, id_sumber_dana, revisi_ke, volume, "
                                                   "jumlah) values (?, ?, ?, ?, ?, ?)"));
        ins.bind(1, npsn).bind(2, year).bind(3, source).bind(4, revision).bind(5, volume).bind(6, *amount).execute();
        return 0;
    }
    // Deletes one ceiling. When changes() reports that nothing matched it fails, so unsetting
    // twice fails the second time.
    if (sub == QLatin1String("unset") && p.words.size() == 5 && yearOk && sourceOk && revisionOk) {
        Statement del(m_store.db(), QStringLiteral("delete from pagu where npsn = ? and tahun = ? and "
                                                   "id_sumber_dana = ? and revisi_ke = ?"));
        del.bind(1, npsn).bind(2, year).bind(3, source).bind(4, revision).execute();
        if (m_store.db().changes() == 0)
            return fail(QStringLiteral("no ceiling of source %1 there").arg(source));
        return 0;
    }
    return fail(QStringLiteral("pagu list NPSN YEAR | pagu set NPSN YEAR SOURCE --jumlah A --volume V [--revisi N] "
                               "| pagu unset NPSN YEAR SOURCE [--revisi N]"));
}

// Requires exactly "students set NPSN YEAR N" with whole numbers and N at least 0. The year's row
// is then replaced by a delete followed by an insert.
int AdminCommand::students(const Parsed& p)
{
    bool yearOk = false, countOk = false;
    const QString npsn = p.words.value(2);
    const int year = p.words.value(3).toInt(&yearOk);
    const qint64 count = p.words.value(4).toLongLong(&countOk);
    if (p.words.value(1) != QLatin1String("set") || p.words.size() != 5 || !yearOk || !countOk || count < 0)
        return fail(QStringLiteral("students set NPSN YEAR N"));
    if (!m_store.schoolByNpsn(npsn))
        return fail(QStringLiteral("no school %1").arg(npsn));
    Statement del(m_store.db(), QStringLiteral("delete from sekolah_tahun where npsn = ? and tahun = ?"));
    del.bind(1, npsn).bind(2, year).execute();
    Statement ins(m_store.db(), QStringLiteral("insert into sekolah_tahun (npsn, tahun, jumlah_siswa) values (?, ?, ?)"));
    ins.bind(1, npsn).bind(2, year).bind(3, count).execute();
    return 0;
}

// The scope defaults to utils, and any value other than utils or sekolah is refused before the
// subcommand is looked at. An empty --npsn is passed to the store unchanged.
int AdminCommand::config(const Parsed& p)
{
    const QString scope = p.flag("scope") ? p.option("scope") : QStringLiteral("utils");
    if (scope != QLatin1String("utils") && scope != QLatin1String("sekolah"))
        return fail(QStringLiteral("--scope is utils or sekolah"));
    const QString npsn = p.option("npsn");
    if (!npsn.isEmpty() && !m_store.schoolByNpsn(npsn))
        return fail(QStringLiteral("no school %1").arg(npsn));
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        for (const auto& [name, value] : m_store.configValues(scope, npsn))
            m_out << name << "=" << value << "\n";
        return 0;
    }
    if (sub == QLatin1String("set") && p.words.size() == 4) {
        m_store.setConfig(scope, npsn, p.words[2], p.words[3]);
        return 0;
    }
    // The store reports whether a value was there to remove, and a missing one is a failure.
    if (sub == QLatin1String("unset") && p.words.size() == 3) {
        if (!m_store.unsetConfig(scope, npsn, p.words[2]))
            return fail(QStringLiteral("%1 is not set there").arg(p.words[2]));
        return 0;
    }
    return fail(QStringLiteral("config list | config set KEY VALUE | config unset KEY "
                               "[--npsn N] [--scope utils|sekolah]"));
}

// The on/off state lives in one meta entry under UtilsEndpoints' key. "on" stores 2 unless 3 is
// given, and "off" stores an empty string.
int AdminCommand::maintenance(const Parsed& p)
{
    const QString sub = p.words.value(1);
    const QString key = QLatin1String(UtilsEndpoints::MaintenanceKey);
    // Allows "maintenance on" with no answer word as well as with one.
    if (sub == QLatin1String("on") && p.words.size() <= 3) {
        const QString answer = p.words.value(2, QStringLiteral("2"));
        if (answer != QLatin1String("2") && answer != QLatin1String("3"))
            return fail(QStringLiteral("maintenance answers 2 or 3"));
        m_store.setMeta(key, answer);
        m_out << "maintenance on: /api/utils/infoconnection answers " << answer << "\n";
        return 0;
    }
    if (sub == QLatin1String("off") && p.words.size() == 2) {
        m_store.setMeta(key, QString());
        m_out << "maintenance off\n";
        return 0;
    }
    return fail(QStringLiteral("maintenance on [2|3] | maintenance off"));
}

// set stores version, url and notes together. show reads them back, and clear stores an empty
// Release.
int AdminCommand::release(const Parsed& p)
{
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("set") && p.words.size() == 3) {
        const QString version = p.words[2];
        if (!isVersion(version))
            return fail(QStringLiteral("a version is dotted numbers, e.g. 3.4.290, not \"%1\"").arg(version));
        const QString url = p.option("url");
        if (!url.isEmpty() && !url.startsWith(QLatin1String("https://")) && !url.startsWith(QLatin1String("http://")))
            return fail(QStringLiteral("--url is an http or https address"));
        m_store.setRelease({version, url, p.option("notes")});
        m_out << "/api/utils/tolip answers version " << version << "\n";
        return 0;
    }
    if (sub == QLatin1String("show") && p.words.size() == 2) {
        const DevStore::Release r = m_store.release();
        // An empty version is how a cleared or never-set release looks, because clear stores a
        // default Release.
        if (r.version.isEmpty()) {
            m_out << "no release set: /api/utils/tolip answers this server's version " << TOLIP_VERSION_TEXT << "\n";
            return 0;
        }
        m_out << "version\t" << r.version << "\n";
        if (!r.url.isEmpty())
            m_out << "url\t" << r.url << "\n";
        if (!r.notes.isEmpty())
            m_out << "notes\t" << r.notes << "\n";
        return 0;
    }
    if (sub == QLatin1String("clear") && p.words.size() == 2) {
        m_store.setRelease({});
        m_out << "release cleared\n";
        return 0;
    }
    return fail(QStringLiteral("release set VERSION [--url URL] [--notes TEXT] | release show | release clear"));
}

// Faults are keyed by request path. set builds one Fault from the options and validates it as a
// whole before handing it to FaultInjector.
int AdminCommand::fault(const Parsed& p)
{
    FaultInjector faults(m_store);
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        for (const Fault& f : faults.list()) {
            m_out << f.path << "\tdelay " << f.delayMs << " ms" << (f.dropConnection ? "\tdrop" : "");
            // Status and body are printed together only when a status is set, so a --body given
            // without --status is stored but never listed.
            if (f.status)
                m_out << "\tstatus " << *f.status << "\tbody " << f.body;
            if (f.remaining)
                m_out << "\ttimes " << *f.remaining;
            m_out << "\n";
        }
        return 0;
    }
    if (sub == QLatin1String("set") && p.words.size() == 3) {
        Fault f;
        f.path = p.words[2];
        if (!f.path.startsWith(QLatin1Char('/')))
            return fail(QStringLiteral("a path starts with \"/\", e.g. /api/sekolah"));
        // A missing --delay means 0. Non-numbers in --delay, --status or --times throw in
        // intOption.
        f.delayMs = p.flag("delay") ? intOption(p.option("delay"), "delay") : 0;
        f.dropConnection = p.flag("drop");
        if (p.flag("status"))
            f.status = intOption(p.option("status"), "status");
        f.body = p.option("body");
        if (p.flag("times"))
            f.remaining = intOption(p.option("times"), "times");
        // Enforces a delay of at least 0, a status in 100 to 599 and a repeat count of at least 1.
        // Without --times, remaining stays empty.
        if (f.delayMs < 0 || (f.status && (*f.status < 100 || *f.status > 599)) || (f.remaining && *f.remaining < 1))
            return fail(QStringLiteral("--delay >= 0, --status 100 to 599, --times >= 1"));
        // A fault must have an effect. For example, "fault set /api/sekolah --times 2" alone is
        // refused, while "--status 503 --times 2" is accepted.
        if (f.delayMs == 0 && !f.dropConnection && !f.status)
            return fail(QStringLiteral("give --delay, --drop or --status"));
        faults.set(f);
        return 0;
    }
    // A path clears that one fault, and no path clears them all.
    if (sub == QLatin1String("clear") && p.words.size() <= 3) {
        if (p.words.size() == 3)
            faults.clear(p.words[2]);
        else
            faults.clearAll();
        return 0;
    }
    return fail(QStringLiteral("fault list | fault set PATH [--delay MS] [--drop] [--status N [--body TEXT]] "
                               "[--times N] | fault clear [PATH]"));
}

// Sets last_update on one reference row and can also set or clear its expiry.
int AdminCommand::reference(const Parsed& p)
{
    if (p.words.value(1) != QLatin1String("touch") || p.words.size() != 4)
        return fail(QStringLiteral("reference touch TABLE KEY [--expire|--unexpire]"));
    // Table and key column come from this list; the request's words only pick an entry.
    static const QMap<QString, QString> keys{{QStringLiteral("ref_kode"), QStringLiteral("id_ref_kode")},
                                             {QStringLiteral("ref_rekening"), QStringLiteral("kode_rekening")},
                                             {QStringLiteral("ref_acuan_barang"), QStringLiteral("id_barang")}};
    // The table must both be one of the three known names and exist in this database.
    const QString table = p.words[2];
    if (!keys.contains(table) || !m_store.db().tableExists(table))
        return fail(QStringLiteral("no reference table %1 (ref_kode, ref_rekening, ref_acuan_barang)").arg(table));
    QString key = p.words[3];
    // Activity codes may be named by their GUID text, as the server sends them.
    if (table == QLatin1String("ref_kode") && !ServerIds::canonical(key).isEmpty()) {
        Statement all(m_store.db(), QStringLiteral("select id_ref_kode from ref_kode"));
        while (all.step()) {
            if (ServerIds::fromRowId(all.text(0)) == ServerIds::canonical(key))
                key = all.text(0);
        }
    }
    // By default expired_date is set to itself, so only last_update changes. --expire sets it to
    // the current time through the same ?2 parameter, and --unexpire sets it to null. When both
    // flags are given, --expire wins.
    QString expiry = QStringLiteral("expired_date");
    if (p.flag("expire"))
        expiry = QStringLiteral("?2");
    else if (p.flag("unexpire"))
        expiry = QStringLiteral("null");
    // Only the table, the column and the expiry expression are spliced into the SQL text, and all
    // three come from the fixed map or the three choices above. The key and the time are bound as
    // ?1 and ?2.
    Statement st(m_store.db(), QStringLiteral("update %1 set last_update = ?2, expired_date = %2 where %3 = ?1")
                                   .arg(table, expiry, keys.value(table)));
    st.bind(1, key).bind(2, Clock::nowText()).execute();
    // Zero changed rows means the key named no row, for example a GUID that matched nothing.
    if (m_store.db().changes() == 0)
        return fail(QStringLiteral("no row %1 in %2").arg(key, table));
    return 0;
}

// Report files are stored by name. list prints each name with its MD5.
int AdminCommand::report(const Parsed& p)
{
    ReportFiles files(m_store);
    const QString sub = p.words.value(1);
    if (sub == QLatin1String("list")) {
        for (const auto& [name, md5] : files.list())
            m_out << name << "\t" << md5 << "\n";
        return 0;
    }
    if (sub == QLatin1String("put") && p.words.size() == 3) {
        QFile file(p.words[2]);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(p.words[2]));
        // Stores the whole file under its base name only, so /tmp/out/rkas.xlsx is stored as
        // rkas.xlsx.
        files.put(QFileInfo(file).fileName(), file.readAll());
        return 0;
    }
    return fail(QStringLiteral("report list | report put FILE"));
}

// Prints the total event count first, then the newest events up to --limit (default 20). Events
// received at the same time are ordered by rowid, newest first.
int AdminCommand::events(const Parsed& p)
{
    const int limit = p.flag("limit") ? intOption(p.option("limit"), "limit") : 20;
    Statement count(m_store.db(), QStringLiteral("select count(*) from tracker_event"));
    count.step();
    m_out << count.integer(0) << " events\n";
    Statement st(m_store.db(), QStringLiteral("select received_at, event_name, data from tracker_event "
                                              "order by received_at desc, rowid desc limit ?"));
    st.bind(1, limit);
    while (st.step())
        m_out << st.text(0) << "\t" << st.text(1) << "\t" << st.text(2) << "\n";
    return 0;
}

// Counts the stored rows of every upload document per school and year. Tables that have a
// soft_delete column also report how many rows are marked deleted; the others print 0.
int AdminCommand::uploads(const Parsed& p)
{
    const QString npsn = p.option("npsn");
    for (const UploadDocument& d : UploadDocument::all()) {
        // Looks for a soft_delete column in the document's column list rather than in the
        // database.
        const bool softDelete = std::any_of(d.columns.begin(), d.columns.end(), [](const UploadDocument::Column& c) {
            return qstrcmp(c.name, "soft_delete") == 0;
        });
        // The table name comes from UploadDocument, not from the arguments. The condition ?1 = ''
        // lets an empty or absent --npsn list every school.
        Statement st(m_store.db(), QStringLiteral("select npsn, tahun, count(*), %1 from %2 "
                                                  "where ?1 = '' or npsn = ?1 group by npsn, tahun")
                                       .arg(softDelete ? QStringLiteral("sum(soft_delete = 1)") : QStringLiteral("0"),
                                            QLatin1String(d.table)));
        st.bind(1, npsn);
        while (st.step())
            m_out << d.endpoint << "\t" << st.text(0) << "\t" << st.integer(1) << "\t" << st.integer(2) << " rows\t"
                  << st.integer(3) << " deleted\n";
    }
    return 0;
}
