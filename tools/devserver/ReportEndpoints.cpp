/*
 * Exposes the stored report files: a token-protected list of names with their digests, and a
 * download of one file by name.
 */
#include "ReportEndpoints.h"

#include "ApiError.h"
#include "NameValueList.h"
#include "ReportFiles.h"
#include "Router.h"

namespace ReportEndpoints {

void registerOn(Router& router, DevStore& store)
{
    router.get("/api/report/list", Router::Access::Token, [&store](ApiExchange& ex) {
        // The list takes no query parameters.
        ex.requireNoQuery();
        std::vector<std::pair<QString, QString>> pairs;
        // The (name, digest) pairs are copied into the vector form that NameValueList::make takes,
        // keeping name order.
        for (const auto& file : ReportFiles(store).list())
            pairs.push_back(file);
        ex.answer(NameValueList::make(pairs));
    });
    router.get("/api/report/download", Router::Access::Token, [&store](ApiExchange& ex) {
        const QString name = ex.query({"filename"}).value(QStringLiteral("filename"));
        // Names are looked up in the store, never joined to a path; anything else is refused outright.
        if (!ReportFiles::isValidName(name))
            throw ApiError::badRequest(QStringLiteral("\"filename\" must be a plain file name"));
        const auto content = ReportFiles(store).content(name);
        if (!content)
            throw ApiError::notFound(QStringLiteral("No report file %1.").arg(name));
        // The stored bytes are sent unchanged.
        ex.answerBytes(*content, "application/octet-stream");
    });
}

} // namespace ReportEndpoints
