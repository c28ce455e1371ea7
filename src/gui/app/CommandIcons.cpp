#include "gui/app/CommandIcons.h"

#include <QLatin1StringView>

// The resources live in the static tolip_gui library; without this call the linker may drop them. Outside
// any namespace, as Q_INIT_RESOURCE declares the generated function where it stands.
static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

struct CommandIcon
{
    const char* action;
    const char* file;
};

// One icon per command. Sub-commands that print the same cut of different documents (per quarter, per
// stage, per month, per unit) share the icon of that cut, so the drop-down menus read alike.
constexpr CommandIcon kIcons[] = {
    {"Login", "login"},
    {"Logout", "logout"},
    {"actDashboard", "layout-dashboard"},
    {"actSyncRef", "refresh"},
    {"actSyncManual", "file-zip"},
    {"FileExit1", "power"},

    {"actPenjab", "users"},
    {"actBelanja", "table"},
    {"actkertaskerja", "file-check"},
    {"actPengesahan", "send"},
    {"actCekStatus", "progress-check"},
    {"actPrintAPBS", "list-check"},
    {"actPrintTriwulanFinal", "calendar-stats"},
    {"actPrintDUMATahap", "stairs"},
    {"actPrintDUMABulan", "calendar-month"},
    {"actPrintDPA", "file-certificate"},
    {"actPrintDPATahap", "stairs"},
    {"actPrintDPA2", "hierarchy-2"},
    {"actPrintDPA21", "hierarchy-3"},
    {"actPrintRAPBS", "list-details"},
    {"actPrintTriwulan", "calendar-stats"},
    {"actPrintKertasKerjaTahap", "stairs"},
    {"actPrintKKBulan", "calendar-month"},
    {"actPrintRKA", "file-text"},
    {"actPrintRKATahap", "stairs"},
    {"actPrintRKA2", "hierarchy-2"},
    {"actPrintRKA21", "hierarchy-3"},

    {"actAktivasiBKU", "cash-banknote"},
    {"actBKU", "book"},
    {"actBKUSisa", "pig-money"},
    {"actPrintBKU", "books"},
    {"actPrintBHM", "building-warehouse"},
    {"actPrintBHP", "shopping-cart"},
    {"actPrintBKUK7a", "report-money"},
    {"actPrintRealisasi", "report-analytics"},
    {"actPrintRincianObject", "list-tree"},
    {"actPrintSPTJM", "signature"},

    {"DataUbahpsswd", "key"},
    {"UtilityConfigFirst", "id"},
    {"UtilityCheckUpdate", "cloud-download"},

    {"WindowArrange1", "layout-grid"},
    {"WindowCascade1", "stack-2"},
    {"WindowTileHorizontal1", "layout-rows"},
    {"WindowTileVertical1", "layout-columns"},
    {"WindowsNext1", "arrow-right"},
    {"WindowPrevious1", "arrow-left"},
    {"HelpContents1", "help"},
    {"HelpAbout1", "info-circle"},

    {"actDev", "code"},
};

// Commands of the windows' own command bars.
constexpr CommandIcon kWindowIcons[] = {
    {"planSisip", "row-insert-bottom"},
    {"planTambah", "plus"},
    {"planUbah", "pencil"},
    {"planHapus", "trash"},
    {"planUp", "arrow-up"},
    {"planDown", "arrow-down"},
    {"planCari", "search"},
    {"planDitolak", "alert-triangle"},
    // the months window's month buttons: not yet active or closed-and-done, open, closed
    {"monthInactive", "calendar-month"},
    {"monthActive", "calendar-stats"},
    {"monthClosed", "calendar-check"},
};

QString iconPath(const char* file)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1StringView(file));
}

} // namespace

namespace CommandIcons {

QString fallbackIconFile()
{
    return iconPath("square-rounded");
}

QString commandIconFile(const QString& actionName)
{
    for (const CommandIcon& c : kIcons) {
        if (actionName == QLatin1StringView(c.action))
            return iconPath(c.file);
    }
    for (const CommandIcon& c : kWindowIcons) {
        if (actionName == QLatin1StringView(c.action))
            return iconPath(c.file);
    }
    return fallbackIconFile();
}

QStringList windowCommandNames()
{
    QStringList names;
    for (const CommandIcon& c : kWindowIcons)
        names.append(QLatin1StringView(c.action));
    return names;
}

QIcon commandIcon(const QString& actionName)
{
    initIconResources();
    return QIcon(commandIconFile(actionName));
}

} // namespace CommandIcons
