// register: the first configuration of a year file without the window.
#include "cli/CliContext.h"

#include "core/DeploymentSettings.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/AppReload.h"
#include "sync/FirstConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iostream>
#include <string>

namespace {

// Every step and status text as one JSON line on standard output.
class JsonSteps : public ProgressObserver
{
public:
    // Each progress event becomes one compact JSON object, {"status": text} or {"step": text},
    // printed on its own line.
    void status(const QString& text) override { print(QStringLiteral("status"), text); }
    void step(const QString& text) override { print(QStringLiteral("step"), text); }

private:
    static void print(const QString& kind, const QString& text)
    {
        CliContext::out() << QJsonDocument(QJsonObject{{kind, text}}).toJson(QJsonDocument::Compact) << Qt::endl;
    }
};

} // namespace

int cmdRegister(CliContext& c)
{
    FirstConfigurationInput input;
    input.npsn = c.requiredOption("npsn");
    input.email = c.requiredOption("email");
    input.nama = c.requiredOption("name");
    input.telepon = c.requiredOption("phone");
    // The password never appears on a command line.
    std::string line;
    // The password is read as one line from standard input. A trailing carriage return is dropped
    // so input with CRLF line ends still matches.
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    input.password = QString::fromStdString(line);
    // The same text is passed as password and as confirmation, so only the password rules apply. A
    // broken rule stops the command before any data is loaded.
    const QString rule = FirstConfiguration::passwordError(input.password, input.password);
    if (!rule.isEmpty()) {
        CliContext::err() << rule << '\n';
        return 1;
    }

    // The year's data is loaded first so the configuration check below reads this year's file.
    reloadYearData(c.dm, c.year, false);
    // As the window's action: only a machine without a configured year file is set up.
    if (AppConfig(c.dm).active()) {
        CliContext::err() << "the year file of " << c.year << " is already set up for a school\n";
        return 1;
    }
    JsonSteps steps;
    FirstConfiguration config(c.dm, serverSettings(c), DeploymentSettings::current());
    config.setObserver(&steps);
    const auto result = config.run(input, c.year);
    // The summary line is printed whether the run succeeded or not; sekolah_id is added only on
    // success.
    QJsonObject summary{{QStringLiteral("ok"), result.ok},
                        {QStringLiteral("tahunSelect"), result.tahunSelect},
                        {QStringLiteral("getTahunMin"), result.getTahunMin}};
    if (result.ok)
        summary.insert(QStringLiteral("sekolah_id"), result.sekolahId);
    CliContext::out() << QJsonDocument(QJsonObject{{QStringLiteral("result"), summary}}).toJson(QJsonDocument::Compact)
                      << Qt::endl;
    if (!result.ok) {
        // The error caption and text are printed only when a caption exists; the status text is
        // always printed after them.
        if (!result.errorCaption.isEmpty())
            CliContext::err() << result.errorCaption << ": " << result.errorText << '\n';
        CliContext::err() << result.statusText << '\n';
        return 1;
    }
    return 0;
}
