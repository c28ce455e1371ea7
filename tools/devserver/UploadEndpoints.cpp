/*
 * Registers one school-token POST route per upload document, each storing the posted page under
 * the token's school and year.
 */
#include "UploadEndpoints.h"

#include "ApiError.h"
#include "DevStore.h"
#include "Router.h"
#include "UploadDocument.h"

namespace UploadEndpoints {

void registerOn(Router& router, DevStore& store)
{
    for (const UploadDocument& document : UploadDocument::all()) {
        router.post(document.endpoint, Router::Access::School, [&store, &document](ApiExchange& ex) {
            const Json page = ex.jsonBody();
            // The token's school must still be in the store, else 404.
            const auto school = store.schoolByNpsn(ex.token().npsn);
            if (!school)
                throw ApiError::notFound(QStringLiteral("The token's school is gone."));
            document.storePage(store.db(), page, school->npsn, ex.token().tahun, school->sekolahId);
            ex.answerOne();
        });
    }
}

} // namespace UploadEndpoints
