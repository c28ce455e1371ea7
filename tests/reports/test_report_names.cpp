// A report's name picks files of the data folder's report/ and query/ only: a name that reaches outside them is
// refused before any file is read.
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "reports/ReportRunner.h"

namespace {

// A minimal template: enough for the runner to load it when it is reached.
const QByteArray OutsideTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<report name="luar" pageWidth="210" pageHeight="297" margins="10,10,10,10">
</report>
)";

class ReportNamesTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        db.open(makeSchoolYearFile(scratch(QStringLiteral("y")), 2023), dbKey(), true);
        folder = scratch(QStringLiteral("data/tolip"));
        // Files a name with ".." or a folder would reach: next to the data folder and in its parent.
        writeTextFile(folder + "rahasia.fr3", OutsideTemplate);
        writeTextFile(folder + "query/../rahasia-q1.sql", "select 1");
        writeTextFile(folder + "report/sub/dalam.fr3", OutsideTemplate);
        writeTextFile(folder + "report/baik-2023.fr3", OutsideTemplate);
    }

    Database db;
    QString folder;
};

TEST_F(ReportNamesTest, NameWithAFolderOrParentIsRefused)
{
    const char* const refused[] = {"../rahasia",   "..",   "sub/dalam", "sub\\dalam",   "/etc/passwd",
                                   ".tersembunyi", "a..b", "",          "nama laporan", "C:rahasia"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReportRunner::nameRefusal(name).startsWith(
            QStringLiteral("Nama laporan \"%1\" tidak dapat dipakai").arg(QString::fromUtf8(name))));
        ReportRequest request;
        request.baseName = QString::fromUtf8(name);
        const ReportRunResult r = ReportRunner(db, folder).run(request);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message, ReportRunner::nameRefusal(name));
        EXPECT_EQ(r.caption, ReportRunner::ErrorCaption);
    }
    for (const char* name : {"baik-2023", "rka-unit-22-2023", "bku_bank.2023"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReportRunner::nameRefusal(name).isEmpty());
    }
}

} // namespace
