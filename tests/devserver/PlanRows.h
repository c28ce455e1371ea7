#pragma once

#include "RowJson.h"

#include <QString>
#include <optional>

// Rows of the upload pages as the program renders them: every key, identifiers as braced upper-case GUID
// text, date-times as "yyyy-mm-ddThh:nn:ss".
namespace PlanRows {

QString newId();
// The braced upper-case form of a GUID given in any form.
QString braced(const QString& guid);

Json budget(const QString& id, int source, const QString& sekolahId, int revisi = 0,
            const QString& updaterId = QString());
Json item(const QString& id, const QString& budgetId, const QString& sekolahId, const QString& codeId,
          const QString& account, const QString& goods, double price);
Json month(const QString& id, const QString& itemId, int periode, double amount, const QString& updaterId = QString());
Json staffLink(const QString& itemId, const QString& ptkId);
Json activation(const QString& budgetId, int periode, std::optional<double> closingBank);
Json ledger(const QString& id, const QString& budgetId, const QString& date, const QString& code, double amount,
            const QString& monthId = QString());
Json note(const QString& id);
Json penjab(const QString& id, const QString& sekolahId);

} // namespace PlanRows
