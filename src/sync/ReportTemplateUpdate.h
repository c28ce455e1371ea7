#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

class HttpClient;
class ProgressObserver;

// Brings the data folder's report templates (report/*.fr3) and query files (query/*.sql) in line with
// the server's: lists the server's files with their MD5 digests, downloads those missing or different
// into download/, and copies the downloads into place. Runs on the caller's client, which already
// carries the token. A failing request or file operation, or a download whose MD5 is not the listed
// one, raises TolipError; what was saved stays, and the failed file is saved nowhere.
class ReportTemplateUpdate
{
public:
    struct Result
    {
        QStringList downloaded; // names saved into download/, in list order
        bool cancelled = false;
    };

    ReportTemplateUpdate(HttpClient& client, QString apiUrl, QString dataFolder);

    void setObserver(ProgressObserver* observer) { m_observer = observer; }
    // Tested after the list request and after every file.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    Result run();

    // The names of the server list that need a download, in list order.
    QStringList namesToFetch(const QList<QPair<QString, QString>>& serverList) const;
    // A name the server may hand out: a plain file name, no folder part.
    static bool isPlainFileName(const QString& name);
    // MD5 of the file's bytes as 32 lower-case hexadecimal digits.
    static QString fileMd5(const QString& path);

private:
    bool cancelled() const { return m_cancel && m_cancel->load(); }
    void step(const QString& text);
    void progress(int position, int maximum);
    void status(const QString& text);
    void copyDownloads(const QString& mask, const QString& targetFolder);

    HttpClient& m_client;
    QString m_apiUrl;
    QString m_dataFolder; // with a trailing "/"
    ProgressObserver* m_observer = nullptr;
    const std::atomic_bool* m_cancel = nullptr;
};
