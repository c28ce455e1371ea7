#include "db/UpgradeLedgerScan.h"
#include "db/AppConfig.h"

#include "core/CashCodes.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/YearUpgrade.h"

#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <mutex>
#include <sqlcipher/sqlite3.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

int rankOf(qint64 code)
{
    return code >= 0 && code < 64 ? CashCodes::ledgerRank(static_cast<int>(code)) : 0;
}

// One value of the sort key, compared the way SQLite's sorter compares with the binary collation:
// NULL, then numbers, then text, then blobs.
struct KeyValue
{
    enum Kind { Null, Number, Text, Blob };
    Kind kind = Null;
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;

    void setNull() { kind = Null; }
    void setInteger(qint64 v)
    {
        kind = Number;
        isInteger = true;
        integer = v;
    }
    void setText(const char* p, size_t n)
    {
        kind = Text;
        bytes.assign(p, n);
    }
    void read(sqlite3_value* v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            setNull();
            break;
        case SQLITE_INTEGER:
            setInteger(sqlite3_value_int64(v));
            break;
        case SQLITE_FLOAT:
            kind = Number;
            isInteger = false;
            real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            setText(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        default:
            kind = Blob;
            bytes.assign(static_cast<const char*>(sqlite3_value_blob(v)), static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        }
    }
    int compare(const KeyValue& o) const
    {
        if (kind != o.kind)
            return kind < o.kind ? -1 : 1;
        if (kind == Null)
            return 0;
        if (kind == Number) {
            if (isInteger && o.isInteger)
                return integer < o.integer ? -1 : (integer > o.integer ? 1 : 0);
            const double a = isInteger ? static_cast<double>(integer) : real;
            const double b = o.isInteger ? static_cast<double>(o.integer) : o.real;
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const int c = bytes.compare(o.bytes);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
};

bool digitsAt(const char* s, int from, int count, int& value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// The forms this program writes ("yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss", with ".zzz") holding valid values:
// for them date() is the first 10 characters and datetime() the first 19 (or the date at midnight).
bool plainDateTime(const char* s, int n, bool& hasTime)
{
    if (n != 10 && n != 19 && n != 23)
        return false;
    int y, mo, d;
    if (!digitsAt(s, 0, 4, y) || s[4] != '-' || !digitsAt(s, 5, 2, mo) || s[7] != '-' || !digitsAt(s, 8, 2, d))
        return false;
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > MonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return false;
    hasTime = n > 10;
    if (!hasTime)
        return true;
    int h, mi, sec, ms;
    if (s[10] != ' ' || !digitsAt(s, 11, 2, h) || s[13] != ':' || !digitsAt(s, 14, 2, mi) || s[16] != ':' ||
        !digitsAt(s, 17, 2, sec))
        return false;
    if (n == 23 && (s[19] != '.' || !digitsAt(s, 20, 3, ms)))
        return false;
    return h < 24 && mi < 60 && sec < 60;
}

// uraian like '%PPh%': ASCII letters in either case, as LIKE compares them.
bool containsPPh(const char* s, int n)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (int i = 0; i + 2 < n; ++i) {
        if (lower(s[i]) == 'p' && lower(s[i + 1]) == 'p' && lower(s[i + 2]) == 'h')
            return true;
    }
    return false;
}

std::string textOf(sqlite3_value* v)
{
    return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                       static_cast<size_t>(sqlite3_value_bytes(v)));
}

// What the pass keeps from row to row. In the plain mode the days and creation times arrive as stored and
// are normalised here; a row in another form sends the order check to a second, exact pass in which
// SQLite's date() and datetime() arrive instead.
struct ScanState
{
    bool exact = false;
    bool needsExact = false;
    bool first = true;
    LedgerScan result;
    KeyValue previous[4];
    KeyValue current[4];
    std::unordered_set<std::string> kenangaPayments;
    std::vector<std::string> incomeTaxParents;

    qint64 previousRowid = 0;

    // args: id_anggaran, day, creation time, code, long id flag, Kenanga payment id, income-tax parent, its text,
    // rowid
    void row(sqlite3_value** a)
    {
        const qint64 rowid = sqlite3_value_int64(a[8]);
        if (result.rows++ > 0 && rowid == previousRowid + 1)
            ++result.adjacentRows;
        previousRowid = rowid;
        if (sqlite3_value_int(a[4]) != 0)
            result.longRapbsPeriodeIds = true;
        if (sqlite3_value_type(a[5]) != SQLITE_NULL)
            kenangaPayments.insert(textOf(a[5]));
        if (sqlite3_value_type(a[6]) != SQLITE_NULL && sqlite3_value_type(a[7]) != SQLITE_NULL &&
            containsPPh(reinterpret_cast<const char*>(sqlite3_value_text(a[7])), sqlite3_value_bytes(a[7])))
            incomeTaxParents.push_back(textOf(a[6]));
        if (!result.inLedgerOrder || needsExact)
            return;
        current[0].read(a[0]);
        if (exact) {
            current[1].read(a[1]);
            current[2].read(a[2]);
        } else if (!readPlainDates(a[1], a[2])) {
            needsExact = true;
            return;
        }
        const int rank = sqlite3_value_type(a[3]) == SQLITE_INTEGER ? rankOf(sqlite3_value_int64(a[3])) : 0;
        if (rank)
            current[3].setInteger(rank);
        else
            current[3].setNull();
        if (!first) {
            for (int i = 0; i < 4; ++i) {
                const int c = current[i].compare(previous[i]);
                if (c < 0)
                    result.inLedgerOrder = false;
                if (c != 0)
                    break;
            }
        }
        std::swap(previous, current);
        first = false;
    }

    bool readPlainDates(sqlite3_value* day, sqlite3_value* created)
    {
        if (sqlite3_value_type(day) != SQLITE_TEXT || sqlite3_value_type(created) != SQLITE_TEXT)
            return false;
        const char* d = reinterpret_cast<const char*>(sqlite3_value_text(day));
        const char* c = reinterpret_cast<const char*>(sqlite3_value_text(created));
        bool dayHasTime = false;
        bool createdHasTime = false;
        if (!plainDateTime(d, sqlite3_value_bytes(day), dayHasTime) ||
            !plainDateTime(c, sqlite3_value_bytes(created), createdHasTime))
            return false;
        current[1].setText(d, 10);
        if (createdHasTime) {
            current[2].setText(c, 19);
        } else {
            current[2].setText(c, 10);
            current[2].bytes.append(" 00:00:00");
        }
        return true;
    }

    void finish()
    {
        for (const std::string& parent : incomeTaxParents) {
            if (kenangaPayments.count(parent)) {
                result.kenangaIncomeTaxRows = true;
                break;
            }
        }
    }
};

// The pass runs as a function in the WHERE clause of a statement that returns no row: SQLite hands each
// row's values over without copying them into a result row. The function finds its state through the
// scan number given as its first argument; a number without a running scan is an error, never a guess.
std::mutex g_scansMutex;
std::unordered_map<qint64, ScanState*> g_scans;
qint64 g_lastScan = 0;

class RunningScan
{
public:
    explicit RunningScan(ScanState* state)
    {
        const std::lock_guard<std::mutex> lock(g_scansMutex);
        m_id = ++g_lastScan;
        g_scans[m_id] = state;
    }
    ~RunningScan()
    {
        const std::lock_guard<std::mutex> lock(g_scansMutex);
        g_scans.erase(m_id);
    }
    RunningScan(const RunningScan&) = delete;
    RunningScan& operator=(const RunningScan&) = delete;
    qint64 id() const { return m_id; }

private:
    qint64 m_id = 0;
};

constexpr const char* LedgerRowFunction = "tolip_ledger_row";
constexpr int LedgerRowArgs = 10;

void ledgerRow(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* state = static_cast<ScanState*>(sqlite3_get_auxdata(ctx, 0));
    if (!state) {
        {
            const std::lock_guard<std::mutex> lock(g_scansMutex);
            const auto it = g_scans.find(sqlite3_value_int64(argv[0]));
            state = it == g_scans.end() ? nullptr : it->second;
        }
        if (!state || argc != LedgerRowArgs) {
            sqlite3_result_error(ctx, "no ledger scan is running", -1);
            return;
        }
        sqlite3_set_auxdata(ctx, 0, state, nullptr);
    }
    try {
        state->row(argv + 1);
        sqlite3_result_int(ctx, 0);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Prepares the statement of the pass, making the function known to the connection the first time.
StatementPtr preparePass(Database& db, const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), utf8.size(), &raw, nullptr);
    if (rc != SQLITE_OK && QString::fromUtf8(sqlite3_errmsg(db.handle())).contains(QLatin1String(LedgerRowFunction))) {
        sqlite3_finalize(raw);
        raw = nullptr;
        rc = sqlite3_create_function(db.handle(), LedgerRowFunction, LedgerRowArgs, SQLITE_UTF8, nullptr, ledgerRow,
                                     nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), utf8.size(), &raw, nullptr);
    }
    StatementPtr st(raw, sqlite3_finalize);
    if (rc != SQLITE_OK)
        db.raise(QStringLiteral("cannot prepare \"%1\"").arg(sql.left(200)), rc);
    return st;
}

void runPass(Database& db, const QString& table, const QString& arguments, ScanState& state)
{
    const RunningScan running(&state);
    const StatementPtr st = preparePass(db, QStringLiteral("select 1 from %1 k where %2(?1, %3) order by k.rowid")
                                                .arg(table, QLatin1String(LedgerRowFunction), arguments));
    sqlite3_bind_int64(st.get(), 1, running.id());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        db.raise(QStringLiteral("cannot read %1").arg(table), rc);
}

// An income-tax row is a live tax row whose text contains "PPh" and which is not flagged as VAT or
// regional tax (a VAT row repeats the payment's text, which may mention "PPh").
QString taxRowNotVat(const QString& a)
{
    return QStringLiteral("%1.id_ref_bku in (%2) and %1.soft_delete=0 and %1.is_ppn=0 and %1.is_sspd=0")
        .arg(a, CashCodes::joined(CashCodes::kenangaTaxCodes()));
}

// The CREATE statement of a table with another name.
QString renamedCreate(const QString& createSql, const QString& newName)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?(\[[^\]]*\]|"(?:[^"]|"")*"|`[^`]*`|[^\s(]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(createSql);
    if (!m.hasMatch())
        throw TolipError(QStringLiteral("unexpected table definition: %1").arg(createSql.left(100)));
    QString result = createSql;
    result.replace(m.capturedStart(1), m.capturedLength(1), QLatin1Char('[') + newName + QLatin1Char(']'));
    return result;
}

