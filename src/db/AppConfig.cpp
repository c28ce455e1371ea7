/*
 * Reads and writes app_config values in two ways: free functions query a connection they are given
 * directly, while AppConfig goes through the data module's getConfig and setConfig. Flags are
 * stored as the text "1" or "0", and only an exact "1" reads back as true. Before writing, set
 * reads the stored value and skips the write when the two are equal.
 */
#include "db/AppConfig.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// Every double quote in the value is removed, not just the outer ones; for example "\"2021\""
// becomes 2021 and a"b becomes ab.
QString readConfig(Database& db, const QString& key)
{
    return readConfigRaw(db, key).remove(QLatin1Char('"'));
}

QString readConfigRaw(Database& db, const QString& key)
{
    Statement st(db, QStringLiteral("select varValue from app_config where varName=?1"));
    st.bind(1, key);
    // A missing key gives a null QString; when several rows have the key, the first row stepped
    // wins.
    return st.step() ? st.text(0) : QString();
}

QString AppConfig::value(const QString& key)
{
    return m_dm.getConfig(key);
}

// A failing read is swallowed so that the write is still tried, and its success or failure comes
// from setConfig.
bool AppConfig::set(const QString& key, const QString& value)
{
    try {
        // compared as read, without the quotes older versions wrote
        if (m_dm.getConfig(key) == value)
            return true;
    } catch (const std::exception&) {
        // setConfig reports it
    }
    return m_dm.setConfig(key, value);
}

bool AppConfig::active()
{
    // Any other text, "true" included, counts as false.
    return value(ConfigKey::Active) == QLatin1String("1");
}

int AppConfig::budgetYear()
{
    // White space is trimmed before parsing, so " 2021 " gives 2021, while empty or non-numeric
    // text gives 0.
    return budgetYearText().trimmed().toInt();
}

QString AppConfig::budgetYearText()
{
    return value(ConfigKey::BudgetYear);
}

bool AppConfig::setBudgetYear(int year)
{
    return set(ConfigKey::BudgetYear, QString::number(year));
}

QString AppConfig::activeYear()
{
    return value(ConfigKey::ActiveYear);
}

bool AppConfig::setActiveYear(int year)
{
    return set(ConfigKey::ActiveYear, QString::number(year));
}

int AppConfig::firstYear(int fallback)
{
    bool ok = false;
    // ok tells a stored "0" apart from text that does not parse; empty or non-numeric text gives
    // the fallback.
    const int year = value(ConfigKey::FirstYear).toInt(&ok);
    return ok ? year : fallback;
}

QString AppConfig::schoolId()
{
    return value(ConfigKey::SchoolId);
}

QString AppConfig::budgetId()
{
    return value(ConfigKey::BudgetId);
}

bool AppConfig::resetRequested()
{
    return value(ConfigKey::ResetRequested) == QLatin1String("1");
}

bool AppConfig::setResetRequested(bool pending)
{
    return set(ConfigKey::ResetRequested, flag(pending));
}

bool AppConfig::setHasReset(bool done)
{
    return set(ConfigKey::HasReset, flag(done));
}

QString AppConfig::appVersion()
{
    return value(ConfigKey::AppVersion);
}

bool AppConfig::setAppVersion(const QString& version)
{
    return set(ConfigKey::AppVersion, version);
}

QString AppConfig::notesShownFor()
{
    return value(ConfigKey::NotesShownFor);
}

bool AppConfig::setNotesShownFor(const QString& version)
{
    return set(ConfigKey::NotesShownFor, version);
}

QString AppConfig::extraFundCheck()
{
    return value(ConfigKey::ExtraFundCheck);
}

bool AppConfig::setExtraFundCheck(const QString& hour)
{
    return set(ConfigKey::ExtraFundCheck, hour);
}

QString AppConfig::schoolAccountPassword()
{
    // Read through getConfig2 rather than value().
    return m_dm.getConfig2(ConfigKey::SchoolAccountPassword);
}
