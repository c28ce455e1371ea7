/*
 * Runs one synchronization with the server and turns its outcome into a FullSyncResult. `run`
 * first gets a token. Then, depending on the sync type, it downloads configuration, the school,
 * report templates, regions, the user, the additional-fund ceiling, transfers, reference tables
 * and staff into the local file. It then opens an upload session and posts budget and cash-book
 * documents page by page, each group closed by a final call. Steps signal cancellation by throwing
 * CancelledRun and rule-named failures by throwing NamedFailure; `run` catches both, and any other
 * exception, in one place and fills the status and panel texts. Reference tables are refreshed
 * through a twin "_temp" table built from the table's own CREATE statement and merged back with
 * insert or replace. The static loaders take the database, client, observer and cancel flag as
 * arguments instead of using the run's state.
 */
#include "sync/FullSync.h"
#include "sync/RegionCode.h"

#include "cashbook/DUMAHelper.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "core/ServerDate.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/DbUtils.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/HttpError.h"
#include "server/HttpResponse.h"
#include "server/OAuthClient.h"
#include "server/SalurAnswer.h"
#include "server/docs/DUMAJson.h"
#include "sync/ReportTemplateUpdate.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>
#include <unordered_map>

using nlohmann::json;

namespace {

// The panel text failEnd uses for a token failure and for unnamed exceptions; a NamedFailure
// brings its own panel text instead.
const QString FailedPanel = QStringLiteral("Sinkron Gagal.....");

// Ends the run at the next safe point after the user pressed "Batal".
struct CancelledRun
{
};

// A failure the rules name: its own status-bar and panel texts.
struct NamedFailure
{
    // Shown in the status bar by failEnd and kept in the result's status.
    QString status;
    // Shown in the step panel; it may hold HTML markup such as <br/> and <b>, which the observer's
    // step display receives as is.
    QString panel;
};

// The tables a reference load may touch, with their keys: names are never taken from anywhere else.
struct ReferenceTable
{
    // The local table name; it must also appear in LoadableTables, or twinTableScripts refuses it.
    const char* table;
    // Used by loadReference only to check that the column exists and in the query that marks
    // missing rows expired; the merge itself relies on the table's own unique constraints.
    const char* key;
    // Ends in "last_update=" so that refreshReference can append the newest local last_update from
    // MaxLastUpdate to ask only for changed rows.
    const char* path;
    // Inserted into loadReference's two step texts, e.g. "Sinkron Referensi Rekening [insert
    // #1]....".
    const char* label;
    // Shown by run just before each table is refreshed.
    const char* stepText;
};
// The order of this list is the order of steps 9 to 11 in run. refreshReference looks tables up by
// name here, so a table missing from this list, such as ref_rekening_transfer, can only be loaded
// by calling loadReference directly.
const ReferenceTable References[] = {
    {"ref_kode", "id_ref_kode", "/api/referensi/kode?last_update=", "Kegiatan",
     "Sinkron Referensi Kegiatan (kode) ...."},
    {"ref_rekening", "kode_rekening", "/api/referensi/rekening?last_update=", "Rekening",
     "Sinkron Referensi Rekening ...."},
    {"ref_acuan_barang", "id_barang", "/api/referensi/barang?last_update=", "Barang",
     "Sinkron Referensi Barang (kode) ...."},
};
// The only names twinTableScripts accepts, and so the only table names that loadReference ever
// pastes into SQL; it adds ref_rekening_transfer to the three tables of References.
const QStringList LoadableTables = {QStringLiteral("ref_kode"), QStringLiteral("ref_rekening"),
                                    QStringLiteral("ref_acuan_barang"), QStringLiteral("ref_rekening_transfer")};

// Parses the server's date-time text and writes it back in the local file's date-time form.
QString serverDateTime(const QString& text)
{
    return dateTimeText(parseServerDateTime(text));
}

// Text that is empty or only whitespace gives the fallback. Any other text comes back untrimmed,
// so " 2021" stays " 2021" while "  " becomes the fallback.
QString dateOrDefault(const QString& text, const QString& fallback)
{
    return text.trimmed().isEmpty() ? fallback : text;
}

// The local identifier of a server GUID text; NULL (empty) when the text is none.
QString idOrEmpty(const QString& guidText)
{
    // Whitespace-only text counts as missing, so the caller binds NULL instead of a converted
    // blank.
    if (guidText.trimmed().isEmpty())
        return QString();
    // A GUID text that cannot be converted also gives an empty result. A malformed updater id
    // therefore becomes NULL instead of ending the sync.
    try {
        return GuidTextToId(guidText);
    } catch (const std::exception&) {
        return QString();
    }
}

// An empty QString becomes SQL NULL, so these columns never receive an empty text ''.
void bindTextOrNull(Statement& st, const char* name, const QString& value)
{
    if (value.isEmpty())
        st.bindNull(name);
    else
        st.bind(name, value);
}

// A missing amount (nullopt) becomes NULL instead of a zero or default Money.
void bindOptional(Statement& st, const char* name, const std::optional<Money>& value)
{
    if (value)
        st.bind(name, *value);
    else
        st.bindNull(name);
}

// Missing or unparsable text gives the default-constructed Money value instead of throwing.
Money amountOf(const json& object, const char* name)
{
    return Money::parse(ApiAnswer::text(object, name)).value_or(Money());
}

// How a column of a reference table takes its JSON value, from the table's declared type.
enum class ColumnKind { Text, Id22, AlwaysId, DateTime, Float, Currency };

// The checks run in a fixed order and the first match wins. id_ref_kode and parent_kode are ids
// whatever their declared type. Any type containing "date" (e.g. "datetime") is DateTime. A
// "money..." type is Currency. numeric(18,2) is Float because its scale is not zero, while
// numeric(18,0) matches nothing and ends as Text. char(22) and varchar(22) are Id22. The declared
// type is lowered first, so "VARCHAR(22)" matches too.
ColumnKind kindOf(const QString& name, const QString& declared)
{
    const QString t = declared.toLower();
    if (name == QLatin1String("id_ref_kode") || name == QLatin1String("parent_kode"))
        return ColumnKind::AlwaysId;
    if (t.contains(QLatin1String("date")))
        return ColumnKind::DateTime;
    if (t.startsWith(QLatin1String("money")))
        return ColumnKind::Currency;
    if (t.startsWith(QLatin1String("real")) || t.startsWith(QLatin1String("float")) ||
        t.startsWith(QLatin1String("double")))
        return ColumnKind::Float;
    // Function-local statics: each pattern is compiled once and reused for every column of every
    // load.
    static const QRegularExpression scaled(
        QStringLiteral("^(numeric|decimal)\\s*\\(\\s*\\d+\\s*,\\s*([1-9]\\d*)\\s*\\)"));
    if (scaled.match(t).hasMatch())
        return ColumnKind::Float;
    static const QRegularExpression size22(QStringLiteral("^(var)?char\\s*\\(\\s*22\\s*\\)"));
    if (size22.match(t).hasMatch())
        return ColumnKind::Id22;
    return ColumnKind::Text;
}

// One column of a reference table: `key` is a std::string copy of `name`, so the JSON lookup for
// each row needs no conversion, and `kind` fixes how its value is bound.
struct ColumnInfo
{
    QString name;
    std::string key;
    ColumnKind kind;
};

QList<ColumnInfo> columnsOf(Database& db, const QString& table)
{
    QList<ColumnInfo> columns;
    Statement st(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (st.step()) {
        const QString name = st.text(1);
        columns.append({name, name.toStdString(), kindOf(name, st.text(2))});
    }
    return columns;
}

// One JSON value into one parameter, converted as its column wants it. Date texts repeat across the rows of
// a table, so each distinct one is read once per load.
class ValueBinder
{
public:
    // Binds by position. A JSON null always binds NULL, whatever the column kind. A conversion
    // that throws propagates to loadReference, which binds NULL in its place.
    void bind(Statement& st, int index, const ColumnInfo& c, const json& v)
    {
        if (v.is_null()) {
            st.bindNull(index);
            return;
        }
        switch (c.kind) {
        // The value's text is always converted from GUID text to the local id; text that does not
        // convert throws and ends up NULL in the caller.
        case ColumnKind::AlwaysId:
            st.bind(index, GuidTextToId(textOf(v)));
            return;
        // A string whose byte length is not 36 (the length of a hyphenated GUID without braces) is
        // stored as sent. A 36-character string is converted to the local id. A non-string value
        // is stored as its JSON text.
        case ColumnKind::Id22:
            if (v.is_string() && v.get_ref<const std::string&>().size() != 36)
                st.bindUtf8(index, v.get_ref<const std::string&>());
            else
                st.bind(index, v.is_string() ? GuidTextToId(textOf(v)) : textOf(v));
            return;
        // Each distinct raw text is converted once and kept in m_dates. A repeated create_date
        // across thousands of rows costs one parse. An empty string binds NULL; a non-string value
        // is cached by its JSON text.
        case ColumnKind::DateTime: {
            const std::string raw = v.is_string() ? v.get<std::string>() : v.dump();
            if (raw.empty()) {
                st.bindNull(index);
                return;
            }
            auto it = m_dates.find(raw);
            if (it == m_dates.end())
                it = m_dates.emplace(raw, serverDateTime(QString::fromStdString(raw)).toStdString()).first;
            st.bindUtf8(index, it->second);
            return;
        }
        // A JSON number is bound as a double. Text that does not parse as a number becomes 0.0,
        // not NULL: e.g. "abc" is stored as 0.
        case ColumnKind::Float:
            if (v.is_number()) {
                st.bind(index, v.get<double>());
            } else {
                bool ok = false;
                const double d = textOf(v).toDouble(&ok);
                st.bind(index, ok ? d : 0.0);
            }
            return;
        // A JSON integer is taken as a whole-rupiah amount. Anything else, including a JSON float,
        // goes through its text and Money::parse, and unparsable text gives the default Money.
        case ColumnKind::Currency:
            if (v.is_number_integer())
                st.bind(index, Money::fromRupiah(v.get<std::int64_t>()));
            else
                st.bind(index, Money::parse(textOf(v)).value_or(Money()));
            return;
        // Strings are bound as their UTF-8 bytes, integers as integers, and booleans as 1 or 0.
        // Floats, arrays and objects are stored as their JSON text.
        case ColumnKind::Text:
            if (v.is_string())
                st.bindUtf8(index, v.get_ref<const std::string&>());
            else if (v.is_number_integer())
                st.bind(index, v.get<qint64>());
            else if (v.is_boolean())
                st.bind(index, v.get<bool>() ? 1 : 0);
            else
                st.bindUtf8(index, v.dump());
            return;
        }
    }

private:
    // A string's own content, or else the value's JSON serialization, e.g. the number 12.5 gives
    // "12.5" and true gives "true".
    static QString textOf(const json& v)
    {
        return v.is_string() ? QString::fromStdString(v.get_ref<const std::string&>())
                             : QString::fromStdString(v.dump());
    }
    // Lives as long as the binder. loadReference makes a fresh binder per call, so the cache never
    // outlasts one table load.
    std::unordered_map<std::string, std::string> m_dates;
};

// The user's row identifier: the server answers it as a braced GUID, the file keeps 22 characters.
QString localUserId(const QString& id)
{
    // QUuid accepts the braced GUID the server answers and converts it to the local id. Text that
    // is not a GUID, such as an id already in local form, comes back unchanged.
    const QUuid guid(id);
    return guid.isNull() ? id : GuidToId(guid);
}

} // namespace

// The observer is held by reference and must outlive this object. The context is moved in and read
// throughout run.
FullSync::FullSync(TDM& dm, FullSyncContext context, ProgressObserver& observer)
    : m_dm(dm), m_context(std::move(context)), m_observer(observer)
{
}

bool FullSync::cancelled() const
{
    // Either source stops the run: the shared atomic flag, which may be null, or a request made
    // through the observer.
    return (m_context.cancel && m_context.cancel->load()) || m_observer.cancelRequested();
}

void FullSync::checkCancel() const
{
    // run catches the thrown CancelledRun and reports the Cancelled outcome. Thrown inside a
    // Transaction scope, it leaves that scope before commit() is reached.
    if (cancelled())
        throw CancelledRun{};
}

// Returns a CREATE statement for "<table>_temp" with the same columns as the table, plus the
// matching DROP. Both renamed variants are read in one query: column 0 replaces "CREATE TABLE
// [table]" and column 1 replaces "CREATE TABLE table " (with its trailing space). Line breaks
// become spaces so the result is one line.
QPair<QString, QString> FullSync::twinTableScripts(Database& db, const QString& table)
{
    // The name is checked against the fixed list before it is bound or pasted anywhere. Any other
    // table throws TolipError.
    if (!LoadableTables.contains(table))
        throw TolipError(QStringLiteral("%1 is not a reference table").arg(table));
    Statement st(db, QStringLiteral("select replace(replace(replace(sql, 'CREATE TABLE ' || :bracketed, "
                                    "'CREATE TABLE ' || :bracketedTemp), X'0A', ' '), X'0D', ' '), "
                                    "replace(replace(replace(sql, 'CREATE TABLE ' || :plain || ' ', "
                                    "'CREATE TABLE ' || :plainTemp || ' '), X'0A', ' '), X'0D', ' ') "
                                    "from sqlite_master where type='table' and name=:name"));
    st.bind(":bracketed", QLatin1Char('[') + table + QLatin1Char(']'))
        .bind(":bracketedTemp", QLatin1Char('[') + table + QStringLiteral("_temp]"))
        .bind(":plain", table)
        .bind(":plainTemp", table + QStringLiteral("_temp"))
        .bind(":name", table);
    // No sqlite_master row means the database has no such table.
    if (!st.step())
        throw TolipError(QStringLiteral("%1: no such table").arg(table));
    // Our schema writes the name bare or bracketed; whichever form it has is the one renamed.
    QString create = st.text(0);
    // Only the variant whose replace actually matched contains the twin name. The bracketed form
    // is tried first, and if neither matched the statement's form is unknown and the load stops
    // before anything is created.
    if (!create.contains(table + QStringLiteral("_temp")))
        create = st.text(1);
    if (!create.contains(table + QStringLiteral("_temp")))
        throw TolipError(QStringLiteral("%1: its CREATE statement has an unexpected form").arg(table));
    return {create, QStringLiteral("DROP TABLE ") + table + QStringLiteral("_temp")};
}

// Does all its work in one transaction: drop a leftover twin, create the twin, insert every
// downloaded row in batches, optionally expire rows missing from the download, merge the twin into
// the table with insert or replace, and drop the twin. Returns the number of array elements, or 0
// when rows is not an array. Cancellation throws CancelledRun out of the open transaction before
// commit.
int FullSync::loadReference(Database& db, const QString& table, const QString& key, const json& rows,
                            ProgressObserver* observer, const std::atomic_bool* cancel, const QString& label,
                            bool expireMissing)
{
    const auto [createScript, dropScript] = twinTableScripts(db, table);
    const QString twin = table + QStringLiteral("_temp");
    BulkCache cache(db);
    Transaction tx(db);
    // An empty column list means no twin exists. A twin left behind by an earlier load that
    // stopped midway is dropped so the CREATE does not fail.
    if (!db.tableColumns(twin).isEmpty())
        db.exec(dropScript);
    db.exec(createScript);

    // The columns are read from the real table. The twin was created from the same CREATE text, so
    // the positional VALUES list and the merge's column list fit both tables.
    const QList<ColumnInfo> columns = columnsOf(db, table);
    QStringList names, parameters;
    for (const ColumnInfo& c : columns) {
        names << c.name;
        parameters << QLatin1Char(':') + c.name;
    }
    // Every name pasted into the statements below is ours: the table passed the list of reference tables above,
    // the columns are the file's own, and the key must be one of them. The downloaded values are all bound.
    if (!key.isEmpty() && !names.contains(key))
        throw TolipError(QStringLiteral("%1 has no key column %2").arg(table, key));
    const QString list = names.join(QLatin1Char(','));
    // The parameters are named after the columns but bound by position i+1. This works because
    // they appear in the statement in column order.
    Statement insert(db, QStringLiteral("INSERT INTO ") + twin + QStringLiteral(" VALUES (") +
                             parameters.join(QLatin1Char(',')) + QLatin1Char(')'));

    const int count = rows.is_array() ? static_cast<int>(rows.size()) : 0;
    ValueBinder binder;
    if (observer) {
        observer->step(QStringLiteral("Sinkron Referensi ") + label +
                       QStringLiteral(" <font size=\"8px\">[insert #1]</font>...."));
        // The observer shows the insert phase from 0 and is advanced to the end of each batch
        // below.
        observer->progress(0, std::max(0, count - 1));
    }
    // Rows go in batches of BatchRows. The cancel flag is read only at the start of a batch, so a
    // batch that has begun runs to its end.
    for (int first = 0; first < count; first += BatchRows) {
        if (cancel && cancel->load())
            throw CancelledRun{};
        const int last = std::min(count, first + BatchRows);
        for (int r = first; r < last; ++r) {
            const json& row = rows[static_cast<size_t>(r)];
            for (int i = 0; i < columns.size(); ++i) {
                const ColumnInfo& c = columns[i];
                // A row that is not an object gets NULL in every column, and a key absent from the
                // row gets NULL in that column.
                const auto it = row.is_object() ? row.find(c.key) : row.end();
                try {
                    if (it == row.end())
                        insert.bindNull(i + 1);
                    else
                        binder.bind(insert, i + 1, c, *it);
                } catch (const std::exception&) {
                    // A value that cannot be converted leaves its parameter unset; the row still goes in.
                    insert.bindNull(i + 1);
                }
            }
            // reset() after each execute lets the same prepared insert take the next row's
            // bindings.
            insert.execute();
            insert.reset();
        }
        if (observer)
            observer->progress(last, std::max(0, count - 1));
    }

    if (observer)
        observer->step(QStringLiteral("Sinkron Referensi ") + label +
                       QStringLiteral(" <font size=\"8px\">[update to db #2]</font>...."));
    // With no key column the table is emptied first. The merge below then leaves exactly the
    // downloaded rows, with nothing kept from before.
    if (key.isEmpty()) {
        // A table without a key (the 2021 account transfers) is taken over as the server sends it.
        db.exec(QStringLiteral("delete from ") + table);
    } else {
        // Rows whose key does not appear in the twin are marked expired with the 1901-01-01 date
        // instead of being deleted.
        if (expireMissing)
            db.exec(QStringLiteral("update ") + table +
                    QStringLiteral(" set expired_date='1901-01-01 00:00:00' where ") + key +
                    QStringLiteral(" not in (select ") + key + QStringLiteral(" from ") + twin + QLatin1Char(')'));
    }
    // insert or replace overwrites a local row that clashes with a downloaded one on a unique or
    // primary key and adds the others.
    db.exec(QStringLiteral("insert or replace into ") + table + QLatin1Char('(') + list + QStringLiteral(") select ") +
            list + QStringLiteral(" from ") + twin);
    // The twin is dropped inside the same transaction, so a committed load never leaves it behind.
    db.exec(dropScript);
    tx.commit();
    return count;
}

namespace {
// The status check is labelled with the path without its query string, e.g. "/api/sekolah/ptk".
HttpResponse getChecked(HttpClient& client, const QString& base, const QString& path)
{
    HttpResponse answer = client.get(base + path);
    ApiAnswer::requireSuccessStatus(answer, path.section(QLatin1Char('?'), 0, 0));
    return answer;
}
} // namespace

// Finds the table's entry in References by name and downloads only rows newer than the local
// MaxLastUpdate of that table. An empty answer returns 0 without touching the file; otherwise the
// rows go to loadReference with the entry's key and label.
int FullSync::refreshReference(Database& db, HttpClient& client, const QString& base, const QString& table,
                               bool expireMissing, ProgressObserver* observer, const std::atomic_bool* cancel)
{
    const ReferenceTable* ref = nullptr;
    for (const ReferenceTable& r : References)
        if (table == QLatin1String(r.table))
            ref = &r;
    if (!ref)
        throw TolipError(QStringLiteral("no reference table %1").arg(table));
    // The client is reopened before each reference download.
    client.reopen();
    const QString since = MaxLastUpdate(db, table);
    const HttpResponse answer = getChecked(client, base, QLatin1String(ref->path) + since);
    // Cancellation is checked between the download and the parse, so a cancelled run does not
    // unpack or load an answer it already has.
    if ((cancel && cancel->load()) || (observer && observer->cancelRequested()))
        throw CancelledRun{};
    const json rows =
        ApiAnswer::zippedArray(answer.body, QString::fromLatin1(ref->path).section(QLatin1Char('?'), 0, 0));
    if (rows.empty())
        return 0;
    return loadReference(db, table, QLatin1String(ref->key), rows, observer, cancel, QLatin1String(ref->label),
                         expireMissing);
}

// Downloads the whole staff list and replaces the ptk table with it in one transaction. Returns
// the list's size. The download and a first cancel check happen before the transaction, so a
// failed request leaves the table untouched.
int FullSync::replaceStaff(Database& db, HttpClient& client, const QString& base, ProgressObserver* observer,
                           const std::atomic_bool* cancel)
{
    const json staff = ApiAnswer::array(getChecked(client, base, QStringLiteral("/api/sekolah/ptk")).body,
                                        QStringLiteral("/api/sekolah/ptk"));
    if ((cancel && cancel->load()) || (observer && observer->cancelRequested()))
        throw CancelledRun{};
    {
        // The list is replaced as a whole: a failure in the middle keeps the previous list.
        Transaction tx(db);
        db.exec(QStringLiteral("delete from ptk"));
        // Unlike loadReference, the progress maximum here is the full count, so the bar ends
        // exactly at count.
        const int count = static_cast<int>(staff.size());
        if (observer)
            observer->progress(0, count);
        Statement ins(db,
                      QStringLiteral("insert into ptk (sekolah_id, ptk_id, tahun_ajaran_id, nama, jenis_kelamin, "
                                     "masa_kerja_tahun, masa_kerja_bulan, jenis_ptk_tolip, nuptk, pernah_serfikasi, "
                                     "is_cut_off, soft_delete, create_date, last_update) values (:sekolah, :ptk, "
                                     ":tahun, :nama, :jk, :mkt, :mkb, :jenis, :nuptk, :serfikasi, :cut, :soft, "
                                     ":create_date, :last_update)"));
        int done = 0;
        // Dates the server leaves empty are stored as this fixed date instead of NULL.
        const QString noDate = QStringLiteral("1901-01-01 00:00:00");
        for (const json& p : staff) {
            // A cancel in the middle throws out of the open transaction before commit, so the
            // delete above is not committed.
            if ((cancel && cancel->load()) || (observer && observer->cancelRequested()))
                throw CancelledRun{};
            // The school and staff ids must convert from GUID text; one that throws ends the load
            // before commit. An empty tahun_ajaran_id becomes "2020", and the other fields are
            // stored as text just as the server sends them.
            ins.bind(":sekolah", GuidTextToId(ApiAnswer::text(p, "sekolah_id")))
                .bind(":ptk", GuidTextToId(ApiAnswer::text(p, "ptk_id")))
                .bind(":tahun", dateOrDefault(ApiAnswer::text(p, "tahun_ajaran_id"), QStringLiteral("2020")))
                .bind(":nama", ApiAnswer::text(p, "nama"))
                .bind(":jk", ApiAnswer::text(p, "jenis_kelamin"))
                .bind(":mkt", ApiAnswer::text(p, "masa_kerja_tahun"))
                .bind(":mkb", ApiAnswer::text(p, "masa_kerja_bulan"))
                .bind(":jenis", ApiAnswer::text(p, "jenis_ptk_tolip"))
                .bind(":nuptk", ApiAnswer::text(p, "nuptk"))
                .bind(":serfikasi", ApiAnswer::text(p, "pernah_serfikasi"))
                .bind(":cut", ApiAnswer::text(p, "is_cut_off"))
                .bind(":soft", ApiAnswer::text(p, "soft_delete"))
                .bind(":create_date", serverDateTime(dateOrDefault(ApiAnswer::text(p, "create_date"), noDate)))
                .bind(":last_update", serverDateTime(dateOrDefault(ApiAnswer::text(p, "last_update"), noDate)));
            ins.execute();
            ins.reset();
            if (observer)
                observer->progress(++done, count);
        }
        tx.commit();
    }

    return static_cast<int>(staff.size());
}

// The state of one run: the client, the token and the step clock.
struct FullSync::Run
{
    // Declared before oauth, which is built on it, so the client exists when the OAuthClient is
    // constructed.
    HttpClient client;
    OAuthClient oauth{client};
    QString base;
    QElapsedTimer stepClock;
    QString stepName;
    // One entry per finished step, with its name and elapsed milliseconds; copied into the result
    // at every end of the run.
    QList<FullSyncStepTime> steps;