// kas_umum_temp stays in the file for the month re-sort of the ledger window, but empty: a second copy
// of the cash book must not linger.
void keepEmptyScratchCopy(Database& db, const QString& table, const QString& temp, const QString& tempCreate)
{
    if (db.tableColumns(temp) != db.tableColumns(table)) {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + temp);
        db.exec(tempCreate);
        return;
    }
    bool hasRows = false;
    {
        Statement any(db, QStringLiteral("select 1 from %1 limit 1").arg(temp));
        hasRows = any.step();
    }
    if (hasRows)
        db.exec(QStringLiteral("DELETE FROM ") + temp);
}

void checkLedgerTable(const QString& table)
{
    // Table names come from this list only.
    if (table != QLatin1String("kas_umum") && table != QLatin1String("rpt_bku"))
        throw TolipError(QStringLiteral("%1 is not a ledger table").arg(table));
}

} // namespace

QString ledgerOrderKey()
{
    QString rank = QStringLiteral("case k.id_ref_bku");
    for (const auto& [code, r] : CashCodes::ledgerRanks())
        rank += QStringLiteral(" when %1 then %2").arg(code).arg(r);
    rank += QStringLiteral(" end");
    return QStringLiteral("k.id_anggaran, date(k.tanggal_transaksi), datetime(k.create_date), ") + rank;
}

