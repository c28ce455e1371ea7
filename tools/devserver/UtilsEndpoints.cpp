/*
 * Registers the four handlers of the utilities routes on the router. Each handler captures the
 * store by reference, so the store must outlive every request the router serves with them.
 */
#include "UtilsEndpoints.h"

#include "DevStore.h"
#include "NameValueList.h"
#include "Router.h"

namespace UtilsEndpoints {

void registerOn(Router& router, DevStore& store)
{
    router.get("/api/utils/infoconnection", Router::Access::Open, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        const QString maintenance = store.meta(QLatin1String(MaintenanceKey));
        // An unset maintenance key answers 1. A stored value answers its integer, and text that is
        // not a number answers 0 through toInt.
        ex.answer(maintenance.isEmpty() ? 1 : maintenance.toInt());
    });
    // The program asks before anyone logs in, so the release is open like the probe.
    router.get("/api/utils/tolip", Router::Access::Open, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        const DevStore::Release release = store.release();
        // With no release stored, only the version compiled into the program is answered; url and
        // notes appear only when they are stored and non-empty.
        if (release.version.isEmpty())
            return ex.answer(Json{{"version", TOLIP_VERSION_TEXT}});
        Json answer{{"version", release.version.toStdString()}};
        if (!release.url.isEmpty())
            answer["url"] = release.url.toStdString();
        if (!release.notes.isEmpty())
            answer["notes"] = release.notes.toStdString();
        ex.answer(answer);
    });
    router.get("/api/utils/config", Router::Access::Token, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        ex.answer(NameValueList::make(store.configValues(QStringLiteral("utils"), ex.token().npsn)));
    });
    router.get("/api/utils/listtahun", Router::Access::Token, [&store](ApiExchange& ex) {
        // The school comes from the query here, not from the token as in the configuration handler
        // above.
        const QString npsn = ex.query({"npsn"}).value(QStringLiteral("npsn"));
        Json years = Json::array();
        for (int year : store.schoolYears(npsn))
            years.push_back(year);
        ex.answer(years);
    });
}

} // namespace UtilsEndpoints
