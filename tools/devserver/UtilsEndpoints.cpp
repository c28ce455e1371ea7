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
        ex.answer(maintenance.isEmpty() ? 1 : maintenance.toInt());
    });
    router.get("/api/utils/config", Router::Access::Token, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        ex.answer(NameValueList::make(store.configValues(QStringLiteral("utils"), ex.token().npsn)));
    });
    router.get("/api/utils/listtahun", Router::Access::Token, [&store](ApiExchange& ex) {
        const QString npsn = ex.query({"npsn"}).value(QStringLiteral("npsn"));
        Json years = Json::array();
        for (int year : store.schoolYears(npsn))
            years.push_back(year);
        ex.answer(years);
    });
}

} // namespace UtilsEndpoints