    // Closing the open step first means each step's time is recorded once, ending where the next
    // one starts.
    void startStep(const QString& name)
    {
        endStep();
        stepName = name;
        stepClock.start();
    }
    // Does nothing when no step is open. Clearing the name keeps a second call, from failEnd,
    // cancelEnd or the successful end, from appending the same step twice.
    void endStep()
    {
        if (!stepName.isEmpty())
            steps.append({stepName, stepClock.elapsed()});
        stepName.clear();
    }
    // Same check as getChecked, but against the run's own base URL.
    HttpResponse get(const QString& path)
    {
        HttpResponse answer = client.get(base + path);
        ApiAnswer::requireSuccessStatus(answer, path.section(QLatin1Char('?'), 0, 0));
        return answer;
    }
};

FullSyncResult FullSync::run()
{
    FullSyncResult result;
    // Starts as the context's user id. Step 6 may replace it with the server's GUID in braces, and
    // later steps use whichever value it holds.
    result.penggunaId = m_context.penggunaId;
    Database& db = m_dm.Con1;
    Run run;
    run.base = m_context.server.APIUrl;

    // Records the step times and Failed outcome and shows the status and panel texts on the
    // observer. It also adds a last "Sync Data Error" step, then returns a copy of the result.
    auto failEnd = [&](const QString& status, const QString& panel) {
        run.endStep();
        result.steps = run.steps;
        result.outcome = FullSyncResult::Outcome::Failed;
        result.status = status;
        result.panel = panel;
        result.notice = FullSyncErrorNotice;
        m_observer.status(status);
        m_observer.step(panel);
        m_observer.step(QStringLiteral("Sync Data Error ...."));
        return result;
    };
    // A cancelled run shows nothing on the observer and carries no notice, only the step times and
    // the Cancelled outcome.
    auto cancelEnd = [&]() {
        run.endStep();
        result.steps = run.steps;
        result.outcome = FullSyncResult::Outcome::Cancelled;
        result.notice.clear();
        return result;
    };

    // 1. Session
    run.startStep(QStringLiteral("token"));
    m_observer.status(QStringLiteral("Init API"));
    m_observer.step(QStringLiteral("Sinkron ....."));
    TokenResult token;
    // Settings that cannot be read produce a failed token result without any request being made.
    if (!SetupSessionAuth(run.client, run.oauth, m_context.server, m_context.account)) {
        token.message = QStringLiteral("the deployment settings cannot be read");
        token.failureText = QStringLiteral("Error Token Sync : ") + token.message;
    } else {
        token = obtainToken(run.oauth, NoTokenRetry);
    }
    // A token failure while cancellation is pending is reported as Cancelled, not as Failed.
    if (!token.ok) {
        if (cancelled())
            return cancelEnd();
        return failEnd(token.failureText, FailedPanel);
    }

    try {
        // Page size for the uploads of step 14; a ChunkSize of zero or less falls back to 25 rows
        // per page.
        const int chunk = m_context.server.ChunkSize > 0 ? m_context.server.ChunkSize : 25;
        // tsAll runs every step and tsReport only step 4. Any other type stops after the token and
        // ends as Done.
        const TTypeSync type = m_context.typeSync;
        if (type == TTypeSync::tsAll) {
            // 2. Configuration
            run.startStep(QStringLiteral("config"));
            m_observer.step(QStringLiteral("Sinkron Config ...."));
            m_observer.progress(0, 10);
            const HttpResponse config = run.get(QStringLiteral("/api/utils/config"));
            // A "Batal" pressed while the window waited for the server takes effect after this first request;
            // from here on it also cuts a running request short.
            run.client.setCancelFlag(m_context.cancel);
            checkCancel();
            const QList<ApiAnswer::NameValue> values =
                ApiAnswer::nameValueList(config.body, QStringLiteral("/api/utils/config"));
            // The total is at least 10. With 4 values the bar runs 1 to 5 of 10; with 20 values it
            // runs 1 to 21 of 21.
            int done = 1;
            const int total = std::max<int>(10, values.size() + 1);
            m_observer.progress(done, total);
            {
                Transaction tx(db);
                for (const ApiAnswer::NameValue& nv : values) {
                    // A value with no name is skipped and does not advance the bar.
                    if (nv.name.isEmpty())
                        continue;
                    checkCancel();
                    m_dm.setConfig(nv.name, nv.value);
                    m_observer.progress(++done, total);
                }
                tx.commit();
            }

            // 3. School
            run.startStep(QStringLiteral("school"));
            m_observer.step(QStringLiteral("Sinkron Sekolah ...."));
            const json school =
                ApiAnswer::object(run.get(QStringLiteral("/api/sekolah")).body, QStringLiteral("/api/sekolah"));
            checkCancel();
            {
                Transaction tx(db);
                // The school id decides between updating the existing row and inserting a new one.
                const QString id = GuidTextToId(ApiAnswer::text(school, "sekolah_id"));
                bool found = false;
                {
                    Statement st(db, QStringLiteral("select 1 from mst_sekolah where sekolah_id=:id"));
                    st.bind(":id", id);
                    found = st.step();
                }
                // The telephone travels only where the table has a column for it.
                const bool withPhone =
                    db.tableColumns(QStringLiteral("mst_sekolah")).contains(QLatin1String("telepon"));
                const QString phone = withPhone ? QStringLiteral(", telepon=:telepon") : QString();
                const QString sql =
                    found ? QStringLiteral("update mst_sekolah set kode_wilayah=:kode_wilayah, nama=:nama, npsn=:npsn, "
                                           "alamat=:alamat, status_sekolah=:status_sekolah, "
                                           "bentuk_pendidikan_id=:bentuk, jumlah_siswa=:jumlah_siswa, "
                                           "soft_delete=:soft_delete, create_date=:create_date, "
                                           "last_update=:last_update, updater_id=:updater_id") +
                                phone + QStringLiteral(" where sekolah_id=:id")
                          : QStringLiteral("insert into mst_sekolah (sekolah_id, kode_wilayah, nama, npsn, alamat, "
                                           "status_sekolah, bentuk_pendidikan_id, jumlah_siswa, soft_delete, "
                                           "create_date, last_update, updater_id") +
                                (withPhone ? QStringLiteral(", telepon") : QString()) +
                                QStringLiteral(") values (:id, :kode_wilayah, :nama, :npsn, :alamat, :status_sekolah, "
                                               ":bentuk, :jumlah_siswa, :soft_delete, :create_date, :last_update, "
                                               ":updater_id") +
                                (withPhone ? QStringLiteral(", :telepon") : QString()) + QLatin1Char(')');
                Statement st(db, sql);
                bool ok = false;
                // A student count that is not a number is stored as 0.
                const int students = ApiAnswer::text(school, "jumlah_siswa").toInt(&ok);
                const QString softDelete = ApiAnswer::text(school, "soft_delete");
                // The region code is cut to its first six characters.
                st.bind(":id", id)
                    .bind(":kode_wilayah", ApiAnswer::text(school, "kode_wilayah").left(6))
                    .bind(":nama", ApiAnswer::text(school, "nama"))
                    .bind(":npsn", ApiAnswer::text(school, "npsn"))
                    .bind(":alamat", ApiAnswer::text(school, "alamat"))
                    .bind(":status_sekolah", ApiAnswer::text(school, "status_sekolah"))
                    .bind(":bentuk", ApiAnswer::text(school, "bentuk_pendidikan_id"))
                    .bind(":jumlah_siswa", ok ? students : 0)
                    .bind(":soft_delete", softDelete == QLatin1String("true") ? QStringLiteral("1")
                                          : softDelete == QLatin1String("false") || softDelete.isEmpty()
                                              ? QStringLiteral("0")
                                              : softDelete)
                    .bind(":create_date", serverDateTime(ApiAnswer::text(school, "create_date")))
                    .bind(":last_update", serverDateTime(ApiAnswer::text(school, "last_update")));
                // A missing or unconvertible updater id is stored as NULL.
                bindTextOrNull(st, ":updater_id", idOrEmpty(ApiAnswer::text(school, "updater_id")));
                if (withPhone)
                    st.bind(":telepon", ApiAnswer::text(school, "telepon"));
                st.execute();
                tx.commit();
            }
        }

        if (type == TTypeSync::tsAll || type == TTypeSync::tsReport) {
            // 4. Report templates
            run.startStep(QStringLiteral("report templates"));
            // The template update shares the run's client and base URL.
            ReportTemplateUpdate update(run.client, run.base, m_context.dataFolder);
            update.setObserver(&m_observer);
            // The cancel flag is attached here again because a tsReport run skips step 2, where it
            // is first set.
            run.client.setCancelFlag(m_context.cancel);
            update.setCancelFlag(m_context.cancel);
            if (update.run().cancelled)
                throw CancelledRun{};
            checkCancel();
        }

        if (type == TTypeSync::tsAll) {
            // 5. Regions
            run.startStep(QStringLiteral("regions"));
            m_observer.step(QStringLiteral("Sinkron Wilayah ...."));
            m_observer.progress(0, 1);
            const json regions = ApiAnswer::array(run.get(QStringLiteral("/api/referensi/wilayahsekolah")).body,
                                                  QStringLiteral("/api/referensi/wilayahsekolah"));
            checkCancel();
            {
                Transaction tx(db);
                for (const json& w : regions) {
                    // The region's own code and its parent code go through the same regionCodeKey
                    // form, so the parent links match the stored keys.
                    const QString key = regionCodeKey(ApiAnswer::text(w, "kode_wilayah"));
                    bool found = false;
                    {
                        Statement st(db, QStringLiteral("select 1 from mst_wilayah where kode_wilayah=:k"));
                        st.bind(":k", key);
                        found = st.step();
                    }
                    Statement st(db, found ? QStringLiteral("update mst_wilayah set mst_kode_wilayah=:mst, "
                                                            "negara_id=:negara, id_level_wilayah=:level, nama=:nama, "
                                                            "create_date=:create_date, last_update=:last_update, "
                                                            "expired_date=:expired where kode_wilayah=:k")
                                           : QStringLiteral("insert into mst_wilayah (kode_wilayah, mst_kode_wilayah, "
                                                            "negara_id, id_level_wilayah, nama, create_date, "
                                                            "last_update, expired_date) values (:k, :mst, :negara, "
                                                            ":level, :nama, :create_date, :last_update, :expired)"));
                    const QString expired = ApiAnswer::text(w, "expired_date");
                    st.bind(":k", key)
                        .bind(":mst", regionCodeKey(ApiAnswer::text(w, "mst_kode_wilayah")))
                        .bind(":negara", ApiAnswer::text(w, "negara_id"))
                        .bind(":level", ApiAnswer::text(w, "id_level_wilayah"))
                        .bind(":nama", ApiAnswer::text(w, "nama"))
                        .bind(":create_date", serverDateTime(ApiAnswer::text(w, "create_date")))
                        .bind(":last_update", serverDateTime(ApiAnswer::text(w, "last_update")));
                    // An empty expiry date is stored as NULL; any other one is reformatted like
                    // the other dates.
                    bindTextOrNull(st, ":expired", expired.isEmpty() ? QString() : serverDateTime(expired));
                    // Cancellation is checked before each region row is written, inside the open
                    // transaction.
                    checkCancel();
                    st.execute();
                }
                tx.commit();
            }
            m_observer.progress(1, 1);

            // 6. User registration
            run.startStep(QStringLiteral("user"));
            {
                // The form is built from the local user row whose email is the context's user
                // name. Without such a row nothing is posted and penggunaId stays as it was.
                FormFields form;
                {
                    Statement st(db, QStringLiteral("select email,nama,password,telepon from pengguna where email=:e"));
                    st.bind(":e", m_context.userName);
                    if (st.step()) {
                        form.append({QStringLiteral("email"), st.text(0)});
                        form.append({QStringLiteral("nama"), st.text(1)});
                        form.append({QStringLiteral("password"), st.text(2)});
                        form.append({QStringLiteral("telepon"), st.text(3)});
                    }
                }
                if (!form.isEmpty()) {
                    // Only a GUID (or "null") is taken: the id goes into the rows this run writes.
                    const QString guid = ApiAnswer::userGuid(
                        run.client.postForm(run.base + QStringLiteral("/api/users/pengguna"), form),
                        QStringLiteral("/api/users/pengguna"));
                    checkCancel();
                    // A GUID "abc…" becomes "{abc…}". An empty answer leaves the previous id in
                    // place.
                    if (!guid.isEmpty())
                        result.penggunaId = QLatin1Char('{') + guid + QLatin1Char('}');
                }
            }

            // 7. Additional-fund ceiling
            run.startStep(QStringLiteral("additional funds"));
            m_observer.step(QStringLiteral("Sinkron BOS Tambahan ...."));
            m_observer.progress(0, 1);
            run.client.reopen();
            // Source 12 is asked first. Only when its answer reads as null is source 11 asked, and
            // the second answer is used whatever it holds.
            HttpResponse pagu = run.get(QStringLiteral("/api/anggaran/pagu?id_sumber_dana=12"));
            checkCancel();
            if (ApiAnswer::isNull(pagu.text().trimmed())) {
                pagu = run.get(QStringLiteral("/api/anggaran/pagu?id_sumber_dana=11"));
                checkCancel();
            }
            {
                Transaction tx(db);
                if (!ApiAnswer::isNull(pagu.text().trimmed())) {
                    const json o = ApiAnswer::object(pagu.body, QStringLiteral("/api/anggaran/pagu"));
                    m_dm.setConfig(ConfigKey::BosTambahan, QStringLiteral("ok"));
                    const int source = ApiAnswer::text(o, "IdSumberDana").trimmed().toInt();
                    // Any other source number throws inside the transaction, ending the run with a
                    // generic failure and writing nothing of this step.
                    if (source != 11 && source != 12)
                        throw TolipError(QStringLiteral("/api/anggaran/pagu: unexpected IdSumberDana %1").arg(source));
                    // The amount is rounded half-to-even to Money's grid before it is stored.
                    const Money amount = amountOf(o, "Jumlah").rounded(Money::Rounding::HalfEvenToGrid);
                    int budgets = 0;
                    {
                        Statement st(db, QStringLiteral("select count(1) from anggaran where id_ref_sumber_dana = :s"));
                        st.bind(":s", source);
                        budgets = st.step() ? st.integer(0) : 0;
                    }
                    checkCancel();
                    // When budgets of this source exist, all of them are soft-deleted. Then, for
                    // each is_revisi group, the rows with the newest create_date are revived with
                    // volume 1 and price and total set to the ceiling. Rows that tie on
                    // create_date are all revived.
                    if (budgets > 0) {
                        Statement off(
                            db, QStringLiteral("update anggaran set soft_delete=1 where id_ref_sumber_dana = :s"));
                        off.bind(":s", source);
                        off.execute();
                        QStringList newest;
                        {
                            Statement st(
                                db, QStringLiteral("select a.id_anggaran from anggaran a join (select is_revisi, "
                                                   "max(create_date) create_date from anggaran where "
                                                   "id_ref_sumber_dana=:s group by is_revisi) x on a.is_revisi = "
                                                   "x.is_revisi and a.create_date = x.create_date left join (select "
                                                   "id_anggaran, count(1) cnt from rapbs where soft_delete=0 group by "
                                                   "id_anggaran) r on r.id_anggaran = a.id_anggaran where "
                                                   "a.id_ref_sumber_dana=:s"));
                            st.bind(":s", source);
                            while (st.step())
                                newest << st.text(0);
                        }
                        Statement on(db, QStringLiteral("update anggaran set soft_delete=0, volume=1, "
                                                        "harga_satuan=:total_dana, jumlah=:total_dana where "
                                                        "id_anggaran=:id_anggaran"));
                        for (const QString& id : newest) {
                            on.bind(":total_dana", amount).bind(":id_anggaran", id);
                            on.execute();
                            on.reset();
                        }
                    } else {
                        // When no budget of this source exists, one is inserted: new id, the
                        // context's school, volume 1, price and total set to the ceiling, active
                        // and not approved. The updater is the local form of penggunaId.
                        Statement ins(
                            db, QStringLiteral("insert into anggaran (id_anggaran, id_ref_sumber_dana, sekolah_id, "
                                               "volume, harga_satuan, jumlah, sisa_anggaran, is_approve, is_revisi, "
                                               "is_aktif, soft_delete, create_date, last_update, updater_id) values "
                                               "(:id, :s, :sekolah, 1, :amount, :amount, 0, 0, 0, 1, 0, :now, :now, "
                                               ":updater)"));
                        ins.bind(":id", UniqueId())
                            .bind(":s", source)
                            .bind(":sekolah", m_context.sekolahId)
                            .bind(":amount", amount)
                            .bind(":now", Clock::nowText())
                            .bind(":updater", localUserId(result.penggunaId));
                        ins.execute();
                    }
                } else {
                    // When both answers are null, the flag is cleared and every budget of sources
                    // 11 and 12 is soft-deleted.
                    m_dm.setConfig(ConfigKey::BosTambahan, QString());
                    Statement st(db,
                                 QStringLiteral("select count(1) from anggaran where id_ref_sumber_dana in (11,12) "));
                    if (st.step() && st.integer(0) > 0)
                        db.exec(
                            QStringLiteral("update anggaran set soft_delete=1 where id_ref_sumber_dana in (11,12)"));
                }
                checkCancel();
                tx.commit();
            }
            m_observer.progress(1, 1);

            // 8. Fund transfers
            if (m_context.loggedIn && m_context.budgetYear > 2022) {
                // Only for a logged-in user with a budget year after 2022: 2023 takes this step,
                // 2022 does not.
                run.startStep(QStringLiteral("transfers"));
                m_observer.step(QStringLiteral("Sinkron Salur ...."));
                m_observer.progress(0, 1);
                run.client.reopen();
                const HttpResponse salur = run.get(QStringLiteral("/api/bku/salur"));
                checkCancel();
                // An empty body skips the transfers. applyTransfers runs its own transaction.
                if (!salur.text().trimmed().isEmpty())
                    applyTransfers(db, salur.body, result.penggunaId);
                m_observer.progress(1, 1);
            }

            // 9-11. References
            for (const ReferenceTable& ref : References) {
                run.startStep(QLatin1String(ref.table));
                m_observer.step(QLatin1String(ref.stepText));
                // Each run's refresh marks rows missing from the answer as expired (expireMissing
                // is true).
                refreshReference(db, run.client, run.base, QLatin1String(ref.table), true, &m_observer,
                                 m_context.cancel);
            }
            // Only for the 2021 active year. The fixed last_update asks for the whole list, and
            // the empty key makes loadReference empty the table before the merge.
            if (m_context.activeYear == 2021) {
                // The 2021 account transfers are a convenience: the run goes on without them.
                try {
                    const HttpResponse answer =
                        run.get(QStringLiteral("/api/referensi/transfer?last_update=19010101000000"));
                    checkCancel();
                    const json rows = ApiAnswer::zippedArray(answer.body, QStringLiteral("/api/referensi/transfer"));
                    if (!rows.empty())
                        loadReference(db, QStringLiteral("ref_rekening_transfer"), QString(), rows, &m_observer,
                                      m_context.cancel, QStringLiteral("Rekening Transfer"));
                } catch (const std::exception&) {
                    // Any failure of this optional load is swallowed unless it came with a
                    // cancellation.
                    if (cancelled())
                        throw CancelledRun{};
                }
            }

            // 12. Staff
            run.startStep(QStringLiteral("ptk"));
            m_observer.step(QStringLiteral("Sinkron GTK ...."));
            replaceStaff(db, run.client, run.base, &m_observer, m_context.cancel);

            // 13. Upload session
            run.startStep(QStringLiteral("init"));
            m_observer.step(QStringLiteral("Sinkron Data Init ...."));
            FormFields init;
            init.append({QStringLiteral("type_session"), QStringLiteral("1")});
            init.append({QStringLiteral("time_local"), Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))});
            // A value QUuid can parse is sent as it is. Anything else is taken as a local id and
            // turned back into GUID text.
            init.append({QStringLiteral("pengguna_id"),
                         QUuid(result.penggunaId).isNull() ? IdToGuidText(result.penggunaId) : result.penggunaId});
            init.append({QStringLiteral("versi"), readConfig(db, ConfigKey::AppVersion)});
            const HttpResponse session = run.client.postForm(run.base + QStringLiteral("/api/sync/init"), init);
            checkCancel();
            // An empty JSON text from the session request ends the run with its own named texts.
            if (ApiAnswer::jsonText(session, QStringLiteral("/api/sync/init")).isEmpty())
                throw NamedFailure{QStringLiteral("Sync Gagal, Gagal Init"),
                                   QStringLiteral("Sinkron Gagal.....<br/><b>Gagal Init Sync</b>")};

            // 14. Upload
            run.startStep(QStringLiteral("upload"));
            // Every document object is built with 0 as its second argument. The cash-book note and
            // cash-book documents are further limited to the context's budget year.
            TFAnggaranPenjab penjab(db, 0);
            TFAnggaran anggaran(db, 0);
            TFRapbs rapbs(db, 0);
            TFRapbsPeriode periode(db, 0);
            TFRapbsPtk rapbsPtk(db, 0);
            TFBkuAktivasi aktivasi(db, 0);
            TFBkuKasUmumNota nota(db, 0);
            nota.setTahun(m_context.budgetYear);
            TFBkuKasUmum kasUmum(db, 0);
            kasUmum.setTahun(m_context.budgetYear);
            // The progress total is the page count over all eight documents. When it is 0, no page
            // and no final request is sent, and pagesPosted keeps its default.
            const int totalPages = penjab.TotalPage(chunk) + anggaran.TotalPage(chunk) + rapbs.TotalPage(chunk) +
                                   periode.TotalPage(chunk) + rapbsPtk.TotalPage(chunk) + aktivasi.TotalPage(chunk) +
                                   nota.TotalPage(chunk) + kasUmum.TotalPage(chunk);
            m_observer.progress(0, totalPages);
            if (totalPages > 0) {
                int posted = 0;
                // Posts pages 1 to TotalPage of one document. Each answer must pass requireOne,
                // and progress counts pages across all documents of the upload.
                auto postAll = [&](const DocPages& doc, const QString& panel, const QString& path) {
                    m_observer.step(panel);
                    run.client.reopen();
                    const int pages = doc.TotalPage(chunk);
                    for (int page = 1; page <= pages; ++page) {
                        const HttpResponse answer =
                            run.client.postJson(run.base + path, doc.ToJsonList(chunk, page).toUtf8());
                        checkCancel();
                        // A refused page (an error status such as 413, or any body other than "1") ends the
                        // run: the server does not hold what the finals would close.
                        ApiAnswer::requireOne(answer, path);
                        m_observer.progress(++posted, totalPages);
                    }
                };
                // A final request carries an empty form. A status of 400 or above, or a body
                // ApiAnswer::isSuccess rejects, becomes the named failure given.
                auto finalOf = [&](const QString& path, const QString& status, const QString& panel) {
                    const HttpResponse answer = run.client.postForm(run.base + path, {});
                    checkCancel();
                    if (answer.status >= 400 || !ApiAnswer::isSuccess(answer.text().trimmed()))
                        throw NamedFailure{status, panel};
                };
                // The order matters: the five budget documents go first, then the validation check
                // and the budget final, then the three cash-book documents and the cash-book
                // final.
                postAll(penjab, QStringLiteral("Penanggung Jawab ...."), QStringLiteral("/api/sekolah/penjab"));
                postAll(anggaran, QStringLiteral("Anggaran ...."), QStringLiteral("/api/anggaran"));
                postAll(rapbs, QStringLiteral("Kertas Kerja ...."), QStringLiteral("/api/rapbs"));
                postAll(periode, QStringLiteral("Kertas Kerja Detail ...."), QStringLiteral("/api/rapbs/periode"));
                postAll(rapbsPtk, QStringLiteral("Kertas Kerja PTK ...."), QStringLiteral("/api/rapbs/ptk"));

                m_observer.step(QStringLiteral("Cek Validasi ...."));
                run.client.reopen();
                const json check = ApiAnswer::object(run.get(QStringLiteral("/api/sync/validasirapbs")).body,
                                                     QStringLiteral("/api/sync/validasirapbs"));
                checkCancel();
                // Only an isError of "true", in any letter case, stops the run; any other value
                // goes on to the final.
                if (ApiAnswer::text(check, "isError").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                    throw NamedFailure{QStringLiteral("Sync Gagal, Check Validasi Kertas Kerja"),
                                       QStringLiteral("Sinkron Gagal.....<br/><b>Check Validasi Kertas Kerja</b>")};

                m_observer.step(QStringLiteral("Final Kertas Kerja ...."));
                finalOf(QStringLiteral("/api/sync/finalrapbs"), QStringLiteral("Sync Gagal, Final Kertas Kerja"),
                        QStringLiteral("Sinkron Gagal.....<br/><b>Final Kertas Kerja</b>"));

                postAll(aktivasi, QStringLiteral("Aktivasi BKU ...."), QStringLiteral("/api/bku/aktivasi"));
                postAll(nota, QStringLiteral("Nota ...."), QStringLiteral("/api/bku/kasumumnota"));
                postAll(kasUmum, QStringLiteral("Kas Umum ...."), QStringLiteral("/api/bku/kasumum"));

                m_observer.step(QStringLiteral("Final BKU ...."));
                finalOf(QStringLiteral("/api/sync/finalbku"), QStringLiteral("Sync Gagal, Final BKU"),
                        QStringLiteral("Sinkron Gagal.....<br/><b>Final BKU</b>"));
                result.pagesPosted = posted;
            }
        }
    } catch (const CancelledRun&) {
        return cancelEnd();
    } catch (const NamedFailure& f) {
        // A failure that arrives while cancellation is set, for example a request cut short by the
        // cancel flag, is reported as Cancelled.
        if (cancelled())
            return cancelEnd();
        return failEnd(f.status, f.panel);
    } catch (const std::exception& e) {
        if (cancelled())
            return cancelEnd();
        // The exception's message is appended to the status text.
        return failEnd(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()), FailedPanel);
    } catch (...) {
        if (cancelled())
            return cancelEnd();
        return failEnd(QStringLiteral("Error Sync : unexpected error"), FailedPanel);
    }

    // 15. Successful end
    run.endStep();
    // The successful end sets no status text, only the panel, outcome and notice.
    result.steps = run.steps;
    m_observer.step(QStringLiteral("Sinkron Selesai ...."));
    result.outcome = FullSyncResult::Outcome::Done;
    result.panel = QStringLiteral("Sinkron Selesai ....");
    result.notice = FullSyncOkNotice;
    return result;
}

