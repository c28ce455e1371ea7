/*
 * Gives each test its own TOLIP_HOME and the build's install folder through environment variables,
 * resets the clock before and after each test, and supplies file helpers and a runner for
 * tolip-cli.
 */
#include "TestSupport.h"

#include "core/Clock.h"
#include "core/DeploymentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

void TolipTest::SetUp()
{
    // Failing here stops the test before any code can read a TOLIP_HOME that does not exist.
    ASSERT_TRUE(m_home.isValid());
    qputenv("TOLIP_HOME", m_home.path().toUtf8());
    qputenv("TOLIP_INSTALL_DIR", QByteArray(TOLIP_TEST_INSTALL_DIR));
    Clock::reset();
}

void TolipTest::TearDown()
{
    Clock::reset();
    // TOLIP_INSTALL_DIR stays set, because SetUp sets it again for every test.
    qunsetenv("TOLIP_HOME");
}

QString TolipTest::scratch(const QString& name) const
{
    // e.g. scratch("a") gives "<home>/scratch/a/", already created and ending in a slash.
    const QString path = m_home.path() + QStringLiteral("/scratch/") + name + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

QString TolipTest::dbKey()
{
    return DeploymentSettings::load(installDir() + DeploymentSettings::fileName()).dbKey;
}

void writeTextFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A file that cannot be opened is skipped silently.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Only the permission bits are kept, e.g. a regular file's 0100644 gives 0644.
    return st.st_mode & 0777;
}

QByteArray TolipTest::runCli(const QStringList& args, int* status, QByteArray* errors, int year) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOLIP_INSTALL_DIR", installDir());
    p.setProcessEnvironment(env);
    // The data folder and year go before the caller's args, and the child gets the install folder
    // explicitly.
    p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", QString::number(year)} + args);
    p.waitForFinished(60000);
    *status = p.exitCode();
    if (errors)
        *errors = p.readAllStandardError();
    return p.readAllStandardOutput();
}
