/*
 * Runs tolip-devserver as a child process for tests and drives it through its admin subcommands.
 * start launches it on a fresh temporary data folder with port 0 and reads the chosen port from
 * its first line of output. The admin calls each start a short-lived second process of the same
 * program on the same folder, which is how faults, drops and delays are set. requestCount reads
 * requests.log from that folder, and devServer keeps one seeded server for the whole test program,
 * started on first use.
 */
#include "DevServerProcess.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcessEnvironment>
#include <chrono>
#include <thread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

QString program()
{
    return TolipTest::installDir() + QStringLiteral("tolip-devserver");
}

QProcessEnvironment serverEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLIP_INSTALL_DIR"), TolipTest::installDir());
    return env;
}

} // namespace

QString DevServerProcess::start(bool seed)
{
    // Stopping first means a second start leaves no earlier process running. Replacing m_dir gives
    // each start a new, empty data folder.
    stop();
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->path();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(serverEnvironment());
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
    // A test program that dies without cleaning up must not leave the server running.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Port 0 lets the server pick a free port, which it then prints.
    QStringList args{QStringLiteral("--data"), m_folder, QStringLiteral("--port"), QStringLiteral("0")};
    if (seed)
        args << QStringLiteral("--seed") << QStringLiteral("demo");
    m_process->start(program(), args);
    if (!m_process->waitForStarted(5000))
        return QStringLiteral("cannot start %1: %2").arg(program(), m_process->errorString());
    // Waits until a whole line has arrived, allowing 15 s for each piece of output; the server's
    // error output goes into the failure text.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(15000))
            return QStringLiteral("tolip-devserver printed no port: %1")
                .arg(QString::fromUtf8(m_process->readAllStandardError()));
    }
    bool ok = false;
    m_port = QString::fromUtf8(m_process->readLine()).trimmed().toInt(&ok);
    // An empty string means success; any other text gives the reason.
    return ok && m_port > 0 ? QString() : QStringLiteral("tolip-devserver printed no port");
}

void DevServerProcess::stop()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Asks the process to end, and kills it if it has not finished within 5 s.
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

int DevServerProcess::admin(const QStringList& args, QString* out) const
{
    return adminWithInput(args, QByteArray(), out);
}

int DevServerProcess::adminWithInput(const QStringList& args, const QByteArray& input, QString* out) const
{
    QProcess p;
    p.setProcessEnvironment(serverEnvironment());
    p.start(program(), QStringList{QStringLiteral("--data"), m_folder, QStringLiteral("admin")} + args);
    p.waitForStarted(5000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(15000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    // An abnormal exit gives -1, so it cannot be mistaken for the admin command's own exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void DevServerProcess::setFault(const QString& path, int status, const QString& body, int times) const
{
    QStringList args{QStringLiteral("fault"), QStringLiteral("set"),    path, QStringLiteral("--status"),
                     QString::number(status), QStringLiteral("--body"), body};
    // A times value of 0 or less leaves out --times.
    if (times > 0)
        args << QStringLiteral("--times") << QString::number(times);
    admin(args);
}

void DevServerProcess::setDrop(const QString& path, int times) const
{
    QStringList args{QStringLiteral("fault"), QStringLiteral("set"), path, QStringLiteral("--drop")};
    if (times > 0)
        args << QStringLiteral("--times") << QString::number(times);
    admin(args);
}

void DevServerProcess::setDelay(const QString& path, int ms) const
{
    admin({QStringLiteral("fault"), QStringLiteral("set"), path, QStringLiteral("--delay"), QString::number(ms)});
}

int DevServerProcess::requestCount(const QString& method, const QString& path, int atLeast) const
{
    // Spaces on both sides make the method and path match whole words, so a path "/a" does not
    // count lines for "/ab".
    const QString needle = QLatin1Char(' ') + method + QLatin1Char(' ') + path + QLatin1Char(' ');
    const auto count = [&] {
        QFile log(m_folder + QStringLiteral("/requests.log"));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        while (!log.atEnd())
            if (QString::fromUtf8(log.readLine()).contains(needle))
                ++n;
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Polls every 10 ms, for up to 2 s, until at least atLeast matching lines are logged. It then
    // waits 30 ms and counts again, so requests logged slightly later are included in the result.
    while (count() < atLeast && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return count();
}

DevServerProcess& devServer()
{
    static DevServerProcess server;
    // The static initializer runs once, but a start failure is reported to every test that calls
    // devServer.
    static const QString failure = server.start(true);
    if (!failure.isEmpty())
        ADD_FAILURE() << failure.toStdString();
    return server;
}
