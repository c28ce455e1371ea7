// docs: the upload documents of a year file as the server would receive them.
#include "cli/CliContext.h"

#include "core/Ids.h"
#include "server/docs/DUMAJson.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Describes one upload document kind: the table name and class name it can be requested by, plus
// the factory that builds its pages over a database and a fund source.
struct DocKind
{
    const char* table;
    const char* className;
    bool perBudget; // can be narrowed with --budget
    std::function<std::unique_ptr<DocPages>(Database&, int)> make;
};

template <typename T> std::unique_ptr<DocPages> make(Database& db, int source)
{
    return std::make_unique<T>(db, source);
}

// The table is built once, on the first call. Its order is the order of names listed in the
// unknown-table message.
const std::vector<DocKind>& kinds()
{
    static const std::vector<DocKind> all = {
        {"sekolah_penjab", "TFAnggaranPenjab", false, make<TFAnggaranPenjab>},
        {"anggaran", "TFAnggaran", false, make<TFAnggaran>},
        {"rapbs", "TFRapbs", false, make<TFRapbs>},
        {"rapbs_periode", "TFRapbsPeriode", false, make<TFRapbsPeriode>},
        {"rapbs_ptk", "TFRapbsPtk", false, make<TFRapbsPtk>},
        {"aktivasi_bku", "TFBkuAktivasi", true, make<TFBkuAktivasi>},
        {"kas_umum", "TFBkuKasUmum", true, make<TFBkuKasUmum>},
        {"kas_umum_nota", "TFBkuKasUmumNota", true, make<TFBkuKasUmumNota>},
        {"tracker", "TFTracker", false, [](Database& db, int) { return std::make_unique<TFTracker>(db); }},
    };
    return all;
}

const DocKind& kindOf(const QString& name)
{
    QStringList names;
    for (const DocKind& k : kinds()) {
        // The table name must match exactly, but the class name matches ignoring case, so
        // "tfbkukasumum" selects kas_umum.
        if (name == QLatin1String(k.table) || name.compare(QLatin1String(k.className), Qt::CaseInsensitive) == 0)
            return k;
        names << QLatin1String(k.table);
    }
    throw UsageError{
        QStringLiteral("no upload document for \"%1\"; one of: %2").arg(name, names.join(QStringLiteral(", ")))};
}

// The budget as stored (22 characters), also accepted as GUID text.
QString budgetId(const QString& text)
{
    QString t = text.trimmed();
    // Braced GUID text (38 characters) loses its braces. The resulting 36-character GUID text is
    // converted to the stored form, and text of any other length is used unchanged.
    if (t.size() == 38 && t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}')))
        t = t.mid(1, 36);
    return t.size() == 36 ? GuidTextToId(t) : t;
}

} // namespace

int cmdDocs(CliContext& c)
{
    const DocKind& kind = kindOf(c.arg(1, "document table (kas_umum, anggaran, ..., tracker)"));
    // This counts the modes given. Zero or more than one is a UsageError, so --count together with
    // --page 2 is refused.
    const int modes = int(c.flag("count")) + int(c.flag("pages")) + int(!c.option("page").isNull());
    if (modes != 1)
        throw UsageError{QStringLiteral("docs needs exactly one of --count, --pages, --page K")};
    // The page size is read in every mode, since --pages also depends on it; it defaults to 25.
    const int perPage = c.intOption("per-page", 25);
    if (perPage < 1)
        throw UsageError{QStringLiteral("--per-page must be at least 1")};
    const int source = c.intOption("source", 0);
    const QString budget = c.option("budget");
    if (!budget.isNull() && !kind.perBudget)
        throw UsageError{QStringLiteral("--budget applies to aktivasi_bku, kas_umum and kas_umum_nota only")};
    if (source != 0 && qstrcmp(kind.table, "tracker") == 0)
        throw UsageError{QStringLiteral("--source does not apply to the tracker queue")};
    const int page = c.intOption("page", 1);
    if (page < 1)
        throw UsageError{QStringLiteral("--page counts from 1")};

    c.openYear();
    const QString id = budget.isNull() ? QString() : budgetId(budget);
    if (!budget.isNull())
        c.budgetSource(id, budget); // an unknown budget would look like one without rows
    std::unique_ptr<DocPages> doc = kind.make(c.dm.Con1, source);
    if (!budget.isNull())
        static_cast<DocBudgetTable&>(*doc).setIdAnggaran(id);

    if (c.flag("count")) {
        CliContext::out() << doc->Count() << '\n';
    } else if (c.flag("pages")) {
        CliContext::out() << doc->TotalPage(perPage) << '\n';
    } else {
        // Past the last page the document gives the empty text, and nothing is printed.
        const QString text = doc->ToJsonList(perPage, page);
        if (!text.isEmpty())
            CliContext::out() << text << '\n';
    }
    return 0;
}