QString kenangaIncomeTaxRow(const QString& a)
{
    return taxRowNotVat(a) + QStringLiteral(" and %1.uraian like '%PPh%'").arg(a);
}

QString kenangaParentExists(const QString& a)
{
    return QStringLiteral("exists (select 1 from kas_umum b where b.status_bku='S' and b.soft_delete=0 "
                          "and %1.parent_id_kas_umum = b.id_kas_umum)")
        .arg(a);
}

LedgerScan scanLedgerTable(Database& db, const QString& table)
{
    checkLedgerTable(table);
    // Income-tax rows and live Kenanga payments are matched in the pass rather than with a lookup per row
    // (a cash book holds thousands of income-tax rows), and "PPh" is looked for there: LIKE costs more
    // than the rest of the read.
    const QString flags =
        table == QLatin1String("kas_umum")
            ? QStringLiteral("length(k.id_rapbs_periode) > 22, "
                             "case when k.status_bku='S' and k.soft_delete=0 then k.id_kas_umum end, "
                             "case when %1 then k.parent_id_kas_umum end, case when %1 then k.uraian end")
                  .arg(taxRowNotVat(QStringLiteral("k")))
            : QStringLiteral("0, NULL, NULL, NULL");
    const QString rowid = QStringLiteral(", k.rowid");
    ScanState state;
    runPass(db, table,
            QStringLiteral("k.id_anggaran, k.tanggal_transaksi, k.create_date, k.id_ref_bku, ") + flags + rowid, state);
    state.finish();
    if (state.needsExact) {
        ScanState exact;
        exact.exact = true;
        runPass(db, table,
                QStringLiteral("k.id_anggaran, date(k.tanggal_transaksi), datetime(k.create_date), k.id_ref_bku, "
                               "0, NULL, NULL, NULL") +
                    rowid,
                exact);
        state.result.inLedgerOrder = exact.result.inLedgerOrder;
    }
    return state.result;
}

