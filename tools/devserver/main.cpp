// tolip-devserver: the local central server and event tracker of development and tests.
#include "AdminCommand.h"
#include "DemoSeeder.h"
#include "DevServer.h"
#include "DevStore.h"
#include "ServerAccounts.h"
#include "core/AppPaths.h"
#include "core/DeploymentSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

QString usage()
{
    // The default port is filled into the text, and the admin command's own usage is appended
    // after it.
    return QStringLiteral("tolip-devserver --data DIR [--port N] [--seed demo] [--install DIR] [--settings FILE]\n"
                          "                [--max-body BYTES]\n"
                          "  Serves the central server's API and the event tracker on 127.0.0.1 (port %1 by default;\n"
                          "  --port 0 takes a free port). The first line of output is the port.\n"
                          "  --install names the installation folder (app.db, deployment.ini, devserver/demo.json);\n"
                          "  --settings another deployment settings file for the accounts.\n\n")
               .arg(DevServer::DefaultPort) +
           AdminCommand::usage();
}

// Writes the message to stderr behind the program name and returns exit code 2, which every error
// path of main and serve passes on.
int failure(const QString& message)
{
    QTextStream(stderr) << "tolip-devserver: " << message << "\n";
    return 2;
}

int serve(const QMap<QString, QString>& options, const QString& dataFolder)
{
    // Without --install the folder comes from AppPaths; without --settings the deployment file
    // inside that folder is read.
    const QString install = options.contains(QStringLiteral("install")) ? options.value(QStringLiteral("install"))
                                                                        : AppPaths::installFolder();
    const QString settingsPath =
        options.value(QStringLiteral("settings"), QDir(install).filePath(DeploymentSettings::fileName()));
    const DeploymentSettings settings = DeploymentSettings::load(settingsPath);
    // Seeding uses its own store, which goes out of scope at the end of this block, before the
    // server is built on the same data folder. A store that already holds schools is reported but
    // does not stop the server.
    if (options.contains(QStringLiteral("seed"))) {
        if (options.value(QStringLiteral("seed")) != QLatin1String("demo"))
            return failure(QStringLiteral("the only seed is \"demo\""));
        DevStore store(dataFolder);
        if (!DemoSeeder(store, install, settings.dbKey).seed())
            QTextStream(stderr) << "tolip-devserver: the store already holds schools; not seeded again\n";
    }
    DevServer::Options o;
    o.dataFolder = dataFolder;
    o.accounts = ServerAccounts::fromSettings(settings);
    bool ok = true;
    // A missing --port uses the default; 0 passes the range check and, as the usage text says,
    // asks for a free port.
    o.port = options.value(QStringLiteral("port"), QString::number(DevServer::DefaultPort)).toInt(&ok);
    if (!ok || o.port < 0 || o.port > 65535)
        return failure(QStringLiteral("--port takes a port number"));
    if (options.contains(QStringLiteral("max-body"))) {
        o.maxBody = options.value(QStringLiteral("max-body")).toULongLong(&ok);
        // Zero and non-numeric values are refused; without --max-body the default of Options
        // stays.
        if (!ok || o.maxBody == 0)
            return failure(QStringLiteral("--max-body takes a number of bytes"));
    }

    // SIGINT and SIGTERM are taken by one thread, which stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set in the main thread before the server and the watcher exist, so every thread
    // started afterwards inherits it and only sigwait receives the two signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    DevServer server(o);
    // The port printed is the one bind returns, which is the free port chosen when 0 was asked
    // for.
    const int port = server.bind();
    std::printf("%d\n", port);
    std::printf("tolip-devserver listening on http://127.0.0.1:%d (data: %s)\n", port,
                QDir(dataFolder).absolutePath().toLocal8Bit().constData());
    // Flushed at once because stdout is fully buffered when it is a pipe, and a process reading it
    // must get the port line without waiting for more output.
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    // The watcher sleeps in sigwait until SIGINT or SIGTERM arrives, then stops the server unless
    // run has already returned.
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (!finished)
            server.stop();
    });
    server.run();
    finished = true;
    // When run returns on its own, this SIGTERM wakes the watcher's sigwait so that join can
    // finish; finished is already true, so the server is not stopped a second time.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Everything after the program name. --help anywhere, even after admin, prints usage and exits
    // with 0.
    QStringList args = app.arguments().mid(1);
    QString dataFolder;
    QMap<QString, QString> options;
    QStringList adminArgs;
    bool admin = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            QTextStream(stdout) << usage();
            return 0;
        }
        // --data is taken in any position, also among the admin arguments.
        if (a == QLatin1String("--data") && i + 1 < args.size()) {
            dataFolder = args[++i];
        } else if (admin) {
            adminArgs << a;
        } else if (a == QLatin1String("admin")) {
            admin = true;
        } else if (a.startsWith(QLatin1String("--")) && i + 1 < args.size()) {
            const QString name = a.mid(2);
            if (!QStringList{"port", "seed", "install", "settings", "max-body"}.contains(name))
                return failure(QStringLiteral("unknown option %1\n\n").arg(a) + usage());
            options.insert(name, args[++i]);
        } else {
            return failure(QStringLiteral("unexpected \"%1\"\n\n").arg(a) + usage());
        }
    }
    // The data folder is needed both for serving and for the admin command.
    if (dataFolder.isEmpty())
        return failure(QStringLiteral("--data DIR is required\n\n") + usage());
    try {
        if (admin) {
            DevStore store(dataFolder);
            QTextStream out(stdout), err(stderr), in(stdin);
            return AdminCommand(store, out, err, in).run(adminArgs);
        }
        return serve(options, dataFolder);
    } catch (const std::exception& e) {
        return failure(QString::fromUtf8(e.what()));
    }
}