// Rebuilds the salur table from the transfer answer in one transaction. It writes a silpa row and
// may correct the opening balances, writes a carry-over row, writes one row per tranche, and
// corrects each tranche's receipt row in the cash book, then carries period balances forward. The
// body is read twice: as raw JSON for the carry_over and selesai fields and through parseSalur for
// the amounts.
void FullSync::applyTransfers(Database& db, const QByteArray& body, const QString& updaterId)
{
    const json root = ApiAnswer::object(body, QStringLiteral("/api/bku/salur"));
    const SalurData data = parseSalur(body);
    // An absent or null carry_over gives neither a carry-over row nor an addition to the silpa
    // total below.
    const bool carryOverNull = !root.contains("carry_over") || root["carry_over"].is_null();
    Transaction tx(db);
    checkCancel();
    // Every salur row is deleted first. write's lookup can therefore only find rows written
    // earlier in this same call.
    db.exec(QStringLiteral("delete from salur"));
    // Stored in every row written here: 1 only when the field reads exactly "true", else 0.
    const int done = ApiAnswer::text(root, "selesai_laporan_tahun_lalu") == QLatin1String("true") ? 1 : 0;
    DUMAHelper helper(db, m_context.budgetYear, localUserId(updaterId));

    // One salur row. tahap stays 0 for the silpa and carry-over rows, and each optional left empty
    // is stored as NULL.
    struct Row
    {
        int tahap = 0;
        QString jenis;
        Money nilai;
        std::optional<Money> persen, denda, silpa, carry;
        QString tanggal;
        std::optional<int> tidak;
    };
    // The row of its kind and tranche is edited when it is there, else inserted.
    auto write = [&](const Row& r) {
        // Cancellation is checked before each row, inside the open transaction.
        checkCancel();
        int rowid = 0;
        {
            Statement st(db, QStringLiteral("select rowid from salur where id_ref_sumber_dana=1 and jenis=:jenis and "
                                            "tahap=:tahap"));
            st.bind(":jenis", r.jenis).bind(":tahap", r.tahap);
            if (st.step())
                rowid = st.integer(0);
        }
        Statement st(
            db, rowid > 0
                    ? QStringLiteral("update salur set sekolah_id=:sekolah, npsn=:npsn, tahun=:tahun, "
                                     "tahap=:tahap, jenis=:jenis, id_ref_sumber_dana=1, nilai_salur_bersih=:nilai, "
                                     "pengurang_denda_persen=:persen, pengurang_denda_total=:denda, "
                                     "pengurang_silpa=:silpa, pengurang_carry_over=:carry, "
                                     "tanggal_disetujui=:tanggal, tidak_terima_dana=:tidak, "
                                     "selesai_laporan_tahun_lalu=:selesai where rowid=:rowid")
                    : QStringLiteral("insert into salur (sekolah_id, npsn, tahun, tahap, jenis, id_ref_sumber_dana, "
                                     "nilai_salur_bersih, pengurang_denda_persen, pengurang_denda_total, "
                                     "pengurang_silpa, pengurang_carry_over, tanggal_disetujui, "
                                     "tidak_terima_dana, selesai_laporan_tahun_lalu) values (:sekolah, :npsn, "
                                     ":tahun, :tahap, :jenis, 1, :nilai, :persen, :denda, :silpa, :carry, "
                                     ":tanggal, :tidak, :selesai)"));
        st.bind(":sekolah", m_context.sekolahId)
            .bind(":npsn", m_context.npsn)
            .bind(":tahun", m_context.budgetYear)
            .bind(":tahap", r.tahap)
            .bind(":jenis", r.jenis)
            .bind(":nilai", r.nilai)
            .bind(":selesai", done);
        bindOptional(st, ":persen", r.persen);
        bindOptional(st, ":denda", r.denda);
        bindOptional(st, ":silpa", r.silpa);
        bindOptional(st, ":carry", r.carry);
        bindTextOrNull(st, ":tanggal", r.tanggal);
        if (r.tidak)
            st.bind(":tidak", *r.tidak);
        else
            st.bindNull(":tidak");
        // rowid is bound only for the update text, which is the only one that names it.
        if (rowid > 0)
            st.bind(":rowid", rowid);
        st.execute();
    };

    // The silpa row and the opening-balance check run only when parseSalur reports last year's
    // report as done.
    if (data.selesaiLaporanTahunLalu) {
        Row r;
        r.jenis = QStringLiteral("silpa");
        r.nilai = data.silpaTotal;
        r.tanggal = data.silpaTanggal;
        write(r);
        TBudgetInfo budget;
        if (helper.LatestBudgetOfSource(1, false, budget)) {
            // Sums the 1 January rows of the budget year with reference 28 or 29. The second sum
            // counts only the 28 rows, and the code treats that part as the bank side.
            Statement st(db, QStringLiteral("select sum(saldo), sum(case when id_ref_bku=28 then saldo else 0 end) "
                                            "from kas_umum where id_anggaran=:id and soft_delete=0 and "
                                            "id_ref_bku in (28,29) and substr(tanggal_transaksi,1,10)=:jan"));
            st.bind(":id", budget.id_anggaran).bind(":jan", QStringLiteral("%1-01-01").arg(m_context.budgetYear));
            // With no matching rows the sum is NULL and nothing is corrected.
            if (st.step() && !st.isNull(0)) {
                const Money total = st.money(0);
                const Money bank = st.money(1);
                Money silpa = data.silpaTotal;
                // The server's carry-over is added to its silpa before comparing.
                if (!carryOverNull && data.carryOver)
                    silpa += *data.carryOver;
                if (total != silpa) {
                    checkCancel();
                    Statement upd(db, QStringLiteral("update aktivasi_bku set saldo_awal_bank_sisa=:bank, "
                                                     "saldo_awal_tunai_sisa=:cash, last_update=:now where "
                                                     "id_anggaran=:id and id_periode=81 and soft_delete=0"));
                    // Cash keeps the local 29 part and the bank side takes the rest. Example:
                    // total 10,000,000 with 7,000,000 from 28 against a silpa of 12,000,000 gives
                    // cash 3,000,000 and bank 9,000,000.
                    upd.bind(":bank", silpa - (total - bank))
                        .bind(":cash", total - bank)
                        .bind(":now", Clock::nowText())
                        .bind(":id", budget.id_anggaran);
                    upd.execute();
                    // After the period-81 balances change, later periods' balances are carried
                    // forward from them.
                    helper.CarryPeriodBalances(budget.id_anggaran, budget.id_ref_sumber_dana);
                }
            }
        }
    }
    // The carry-over row, tranche 0, holds the carry-over amount itself.
    if (!carryOverNull && data.carryOver) {
        Row r;
        r.jenis = QStringLiteral("carry_over");
        r.nilai = *data.carryOver;
        write(r);
    }
    if (!data.tranches.isEmpty()) {
        TBudgetInfo budget;
        // Looked up once for all tranches. Without a budget only the salur rows are written.
        const bool hasBudget = helper.LatestBudgetOfSource(1, false, budget);
        int corrected = 0;
        for (const SalurTranche& t : data.tranches) {
            Row r;
            r.tahap = t.tahap;
            r.jenis = QStringLiteral("dana_salur");
            r.nilai = t.total;
            r.persen = t.dendaPersen;
            r.denda = t.dendaTotal;
            r.silpa = t.pengurangSilpa;
            r.carry = t.pengurangCarryOver;
            // A tranche without a date is stored as "1901-01-01", and the receipt row below is
            // compared and set to that same text.
            r.tanggal = t.tanggal.isEmpty() ? QStringLiteral("1901-01-01") : t.tanggal;
            r.tidak = t.tidakTerimaDana ? 1 : 0;
            write(r);
            if (!hasBudget)
                continue;
            // The receipt row of the tranche: its digit stands six characters before the end of uraian.
            Statement st(db,
                         QStringLiteral("select id_kas_umum, saldo, tanggal_transaksi, soft_delete from kas_umum "
                                        "where id_anggaran=:id and id_ref_bku=2 and "
                                        "substr(uraian,length(uraian)-5,1)=:tahap order by soft_delete, last_update"));
            st.bind(":id", budget.id_anggaran).bind(":tahap", QString::number(t.tahap));
            if (!st.step())
                continue;
            // A receipt that already has the tranche's amount and date and is not deleted is left
            // alone.
            if (st.money(1) == t.total && st.text(2) == r.tanggal && st.integer(3) == 0)
                continue;
            const QString idKasUmum = st.text(0);
            checkCancel();
            // The correction also revives a soft-deleted receipt.
            Statement upd(db, QStringLiteral("update kas_umum set saldo=:saldo, tanggal_transaksi=:tanggal, "
                                             "soft_delete=0, last_update=:now where id_kas_umum=:id"));
            upd.bind(":saldo", t.total)
                .bind(":tanggal", r.tanggal)
                .bind(":now", Clock::nowText())
                .bind(":id", idKasUmum);
            upd.execute();
            ++corrected;
        }
        // Balances are carried forward once, after all tranches, and only when some receipt
        // changed.
        if (corrected > 0)
            helper.CarryPeriodBalances(budget.id_anggaran, budget.id_ref_sumber_dana);
    }
    tx.commit();
}
