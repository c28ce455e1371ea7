// Builds the template database "app.db": runs the schema and reference scripts into a new file
// encrypted with the installation's database key.
#include "core/DeploymentSettings.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString settingsPath;
    QString outPath;
    QStringList scripts;
    // Arguments are taken in order: a flag followed by a value consumes both, and anything else,
    // including a flag given as the last argument, is treated as a script path.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--settings") && i + 1 < args.size())
            settingsPath = args[++i];
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outPath = args[++i];
        else
            scripts << args[i];
    }
    if (settingsPath.isEmpty() || outPath.isEmpty() || scripts.isEmpty()) {
        std::fprintf(stderr, "usage: tolip-mktemplate --settings deployment.ini --out app.db script.sql...\n");
        return 2;
    }
    // The database is built under a side name so that an existing output file is replaced only
    // after every step succeeds.
    const QString temp = outPath + QStringLiteral(".building");
    try {
        const DeploymentSettings settings = DeploymentSettings::load(settingsPath);
        // Clears any leftover from an earlier failed run so that the open starts from a new file.
        QFile::remove(temp);
        Database db;
        db.open(temp, settings.dbKey);
        // All scripts run in one transaction, so a failure in any of them never reaches the
        // commit.
        db.begin();
        for (const QString& script : scripts) {
            QFile f(script);
            if (!f.open(QIODevice::ReadOnly))
                throw TolipError(QStringLiteral("cannot read %1").arg(script));
            try {
                db.exec(QString::fromUtf8(f.readAll()));
            } catch (const std::exception& e) {
                throw TolipError::withContext(QStringLiteral("in %1").arg(QFileInfo(script).fileName()), e);
            }
        }
        db.commit();
        // Runs only after the commit, outside the transaction.
        db.exec(QStringLiteral("VACUUM"));
        db.close();
        // QFile::rename does not overwrite an existing file, so the old output is removed first.
        QFile::remove(outPath);
        if (!QFile::rename(temp, outPath))
            throw TolipError(QStringLiteral("cannot write %1").arg(outPath));
    } catch (const std::exception& e) {
        // Any failure discards the partial build and exits with 1, distinct from the usage exit
        // code 2.
        QFile::remove(temp);
        std::fprintf(stderr, "tolip-mktemplate: %s\n", e.what());
        return 1;
    }
    return 0;
}