QString createStatementOf(Database& db, const QString& table)
{
    QString ownCreate;
    {
        Statement st(db, QStringLiteral("select sql from sqlite_master where type='table' and name=?1"));
        st.bind(1, table);
        if (st.step())
            ownCreate = st.text(0);
    }
    if (ownCreate.isEmpty())
        throw TolipError(QStringLiteral("the year file has no table %1").arg(table));
    return ownCreate;
}

bool resortLedgerTable(Database& db, const QString& table, const LedgerScan* scan)
{
    checkLedgerTable(table);
    const QString temp = table + QStringLiteral("_temp");
    const QString ownCreate = createStatementOf(db, table);
    const QString tempCreate = renamedCreate(ownCreate, temp);

    Transaction t(db);
    const LedgerScan found = scan ? *scan : scanLedgerTable(db, table);
    // A cash book written densely (by an older version or a generator) is spaced out once, so that the
    // entries booked later between its rows do not move the rows after them.
    const bool dense = table == QLatin1String("kas_umum") && found.adjacentRows * 2 > found.rows;
    const bool rewrite = !found.inLedgerOrder || dense;
    if (rewrite) {
        const BulkCache bulk(db);
        // Dropping the table drops its indexes and triggers: they are made again from their own statements.
        QStringList dependents;
        {
            Statement st(db, QStringLiteral("select sql from sqlite_master where tbl_name=?1 and type in "
                                            "('index','trigger') and sql is not null order by type, rowid"));
            st.bind(1, table);
            while (st.step())
                dependents << st.text(0);
        }
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + temp);
        db.exec(tempCreate);
        // rowid last keeps rows with equal keys in their present order.
        db.exec(QStringLiteral("insert into %1 select * from %2 k order by %3, k.rowid")
                    .arg(temp, table, ledgerOrderKey()));
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        db.exec(ownCreate);
        QStringList quoted;
        for (const QString& c : db.tableColumns(table))
            quoted << QLatin1Char('"') + QString(c).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        const QString columns = quoted.join(QStringLiteral(", "));
        db.exec(QStringLiteral("INSERT INTO %1 (rowid, %3) SELECT rowid * %4, %3 FROM %2 ORDER BY rowid")
                    .arg(table, temp, columns)
                    .arg(LedgerRowidStep));
        for (const QString& sql : dependents)
            db.exec(sql);
    }
    if (table == QLatin1String("kas_umum"))
        keepEmptyScratchCopy(db, table, temp, tempCreate);
    else
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + temp);
    t.commit();
    return rewrite;
}

void EnsureScratchCopy(Database& db, const QString& table)
{
    checkLedgerTable(table);
    const QString temp = table + QStringLiteral("_temp");
    keepEmptyScratchCopy(db, table, temp, renamedCreate(createStatementOf(db, table), temp));
}

