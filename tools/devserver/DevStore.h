#pragma once

#include "SchoolRecord.h"
#include "db/Database.h"

#include <QList>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The server's state: one plain SQLite file in the data folder. The server and the admin commands open it
// at the same time (SQLite's locking and busy timeout keep them apart); within the server one connection
// serves every request thread, so callers hold mutex() while they use db().
class DevStore
{
public:
    explicit DevStore(const QString& folder);

    static QString fileName() { return QStringLiteral("devserver.db"); }

    Database& db() { return m_db; }
    std::mutex& mutex() { return m_mutex; }
    const QString& folder() const { return m_folder; }

    QString meta(const QString& name) const;
    void setMeta(const QString& name, const QString& value);

    // The program release that "/api/utils/tolip" announces; an empty version when none was set.
    struct Release
    {
        QString version;
        QString url;
        QString notes;
    };
    Release release() const;
    // An empty version clears the release.
    void setRelease(const Release& release);

    // Configuration values: scope "utils" ("/api/utils/config") or "sekolah" ("/api/sekolah/config"). Values
    // kept with an empty NPSN hold for every school; a school's own value replaces them.
    std::vector<std::pair<QString, QString>> configValues(const QString& scope, const QString& npsn) const;
    QString configValue(const QString& scope, const QString& npsn, const QString& name) const;
    void setConfig(const QString& scope, const QString& npsn, const QString& name, const QString& value);
    bool unsetConfig(const QString& scope, const QString& npsn, const QString& name);

    std::optional<SchoolRecord> schoolByNpsn(const QString& npsn) const;
    QList<SchoolRecord> schools() const;
    QList<int> schoolYears(const QString& npsn) const;

private:
    void createSchema();

    QString m_folder;
    mutable Database m_db;
    std::mutex m_mutex;
};
