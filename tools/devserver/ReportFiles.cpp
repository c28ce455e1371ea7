/*
 * Stores report files in the report_file table, keyed by file name, alongside the MD5 of their
 * content and a time stamp. Names are checked on writing.
 */
#include "ReportFiles.h"

#include "DevStore.h"
#include "core/Clock.h"
#include "core/TolipError.h"
#include "db/Statement.h"

#include <QCryptographicHash>
#include <QRegularExpression>

bool ReportFiles::isValidName(const QString& name)
{
    // The first character is a letter, digit, "_" or "-", and the name is 1 to 127 characters
    // long. So ".hidden" and " a" are refused, and "a..b" fails the separate ".." check.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9 ._-]{0,126}$"));
    return form.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

void ReportFiles::put(const QString& name, const QByteArray& content)
{
    if (!isValidName(name))
        throw TolipError(QStringLiteral("not a report file name: %1").arg(name));
    // toHex gives lower-case digits, the form the client compares digests in.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    Statement st(m_store.db(),
                 QStringLiteral("insert or replace into report_file (filename, content, md5, last_update) "
                                "values (?, ?, ?, ?)"));
    st.bind(1, name).bindVariant(2, QVariant(content)).bind(3, md5).bind(4, Clock::nowText()).execute();
}

std::optional<QByteArray> ReportFiles::content(const QString& name) const
{
    Statement st(m_store.db(), QStringLiteral("select content from report_file where filename = ?"));
    st.bind(1, name);
    // An unknown name gives nullopt, which callers turn into their own not-found answer.
    if (!st.step())
        return std::nullopt;
    return st.value(0).toByteArray();
}

QList<std::pair<QString, QString>> ReportFiles::list() const
{
    Statement st(m_store.db(), QStringLiteral("select filename, md5 from report_file order by filename"));
    QList<std::pair<QString, QString>> files;
    while (st.step())
        files.append({st.text(0), st.text(1)});
    return files;
}
