/*
 * Each call throws a TolipError, whatever the options and folder, and writes no file.
 */
#include "SyntheticSchool.h"

#include "core/TolipError.h"

SyntheticSchoolResult GenerateSyntheticSchool(const SyntheticSchoolOptions&, const QString&)
{
    throw TolipError(QStringLiteral("not written yet"));
}
