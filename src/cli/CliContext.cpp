/*
 * Implements the helpers and shared streams that every command receives. Words and "--name VALUE"
 * options are looked up in args when asked for, and missing or malformed input becomes a
 * UsageError. The year file must be opened on Con1 before budgetSource queries it.
 */
#include "cli/CliContext.h"

#include "core/AppPaths.h"
#include "db/Statement.h"

#include <QFileInfo>

CliContext::CliContext(QStringList a, int y) : args(std::move(a)), year(y) {}

QTextStream& CliContext::out()
{
    // This is a function-local static, so every caller shares one standard-output stream, created
    // on first use.
    static QTextStream s(stdout);
    return s;
}

QTextStream& CliContext::err()
{
    static QTextStream s(stderr);
    return s;
}

void printRefusal(const Refusal& r)
{
    QTextStream& e = CliContext::err();
    if (!r.caption.isEmpty())
        e << r.caption << '\n';
    if (!r.title.isEmpty())
        e << r.title << '\n';
    // Qt::endl also flushes the shared error stream after the refusal text.
    e << r.text << Qt::endl;
}

QString CliContext::arg(int index, const char* what) const
{
    if (index >= args.size())
        throw UsageError{QStringLiteral("missing %1 (tolip-cli --help lists the commands)").arg(QLatin1String(what))};
    return args[index];
}

QString CliContext::option(const char* name, const QString& fallback) const
{
    const QString key = QStringLiteral("--") + QLatin1String(name);
    // Only the first occurrence counts, and the next word is taken as the value whatever it looks
    // like. With args {"docs","kas_umum","--page","3"}, option("page") finds index 2 and returns
    // "3".
    const int i = args.indexOf(key);
    if (i < 0)
        return fallback;
    if (i + 1 >= args.size())
        throw UsageError{QStringLiteral("%1 needs a value").arg(key)};
    return args[i + 1];
}

QString CliContext::requiredOption(const char* name) const
{
    const QString v = option(name);
    // A null result means the option was absent, because option's fallback defaults to a null
    // QString.
    if (v.isNull())
        throw UsageError{QStringLiteral("missing --%1").arg(QLatin1String(name))};
    return v;
}

int CliContext::intOption(const char* name, int fallback) const
{
    const QString v = option(name);
    if (v.isNull())
        return fallback;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw UsageError{QStringLiteral("--%1 must be a whole number, not \"%2\"").arg(QLatin1String(name), v)};
    return n;
}

int CliContext::requiredIntOption(const char* name) const
{
    // This call is made only for its throw: it rejects an absent option before intOption runs, so
    // intOption's fallback of 0 is never used.
    requiredOption(name);
    return intOption(name, 0);
}

bool CliContext::flag(const char* name) const
{
    return args.contains(QStringLiteral("--") + QLatin1String(name));
}

void CliContext::openYear()
{
    openYearFile(dm, year);
}

int CliContext::budgetSource(const QString& id, const QString& given)
{
    Statement st(dm.Con1, QStringLiteral("select id_ref_sumber_dana from anggaran where id_anggaran=?1"));
    st.bind(1, id);
    // No row means the id is not a budget of the open year file. The message prefers the text the
    // user typed over the converted id.
    if (!st.step())
        throw UsageError{QStringLiteral("anggaran %1 tidak ada").arg(given.isNull() ? id : given)};
    return st.integer(0);
}

void openYearFile(TDM& dm, int year)
{
    const QString path = AppPaths::yearFilePath(year);
    if (!QFileInfo::exists(path))
        throw UsageError{
            QStringLiteral("file %1 tidak ada; jalankan dulu: tolip-cli year init %2").arg(path).arg(year)};
    dm.openCon1(path);
}
