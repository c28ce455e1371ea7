// The desktop program: one running instance per executable path, the splash while the year file is
// opened, then the main window with its login panel.
#include "core/AppPaths.h"
#include "db/TDM.h"
#include "gui/app/QtPrompter.h"
#include "gui/app/SingleInstance.h"
#include "gui/app/TFormSplash.h"
#include "gui/app/LoginPanel.h"
#include "gui/app/SafeApplication.h"
#include "gui/app/TMainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Start-up measurement for the benchmark: TOLIP_STARTUP_REPORT=1 prints the milliseconds from process
// start to the login panel on standard error and ends the program there.
bool startupReportWanted()
{
    return qEnvironmentVariable("TOLIP_STARTUP_REPORT") == QLatin1String("1");
}

void bringForward(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    SafeApplication app(argc, argv);
    // No display name: on Linux it would be appended to the window's caption, which the program sets itself.
    QApplication::setApplicationName(QStringLiteral("TOLIP"));
    QApplication::setApplicationVersion(TMainForm::AppVersion());

    SingleInstance instance(SingleInstance::keyFor(QCoreApplication::applicationFilePath()));
    if (!instance.tryRegister())
        return 0; // the running program was asked to come forward

    const bool report = startupReportWanted();
    QPointer<TFormSplash> splash;
    if (!report) {
        splash = new TFormSplash();
        splash->show();
        splash->startFade();
        QCoreApplication::processEvents();
    }

    const qint64 appReady = sinceStart.elapsed();
    TDM dm;
    TMainForm main(dm);
    const qint64 windowBuilt = sinceStart.elapsed();
    QtPrompter prompter(&main);
    installPrompter(&prompter);
    instance.setActivateHandler([&main] { bringForward(&main); });
    app.setFailureHandler([&main](const QString& text) { main.updateStatusBar(QStringLiteral("Error: ") + text); });

    main.FormCreate();
    if (main.quitRequested()) {
        if (splash)
            splash->close();
        installPrompter(nullptr);
        return 1;
    }
    const qint64 yearFileReady = sinceStart.elapsed();
    // A program of this kind fills the screen.
    main.showMaximized();
    if (splash)
        splash->close();

    if (report) {
        QCoreApplication::processEvents();
        std::fprintf(stderr,
                     "login panel shown after %lld ms (visible: %d; application %lld ms, window %lld ms, year file "
                     "%lld ms)\n",
                     static_cast<long long>(sinceStart.elapsed()), main.loginPanel()->isVisible() ? 1 : 0,
                     static_cast<long long>(appReady), static_cast<long long>(windowBuilt - appReady),
                     static_cast<long long>(yearFileReady - windowBuilt));
        if (const QString login = qEnvironmentVariable("TOLIP_LOGIN_REPORT"); !login.isEmpty()) {
            // "email:password": the same press of Login, timed to the dashboard's tab.
            const int colon = login.indexOf(QLatin1Char(':'));
            main.loginPanel()->setCredentials(login.left(colon), login.mid(colon + 1));
            QElapsedTimer loginTime;
            loginTime.start();
            main.bOKClick();
            QCoreApplication::processEvents();
            std::fprintf(stderr, "login to the dashboard after %lld ms (dashboard tab: %d)\n",
                         static_cast<long long>(loginTime.elapsed()),
                         main.subWindow(QStringLiteral("FormDashboardNew")) != nullptr ? 1 : 0);
        }
        main.setQuitHandler([] {});
        return 0;
    }
    const int status = app.exec();
    installPrompter(nullptr);
    return status;
}
