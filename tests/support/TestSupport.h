#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/types.h>

// Readable QString values in assertion failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Each test gets its own user folder (TOLIP_HOME) in a temporary directory and uses the build's
// installation folder (app.db, deployment.ini) unless it points TOLIP_INSTALL_DIR elsewhere.
class TolipTest : public ::testing::Test
{
public:
    static QString installDir() { return QStringLiteral(TOLIP_TEST_INSTALL_DIR "/"); }
    static QString dbKey();

protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_home.path() + QLatin1Char('/'); }
    // A scratch folder inside the test's temporary directory.
    QString scratch(const QString& name) const;
    // Runs the build's tolip-cli on the test's user folder for the budget year; its standard output, the exit
    // status in status and, when asked, its standard error.
    QByteArray runCli(const QStringList& args, int* status, QByteArray* errors = nullptr, int year = 2023) const;

private:
    QTemporaryDir m_home;
};

// Writes a text file, creating its folder.
void writeTextFile(const QString& path, const QByteArray& content);
QByteArray readFileBytes(const QString& path);
// A file's permission bits (rwx of owner, group and others); 0 when there is no such file.
mode_t modeOf(const QString& path);