bool ResortTable(Database& db, const QString& table)
{
    return resortLedgerTable(db, table, nullptr);
}

namespace {

// The tables whose content the checks read, and the name stem of their triggers.
constexpr const char* CheckedTables[] = {"kas_umum", "kas_umum_nota"};

QString markValue(int year)
{
    return QStringLiteral("%1:%2").arg(LedgerChecksVersion).arg(year);
}

QStringList triggerNames()
{
    QStringList names;
    for (const char* table : CheckedTables)
        for (const char* op : {"ins", "upd", "del"})
            names << QStringLiteral("trg_%1_forget_checks_%2").arg(QLatin1String(table), QLatin1String(op));
    return names;
}

} // namespace

const QStringList& ledgerCheckTriggers()
{
    static const QStringList statements = [] {
        QStringList list;
        for (const char* table : CheckedTables)
            for (const auto& [op, event] :
                 {std::pair{"ins", "INSERT"}, std::pair{"upd", "UPDATE"}, std::pair{"del", "DELETE"}})
                list << QStringLiteral("CREATE TRIGGER trg_%1_forget_checks_%2 AFTER %3 ON %1 "
                                       "BEGIN DELETE FROM app_config WHERE varName = '%4'; END")
                            .arg(QLatin1String(table), QLatin1String(op), QLatin1String(event),
                                 ConfigKey::LedgerChecked);
        return list;
    }();
    return statements;
}

int EnsureLedgerIndexes(Database& db)
{
    static const char* const indexes[][2] = {
        {"IDX_KAS_UMUM_ANGGARAN_TANGGAL", "kas_umum (id_anggaran, tanggal_transaksi)"},
        {"IDX_KAS_UMUM_PARENT", "kas_umum (parent_id_kas_umum)"},
        {"IDX_KAS_UMUM_BKU_CREATE", "kas_umum (id_ref_bku, create_date)"},
        {"IDX_KAS_UMUM_RAPBS_PERIODE", "kas_umum (id_rapbs_periode)"},
    };
    QStringList present;
    {
        Statement st(db, QStringLiteral("select name from sqlite_master where type='index'"));
        while (st.step())
            present << st.text(0);
    }
    int made = 0;
    for (const auto& index : indexes) {
        const QString name = QString::fromLatin1(index[0]);
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        db.exec(QStringLiteral("CREATE INDEX %1 ON %2").arg(name, QString::fromLatin1(index[1])));
        ++made;
    }
    return made;
}

int ensureLedgerCheckTriggers(Database& db)
{
    const QStringList names = triggerNames();
    QStringList present;
    {
        Statement st(db, QStringLiteral("select name from sqlite_master where type='trigger'"));
        while (st.step())
            present << st.text(0);
    }
    int made = 0;
    Transaction t(db);
    for (int i = 0; i < names.size(); ++i) {
        if (present.contains(names[i], Qt::CaseInsensitive))
            continue;
        db.exec(ledgerCheckTriggers()[i]);
        ++made;
    }
    // A mark written while a trigger was missing may have missed a write.
    if (made > 0) {
        Statement forget(db, QStringLiteral("delete from app_config where varName=?1"));
        forget.bind(1, ConfigKey::LedgerChecked);
        forget.execute();
    }
    t.commit();
    return made;
}

bool ledgerChecksCurrent(Database& db, int year)
{
    {
        Statement st(db, QStringLiteral("select varValue from app_config where varName=?1"));
        st.bind(1, ConfigKey::LedgerChecked);
        if (!st.step() || st.text(0) != markValue(year))
            return false;
    }
    const QStringList names = triggerNames();
    Statement st(db, QStringLiteral("select name from sqlite_master where type='trigger'"));
    int found = 0;
    while (st.step())
        if (names.contains(st.text(0), Qt::CaseInsensitive))
            ++found;
    return found == names.size();
}

void rememberLedgerChecks(Database& db, int year)
{
    Statement st(db, QStringLiteral("insert or replace into app_config (varName, varValue) values (?1, ?2)"));
    st.bind(1, ConfigKey::LedgerChecked).bind(2, markValue(year));
    st.execute();
}
