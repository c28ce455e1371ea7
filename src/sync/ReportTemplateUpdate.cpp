/*
 * Brings the data folder's report templates and query files in line with the server. run() fetches
 * the server's list of names and digests, and namesToFetch picks each name with no local copy or a
 * different MD5. Each picked file is downloaded, checked against its listed digest and saved into
 * download/. Only after every download has succeeded does copyDownloads copy all *.fr3 files into
 * report/ and all *.sql files into query/. The cancel flag is tested after the list request and
 * after each saved file, and a cancelled run copies nothing.
 */
#include "sync/ReportTemplateUpdate.h"

#include "core/FileUtils.h"
#include "core/TolipError.h"
#include "server/ApiAnswer.h"
#include "server/HttpClient.h"
#include "core/ProgressObserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUrl>

// The folder is kept with forward slashes and a trailing "/" so that paths can be built by plain
// concatenation, e.g. "C:\data" becomes "C:/data/".
ReportTemplateUpdate::ReportTemplateUpdate(HttpClient& client, QString apiUrl, QString dataFolder)
    : m_client(client), m_apiUrl(std::move(apiUrl)), m_dataFolder(QDir::fromNativeSeparators(dataFolder))
{
    if (!m_dataFolder.endsWith(QLatin1Char('/')))
        m_dataFolder += QLatin1Char('/');
}

void ReportTemplateUpdate::step(const QString& text)
{
    if (m_observer)
        m_observer->step(text);
}

void ReportTemplateUpdate::progress(int position, int maximum)
{
    if (m_observer)
        m_observer->progress(position, maximum);
}

void ReportTemplateUpdate::status(const QString& text)
{
    if (m_observer)
        m_observer->status(text);
}

bool ReportTemplateUpdate::isPlainFileName(const QString& name)
{
    // Refuses the empty name, any slash, backslash or drive colon, and "." or "..", so a joined
    // path cannot leave the folder it is built on.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && name != QLatin1String(".") && name != QLatin1String("..");
}

QString ReportTemplateUpdate::fileMd5(const QString& path)
{
    // A file that cannot be opened raises TolipError instead of counting as different, which stops
    // namesToFetch and the whole run.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TolipError(QStringLiteral("cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&f);
    return QString::fromLatin1(md5.result().toHex());
}

QStringList ReportTemplateUpdate::namesToFetch(const QList<QPair<QString, QString>>& serverList) const
{
    QStringList names;
    // A name listed twice is tested twice and may be returned twice.
    for (const auto& [name, digest] : serverList) {
        // A name with a folder part could write outside the data folder.
        if (!isPlainFileName(name))
            continue;
        QString local;
        if (QFileInfo::exists(m_dataFolder + QStringLiteral("query/") + name))
            local = m_dataFolder + QStringLiteral("query/") + name; // the query folder wins
        else if (QFileInfo::exists(m_dataFolder + QStringLiteral("report/") + name))
            local = m_dataFolder + QStringLiteral("report/") + name;
        // Hexadecimal digits compare without regard to case: an upper-case digest is the same file.
        if (local.isEmpty() || fileMd5(local).compare(digest.trimmed(), Qt::CaseInsensitive) != 0)
            names << name;
    }
    return names;
}

void ReportTemplateUpdate::copyDownloads(const QString& mask, const QString& targetFolder)
{
    // Every matching file in download/ is copied, including any left there by an earlier run, and
    // the target is overwritten. The first failed copy stops with TolipError and leaves the later
    // files uncopied.
    const QString source = m_dataFolder + QStringLiteral("download/");
    if (!FileUtils::forceDirectories(targetFolder))
        throw TolipError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(targetFolder)));
    const auto files = QDir(source).entryInfoList({mask}, QDir::Files);
    for (const QFileInfo& fi : files) {
        const QString target = targetFolder + fi.fileName();
        if (!FileUtils::copyFileReplace(fi.absoluteFilePath(), target))
            throw TolipError(
                QStringLiteral("cannot copy %1 to %2")
                    .arg(QDir::toNativeSeparators(fi.absoluteFilePath()), QDir::toNativeSeparators(target)));
    }
}

ReportTemplateUpdate::Result ReportTemplateUpdate::run()
{
    Result result;
    const QString download = m_dataFolder + QStringLiteral("download/");
    if (!FileUtils::forceDirectories(download))
        throw TolipError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(download)));

    step(QStringLiteral("Cek Report ...."));
    progress(0, 1);
    status(QStringLiteral("Compare Report Online"));
    const QByteArray listBody = m_client.getBytes(m_apiUrl + QStringLiteral("/api/report/list"));
    // A cancel here returns before anything is compared or saved.
    if (cancelled()) {
        result.cancelled = true;
        return result;
    }
    QList<QPair<QString, QString>> serverList;
    QHash<QString, QString> listedDigest;
    for (const auto& nv : ApiAnswer::nameValueList(listBody, QStringLiteral("/api/report/list"))) {
        serverList.append({nv.name, nv.value});
        // Only a name's first digest is kept, so a download is checked against the first entry
        // under that name.
        if (!listedDigest.contains(nv.name))
            listedDigest.insert(nv.name, nv.value.trimmed());
    }
    const QStringList names = namesToFetch(serverList);
    // Nothing differs: no download and no copy.
    if (names.isEmpty())
        return result;

    step(QStringLiteral("Downloding file report"));
    progress(0, static_cast<int>(names.size()));
    int done = 0;
    for (const QString& name : names) {
        status(QStringLiteral("Downloding file report ") + name);
        // The name is percent-encoded so that characters such as '&' or blanks stay inside the
        // query value.
        const HttpResponse answer = m_client.get(m_apiUrl + QStringLiteral("/api/report/download?filename=") +
                                                 QString::fromLatin1(QUrl::toPercentEncoding(name)));
        // An error page must not replace a template.
        if (answer.status >= 400)
            throw TolipError(
                QStringLiteral("download of %1: %2 %3").arg(name, QString::number(answer.status), answer.statusText));
        const QByteArray& bytes = answer.body;
        // Bytes other than the listed ones (a proxy's page, a cut transfer) must not replace a
        // template, neither now nor from download/ at the next start.
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        if (digest.compare(listedDigest.value(name), Qt::CaseInsensitive) != 0)
            throw TolipError(QStringLiteral("download of %1: MD5 %2 differs from the listed %3")
                                 .arg(name, digest, listedDigest.value(name)));
        // QSaveFile replaces download/name only on commit, so a failed write keeps the file that
        // was there before.
        QSaveFile file(download + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw TolipError(QStringLiteral("cannot save %1: %2")
                                 .arg(QDir::toNativeSeparators(download + name), file.errorString()));
        result.downloaded << name;
        progress(++done, static_cast<int>(names.size()));
        // A cancel after a saved file returns the names saved so far and skips the copying. Those
        // files stay in download/ and are copied by the next run that completes.
        if (cancelled()) {
            result.cancelled = true;
            return result;
        }
    }
    // Reached only when every listed download passed its status and digest checks.
    copyDownloads(QStringLiteral("*.fr3"), m_dataFolder + QStringLiteral("report/"));
    copyDownloads(QStringLiteral("*.sql"), m_dataFolder + QStringLiteral("query/"));
    return result;
}
