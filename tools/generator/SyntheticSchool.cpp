#include "SyntheticSchool.h"

#include "SyntheticBuilder.h"
#include "SyntheticWriter.h"

#include "core/AppPaths.h"
#include "core/FileUtils.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/TDM.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

SyntheticSchoolResult generateSyntheticSchool(const SyntheticSchoolOptions& options, const QString& dataFolder)
{
    if (!AppPaths::isSupportedYear(options.year))
        throw TolipError(QStringLiteral("year %1 is not a supported budget year").arg(options.year));
    const QString templatePath = AppPaths::installFolder() + QStringLiteral("app.db");
    if (!QFileInfo::exists(templatePath))
        throw TolipError(QStringLiteral("no template at %1").arg(templatePath));
    FileUtils::forceDirectories(dataFolder);
    const QString target = QDir(dataFolder).filePath(AppPaths::yearFileName(options.year));
    // Built under another name, so that a failure never leaves a half-written year file behind.
    const QString temp = target + QStringLiteral(".generating");
    if (!FileUtils::copyFileReplace(templatePath, temp, FileUtils::Access::OwnerOnly))
        throw TolipError(QStringLiteral("cannot copy the template to %1").arg(temp));

    SyntheticSchoolResult result;
    try {
        Database db;
        db.open(temp, TDM::dbKey(), true);
        // A half-written temporary file is thrown away anyway: no journal file or syncing is needed for it.
        db.exec(QStringLiteral("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF"));
        const BulkCache bulk(db);
        SyntheticBuilder builder(db, options);
        const synth::School school = builder.build();
        Transaction tx(db);
        writeSyntheticSchool(db, school);
        tx.commit();
        db.close();

        for (const synth::Budget& b : school.budgets) {
            result.budgetIds << b.id;
            result.budgets << SyntheticBudget{b.id, b.source, b.isRevisi, b.hasLedger, b.months, b.lastOpen};
        }
        result.ledgerRows = static_cast<int>(school.rows.size());
        result.email = school.email;
        result.password = school.password;
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // Renamed over the old file, never removing it first: a year file is there at every moment.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(temp);
        throw TolipError(QStringLiteral("cannot write %1: %2").arg(target, QString::fromStdString(error.message())));
    }
    result.path = target;
    return result;
}
