/*
 * Fills a FeatureRegistry with a factory per component name, each taking the FrameServices and
 * returning a new window. First every command of ActionMain's table that names a form gets a
 * PlaceholderWindow factory, under both its form name and that name's pre-2021 form. Then the
 * implemented windows are added under their own names, after the placeholders.
 * featureWindowForYear picks which of the paired names a budget year uses.
 */
#include "gui/app/FeatureWindows.h"

#include "db/TLoginInfo.h"
#include "gui/FeatureRegistry.h"
#include "gui/FrameServices.h"
#include "gui/app/ActionMain.h"
#include "gui/app/PlaceholderWindow.h"
#include "gui/app/TFormUbahPassword.h"
#include "gui/budget/TFormBelanja.h"
#include "gui/budget/TFormBelanja2021.h"
#include "gui/budget/TFormPenjab.h"
#include "gui/dashboard/TFormDashboard.h"
#include "gui/dashboard/TFormDashboardNew.h"
#include "gui/budget/TFormaktivasikertaskerja.h"
#include "gui/cashbook/TFormAktivasiBKU.h"
#include "gui/cashbook/TFormBKU.h"

QString featureWindowForYear(const QString& componentName, int budgetYear)
{
    // Only positive years up to 2020 count as older; 0 or a negative year keeps the given name.
    // ("FormBelanja2021", 2020) gives "FormBelanja", with 2021 it stays unchanged.
    const bool older = budgetYear > 0 && budgetYear <= 2020;
    if (older && componentName == QLatin1String("FormDashboardNew"))
        return QStringLiteral("FormDashboard");
    if (older && componentName == QLatin1String("FormBelanja2021"))
        return QStringLiteral("FormBelanja");
    return componentName;
}

void registerFeatureWindows(FeatureRegistry& registry)
{
    // Windows of later versions stand in as placeholders, captioned after their command.
    for (const ActionEntry& entry : ActionMain::table()) {
        if (entry.form.isEmpty())
            continue;
        // Passing 2020 yields the older name for the two paired forms; for every other form both
        // list items are equal, so the same name is added twice.
        for (const QString& name : {entry.form, featureWindowForYear(entry.form, 2020)}) {
            const QString caption = QString(entry.caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
            // name and caption are captured by value, since the loop's variables are gone by the
            // time a factory runs.
            registry.add(name, [name, caption](FrameServices& frame) {
                return new PlaceholderWindow(frame, name, caption);
            });
        }
    }
    registry.add(QStringLiteral("Formaktivasikertaskerja"),
                 [](FrameServices& frame) { return new TFormaktivasikertaskerja(frame); });
    registry.add(QStringLiteral("FormUbahPassword"), [](FrameServices& frame) {
        return new TFormUbahPassword(frame, frame.loginInfo().Username);
    });
    registry.add(QStringLiteral("FormPenjab"), [](FrameServices& frame) { return new TFormPenjab(frame); });
    registry.add(QStringLiteral("FormBelanja2021"), [](FrameServices& frame) { return new TFormBelanja2021(frame); });
    registry.add(QStringLiteral("FormBelanja"), [](FrameServices& frame) { return new TFormBelanja(frame); });
    registry.add(QStringLiteral("FormDashboardNew"), [](FrameServices& frame) { return new TFormDashboardNew(frame); });
    registry.add(QStringLiteral("FormDashboard"), [](FrameServices& frame) { return new TFormDashboard(frame); });
    registry.add(QStringLiteral("FormAktivasiBKU"), [](FrameServices& frame) { return new TFormAktivasiBKU(frame); });
    registry.add(QStringLiteral("FormBKU"), [](FrameServices& frame) { return new TFormBKU(frame); });
    registry.add(QStringLiteral("FormBKUSisa"), [](FrameServices& frame) { return new TFormBKUSisa(frame); });
}
