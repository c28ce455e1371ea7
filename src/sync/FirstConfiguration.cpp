/*
 * Sets up a new year file for a school. It obtains a registration token, then chooses the year:
 * when the smallest year the server lists is above the open year, that year is chosen and the
 * template year file is replaced. It then asks whether an active user exists and stores the
 * school, its regions, the user and their config keys. Server records are written through
 * RowUpsert, which inserts a row or overwrites it by key. run reports each status and step to the
 * observer and into Result. On an exception, any open transaction on Con1 is rolled back and the
 * result is marked failed.
 */
#include "sync/FirstConfiguration.h"

#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "core/ServerDate.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/AppReload.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"
#include "sync/RegionCode.h"

#include <QFile>
#include <QUrlQuery>
#include <QVariant>
#include <limits>
#include <optional>

namespace {

using Json = nlohmann::json;

// Each value is percent-encoded before it is added, and no "?" is added for an empty query. For
// example, {{"npsn","123"}} gives APIUrl + path + "?npsn=123".
QString url(const ServerSettings& server, const QString& path, const QList<QPair<QString, QString>>& query = {})
{
    QUrlQuery q;
    for (const auto& [name, value] : query)
        q.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    const QString text = q.toString(QUrl::FullyEncoded);
    return server.APIUrl + path + (text.isEmpty() ? QString() : QStringLiteral("?") + text);
}

HttpResponse checked(HttpResponse answer, const QString& path)
{
    ApiAnswer::requireSuccessStatus(answer, path);
    return answer;
}

bool isMissing(const Json& object, const char* name)
{
    // A member that is absent and one that is JSON null are treated alike.
    const auto it = object.find(name);
    return it == object.end() || it->is_null();
}

// A member as text, or NULL for a missing or null member.
QVariant textValue(const Json& object, const char* name)
{
    return isMissing(object, name) ? QVariant() : QVariant(ApiAnswer::text(object, name));
}

// Server dates are read by character position and written in the year file's form.
QVariant dateValue(const Json& object, const char* name)
{
    // A missing or empty date becomes NULL; any other value is parsed and rewritten with
    // dateTimeText.
    const QString text = isMissing(object, name) ? QString() : ApiAnswer::text(object, name);
    return text.isEmpty() ? QVariant() : QVariant(dateTimeText(parseServerDateTime(text)));
}

QVariant idValue(const Json& object, const char* name)
{
    // A blank id becomes NULL; otherwise the trimmed GUID is converted to the local id form.
    const QString guid = ApiAnswer::text(object, name).trimmed();
    return guid.isEmpty() ? QVariant() : QVariant(GuidTextToId(guid));
}

// Region codes are keyed as the full synchronisation keys them.
QVariant regionCode(const Json& object, const char* name)
{
    // A code whose key comes out empty is stored as NULL.
    const QString code = regionCodeKey(ApiAnswer::text(object, name));
    return code.isEmpty() ? QVariant() : QVariant(code);
}

// Inserts or overwrites the row of the key (the first column) with the values; the statement pair is made
// once per table and re-bound per row.
class RowUpsert
{
public:
    // The first column is the key: the lookup, the update's where clause and the insert all bind
    // it as ?1.
    RowUpsert(Database& db, const QString& table, const QStringList& columns)
        : m_find(db, QStringLiteral("select 1 from %1 where %2=?1").arg(table, columns.first())),
          m_insert(db, insertSql(table, columns)), m_update(db, updateSql(table, columns))
    {
    }
    void write(const QList<QVariant>& values)
    {
        // The lookup is reset before binding and again after stepping, so it can be reused for the
        // next row.
        m_find.reset();
        m_find.bindVariant(1, values.first());
        const bool exists = m_find.step();
        m_find.reset();
        // Both statements take the values by position. For columns [k,a,b], the insert is "insert
        // into t (k,a,b) values (?1,?2,?3)" and the update is "update t set a=?2,b=?3 where k=?1".
        Statement& target = exists ? m_update : m_insert;
        target.reset();
        // Bindings are cleared so that no value from the previous row survives.
        target.clearBindings();
        for (int i = 0; i < values.size(); ++i)
            target.bindVariant(i + 1, values[i]);
        target.execute();
    }

private:
    static QString insertSql(const QString& table, const QStringList& columns)
    {
        QStringList marks;
        for (int i = 1; i <= columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(','), marks.join(','));
    }
    static QString updateSql(const QString& table, const QStringList& columns)
    {
        QStringList sets;
        // Starts at the second column because the key is only matched, never set.
        for (int i = 1; i < columns.size(); ++i)
            sets << QStringLiteral("%1=?%2").arg(columns[i]).arg(i + 1);
        return QStringLiteral("update %1 set %2 where %3=?1").arg(table, sets.join(','), columns.first());
    }
    Statement m_find;
    Statement m_insert;
    Statement m_update;
};

QString valueOf(const QList<ApiAnswer::NameValue>& list, const QString& name)
{
    // Returns the first entry with that name. An absent name and an empty value both give an empty
    // string.
    for (const auto& nv : list)
        if (nv.name == name)
            return nv.value;
    return QString();
}

} // namespace

FirstConfiguration::FirstConfiguration(TDM& dm, ServerSettings server, DeploymentSettings deployment)
    : m_dm(dm), m_server(std::move(server)), m_deployment(std::move(deployment)), m_tokenRetryDelayMs(TokenRetryDelayMs)
{
}

QString FirstConfiguration::passwordError(const QString& password, const QString& repeat)
{
    // Both rules are checked so that a combined message can be shown when both fail.
    const bool tooShort = password.size() < 8;
    const bool differ = password != repeat;
    if (tooShort && differ)
        return QStringLiteral("Panjang password Minimal 8 karakter dan Ulangi Password Tidak Sama dengan Password!");
    if (tooShort)
        return QStringLiteral("Panjang password Minimal 8 karakter");
    if (differ)
        return QStringLiteral("Password dan Ulangi Password Tidak Sama!");
    return QString();
}

int FirstConfiguration::smallestYear(const QByteArray& body)
{
    // A blank body means no years and gives 0.
    if (body.trimmed().isEmpty())
        return 0;
    const Json years = ApiAnswer::array(body, QStringLiteral("/api/utils/listtahun"));
    int smallest = std::numeric_limits<int>::max();
    for (const Json& y : years) {
        bool ok = false;
        // A year may come as a JSON integer or as text holding one; anything else throws. For
        // example, ["2021", 2020] gives 2020.
        const int year = y.is_number_integer() ? y.get<int>()
                         : y.is_string()       ? QString::fromStdString(y.get<std::string>()).toInt(&ok)
                                               : 0;
        if (!y.is_number_integer() && !ok)
            throw TolipError(
                QStringLiteral("/api/utils/listtahun: not a year: %1").arg(QString::fromStdString(y.dump())));
        smallest = std::min(smallest, year);
    }
    // An empty list gives 0, which callers treat as no year.
    return years.empty() ? 0 : smallest;
}

void FirstConfiguration::status(Result& result, const QString& text)
{
    // The text is kept in the result even when no observer is attached.
    result.statusText = text;
    if (m_observer)
        m_observer->status(text);
}

void FirstConfiguration::step(Result& result, const QString& text)
{
    result.stepText = text;
    if (m_observer)
        m_observer->step(text);
}

void FirstConfiguration::fail(Result& result, const QString& statusText)
{
    // A failure always sets both texts, with the step fixed to FailedStep.
    result.ok = false;
    status(result, statusText);
    step(result, FailedStep);
}

int FirstConfiguration::budgetYearsMin(HttpClient& client, const QString& npsn, int activeYear)
{
    // Any failure here is no reason to stop: the open year stays the year of the new file.
    try {
        const QString path = QStringLiteral("/api/utils/listtahun");
        // An empty list gives 0, and that also falls back to the open year.
        const int smallest = smallestYear(checked(client.get(url(m_server, path, {{"npsn", npsn}})), path).body);
        return smallest > 0 ? smallest : activeYear;
    } catch (const std::exception&) {
        return activeYear;
    }
}

void FirstConfiguration::replaceYearFile(int year)
{
    // Only a file that no school was set up in may go: it holds nothing but the template's rows.
    if (AppConfig(m_dm).active())
        throw TolipError(
            QStringLiteral("the open year file %1 is set up for a school; it is not replaced").arg(m_dm.Con1.path()));
    // The path is taken before the connections are closed; both connections are closed so the file
    // can be deleted.
    const QString path = m_dm.Con1.path();
    m_dm.Con1.close();
    m_dm.Con2.close();
    // An empty path or an already absent file is not an error.
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        throw TolipError(QStringLiteral("cannot delete %1").arg(path));
    reloadYearData(m_dm, year, false);
}

QString FirstConfiguration::saveSchool(HttpClient& client, const QString& npsn, int year)
{
    const QString path = QStringLiteral("/api/sekolah/param");
    const Json school = ApiAnswer::object(
        checked(client.get(url(m_server, path, {{"npsn", npsn}, {"tahun", QString::number(year)}})), path).body, path);
    // The school's id is required: it keys the mst_sekolah row and is returned to run.
    const QString sekolahGuid = ApiAnswer::text(school, "sekolah_id");
    if (sekolahGuid.trimmed().isEmpty())
        throw TolipError(QStringLiteral("%1: the school object has no sekolah_id").arg(path));

    const QString now = Clock::nowText();
    // The values are built in the exact order of the column list below, so the two must change
    // together.
    QList<QVariant> values{GuidTextToId(sekolahGuid), regionCode(school, "kode_wilayah")};
    for (const char* name :
         {"nama", "npsn", "alamat", "status_sekolah", "bentuk_pendidikan_id", "telepon", "kepsek", "telepon_kepsek",
          "email_kepsek", "tu", "telepon_tu", "nip_tu", "email_tu", "jumlah_siswa"})
        values << textValue(school, name);
    // A missing soft_delete is stored as 0.
    values << (isMissing(school, "soft_delete") ? QVariant(0) : textValue(school, "soft_delete"));
    for (const char* name : {"create_date", "last_update"}) {
        const QVariant date = dateValue(school, name);
        // Missing dates are filled with the current time.
        values << (date.isNull() ? QVariant(now) : date);
    }
    values << idValue(school, "updater_id");

    // The school row and its persons in charge are committed together.
    Transaction tx(m_dm.Con1);
    RowUpsert(m_dm.Con1, QStringLiteral("mst_sekolah"),
              {"sekolah_id",           "kode_wilayah", "nama",     "npsn",           "alamat",       "status_sekolah",
               "bentuk_pendidikan_id", "telepon",      "kepsek",   "telepon_kepsek", "email_kepsek", "tu",
               "telepon_tu",           "nip_tu",       "email_tu", "jumlah_siswa",   "soft_delete",  "create_date",
               "last_update",          "updater_id"})
        .write(values);

    // The persons in charge start from the school record; the committee comes from the configuration. A school
    // that has its first period already (an attempt before this one got this far) keeps it: a second period
    // of the same dates would print on the reports.
    Statement penjab(m_dm.Con1,
                     QStringLiteral("insert into sekolah_penjab select ?1,sekolah_id,'2020-01-01','2020-12-31',kepsek,"
                                    "nip_kepsek,email_kepsek,telepon_kepsek,tu,nip_tu,email_tu,telepon_tu"
                                    ",(select varvalue from app_config where varname='nama_komite') "
                                    ",(select varvalue from app_config where varname='nip_komite') "
                                    ",0,datetime('now','localtime'),datetime('now','localtime'),sekolah_id "
                                    "from mst_sekolah s where not exists (select 1 from sekolah_penjab p where "
                                    "p.sekolah_id=s.sekolah_id and p.tanggal_mulai='2020-01-01' and "
                                    "p.tanggal_selesai='2020-12-31' and p.soft_delete=0)"));
    // The not exists clause makes a repeated run insert nothing, so the fresh id bound here is
    // then unused.
    penjab.bind(1, UniqueId());
    penjab.execute();
    tx.commit();
    // Returns the converted sekolah_id, which is the upsert's key.
    return values.first().toString();
}

void FirstConfiguration::saveRegions(HttpClient& client, const QString& npsn, int year)
{
    const QString path = QStringLiteral("/api/referensi/wilayahsekolah");
    const Json regions = ApiAnswer::array(
        checked(client.get(url(m_server, path, {{"npsn", npsn}, {"tahun", QString::number(year)}})), path).body, path);
    // All regions go in one transaction: a non-object element throws before the commit.
    Transaction tx(m_dm.Con1);
    RowUpsert upsert(m_dm.Con1, QStringLiteral("mst_wilayah"),
                     {"kode_wilayah", "nama", "mst_kode_wilayah", "negara_id", "id_level_wilayah", "create_date",
                      "last_update", "expired_date"});
    for (const Json& region : regions) {
        if (!region.is_object())
            throw TolipError(QStringLiteral("%1: a region is not an object").arg(path));
        upsert.write({regionCode(region, "kode_wilayah"), textValue(region, "nama"),
                      regionCode(region, "mst_kode_wilayah"), textValue(region, "negara_id"),
                      textValue(region, "id_level_wilayah"), dateValue(region, "create_date"),
                      dateValue(region, "last_update"), dateValue(region, "expired_date")});
    }
    tx.commit();
}

QString FirstConfiguration::saveUser(HttpClient& client, const FirstConfigurationInput& input, int year, Result& result)
{
    // The same fields as run's form, with the year passed in.
    const FormFields form = {
        {QStringLiteral("npsn"), input.npsn},         {QStringLiteral("tahun"), QString::number(year)},
        {QStringLiteral("email"), input.email},       {QStringLiteral("nama"), input.nama},
        {QStringLiteral("password"), input.password}, {QStringLiteral("telepon"), input.telepon}};
    const QString path = QStringLiteral("/api/users/register");
    const HttpResponse answer = checked(client.postForm(url(m_server, path), form), path);
    // A null answer fails with an empty id, which run then reports as not ok.
    if (ApiAnswer::isNull(answer.text())) {
        fail(result, QStringLiteral("Error Sync"));
        return QString();
    }
    const auto list = ApiAnswer::nameValueList(answer.body, path);
    QHash<QString, QString> ids;
    // All six ids must be present; writeUser reads every one of them.
    for (const char* name :
         {"pengguna_id", "instansi_pengguna_id", "userrole_id", "instansi_id", "sekolah_id", "updater_id"}) {
        const QString guid = valueOf(list, QLatin1String(name)).trimmed();
        if (guid.isEmpty())
            throw TolipError(QStringLiteral("%1: the answer has no %2").arg(path, QLatin1String(name)));
        ids.insert(QLatin1String(name), GuidTextToId(guid));
    }

    return writeUser(input, ids, result);
}

std::optional<QHash<QString, QString>> FirstConfiguration::ownRegistration(const FirstConfigurationInput& input,
                                                                           int year)
{
    // Only the user who registered knows the password the registration gave the school's account: a token of
    // that account proves the registration is this one. Anything else is another user's registration.
    HttpClient client;
    OAuthClient oauth(client);
    SchoolAccountSource school;
    school.configuredNpsn = input.npsn;
    school.activeYear = QString::number(year);
    school.configuredPassword = input.password;
    // A failed session setup or token, or an unknown user, all give nullopt, which run treats as
    // another user's registration.
    if (!SetupSessionAuth(client, oauth, m_server, school, m_deployment) || !obtainToken(oauth).ok)
        return std::nullopt;
    const QString path = QStringLiteral("/api/users/pengguna");
    const HttpResponse answer = client.get(url(m_server, path, {{"email", input.email}}));
    if (answer.status >= 400 || ApiAnswer::isNull(answer.text().trimmed()))
        return std::nullopt;
    QString guid = answer.text().trimmed();
    // The answer is a quoted GUID, so the quotes are stripped before conversion.
    guid.remove(QLatin1Char('"'));
    QHash<QString, QString> ids;
    const QString user = GuidTextToId(guid); // throws for an answer that is not a GUID
    ids.insert(QStringLiteral("pengguna_id"), user);
    ids.insert(QStringLiteral("updater_id"), user);
    // The server does not tell the ids of the user's link to the school and of its role again; they are this
    // file's own rows, and the school stands for its institution.
    ids.insert(QStringLiteral("instansi_pengguna_id"), UniqueId());
    ids.insert(QStringLiteral("userrole_id"), UniqueId());
    // Only four ids are returned; run adds sekolah_id and instansi_id after saveSchool.
    return ids; // the school's ids follow from the school record
}

QString FirstConfiguration::writeUser(const FirstConfigurationInput& input, const QHash<QString, QString>& ids,
                                      Result& result)
{
    const QString now = Clock::nowText();
    // Every key that writeUser reads must be in ids, because a missing one binds an empty string.
    const QString updater = ids.value(QStringLiteral("updater_id"));
    Transaction tx(m_dm.Con1);
    Statement user(m_dm.Con1,
                   QStringLiteral("insert into pengguna (pengguna_id, nama, tempat_lahir, tanggal_lahir, alamat, "
                                  "jenis_kelamin, kode_pos, telepon, show_telepon, nip, kode_wilayah, email, password, "
                                  "status_approval, soft_delete, create_date, last_update, updater_id) "
                                  "values (?1,?2,'-','1901-01-01','-','L','0',?3,1,'0','040300',?4,?5,1,0,?6,?6,?7)"));
    user.bind(1, ids.value(QStringLiteral("pengguna_id"))).bind(2, input.nama).bind(3, input.telepon);
    // The password is stored as Md5Hex of the typed text; the other personal columns get fixed
    // filler values.
    user.bind(4, input.email).bind(5, Md5Hex(input.password)).bind(6, now).bind(7, updater).execute();

    Statement link(m_dm.Con1, QStringLiteral("insert into instansi_pengguna (instansi_pengguna_id, pengguna_id, "
                                             "instansi_id, jabatan_id, sk, soft_delete, create_date, last_update, "
                                             "updater_id) values (?1,?2,?3,10,'-',0,?4,?4,?5)"));
    link.bind(1, ids.value(QStringLiteral("instansi_pengguna_id"))).bind(2, ids.value(QStringLiteral("pengguna_id")));
    link.bind(3, ids.value(QStringLiteral("instansi_id"))).bind(4, now).bind(5, updater).execute();

    Statement role(m_dm.Con1, QStringLiteral("insert into user_role (userrole_id, role_id, instansi_pengguna_id, "
                                             "soft_delete, create_date, last_update, updater_id) "
                                             "values (?1,?2,?3,0,?4,?4,?5)"));
    role.bind(1, ids.value(QStringLiteral("userrole_id"))).bind(2, UserRoleId);
    role.bind(3, ids.value(QStringLiteral("instansi_pengguna_id"))).bind(4, now).bind(5, updater).execute();

    const QString sekolahId = ids.value(QStringLiteral("sekolah_id"));
    // The registration made the typed password the school accounts' password too: the server operations that
    // run without a login (tolip-cli, the tracker) take it from the (encrypted) year file, as after a manual setup.
    const QList<QPair<QString, QString>> config = {{ConfigKey::SchoolId, sekolahId},
                                                   {ConfigKey::Active, QStringLiteral("1")},
                                                   {ConfigKey::FirstYear, QString::number(result.getTahunMin)},
                                                   {ConfigKey::SchoolAccountPassword, input.password}};
    for (const auto& [name, value] : config) {
        QString cause;
        // A config write that fails throws inside the transaction, and run's catch rolls it back.
        if (!m_dm.setConfig(name, value, &cause))
            throw TolipError(QStringLiteral("cannot write %1: %2").arg(name, cause));
    }
    tx.commit();
    m_dm.CommitCon();
    return sekolahId;
}

FirstConfiguration::Result FirstConfiguration::run(const FirstConfigurationInput& input, int activeYear)
{
    Result result;
    result.passwordError = passwordError(input.password, input.password);
    if (!result.passwordError.isEmpty())
        return result;

    HttpClient client;
    OAuthClient oauth(client);
    // The registration credentials come from the deployment settings; the school account only
    // exists after registering.
    SetupRegistrationAuth(client, oauth, m_server, m_deployment);
    status(result, QStringLiteral("Init API"));
    step(result, QStringLiteral("Init Registrasi ....."));
    // A token failure returns before anything is written or replaced.
    const TokenResult token = obtainToken(oauth, m_tokenRetryDelayMs);
    if (!token.ok) {
        fail(result, token.failureText);
        return result;
    }

    try {
        // budgetYearsMin never throws and falls back to the open year.
        result.getTahunMin = budgetYearsMin(client, input.npsn, activeYear);
        result.tahunSelect = activeYear;
        // For example, with the open year 2020 and listed years [2021, 2022], 2021 is chosen and
        // the file is replaced. With the open year 2023, the choice stays 2023.
        if (activeYear < result.getTahunMin) {
            result.tahunSelect = result.getTahunMin;
            replaceYearFile(result.tahunSelect);
            result.yearFileReplaced = true;
        }

        const FormFields form = {{QStringLiteral("npsn"), input.npsn},
                                 {QStringLiteral("tahun"), QString::number(result.tahunSelect)},
                                 {QStringLiteral("email"), input.email},
                                 {QStringLiteral("nama"), input.nama},
                                 {QStringLiteral("password"), input.password},
                                 {QStringLiteral("telepon"), input.telepon}};
        step(result, QStringLiteral("Proses Registrasi ...."));
        status(result, QStringLiteral("Registrasi - Request Registrasi"));
        const QString checkPath = QStringLiteral("/api/users/check");
        const auto check = ApiAnswer::nameValueList(
            checked(client.postForm(url(m_server, checkPath), form), checkPath).body, checkPath);
        // An active user may be this one: a registration whose answer was lost on the way, which the server
        // completed. It is finished here without registering again; any other active user is refused.
        const bool registered = valueOf(check, QStringLiteral("userAktif")) != QLatin1String("0");

        std::optional<QHash<QString, QString>> own;
        // ownRegistration is asked only when a user is active; a null answer refuses the
        // registration.
        if (registered && !(own = ownRegistration(input, result.tahunSelect))) {
            result.errorCaption = ActiveUserCaption;
            result.errorText = ActiveUserText;
            fail(result, QStringLiteral("terdapat pengguna aktif"));
            return result;
        }

        status(result, QStringLiteral("Registrasi - Get Sekolah"));
        const QString schoolId = saveSchool(client, input.npsn, result.tahunSelect);
        // The school stands for the institution, so both ids take the school's id.
        if (own) {
            own->insert(QStringLiteral("sekolah_id"), schoolId);
            own->insert(QStringLiteral("instansi_id"), schoolId);
        }
        status(result, QStringLiteral("Registrasi - Get Wilayah"));
        saveRegions(client, input.npsn, result.tahunSelect);

        status(result, QStringLiteral("Registrasi - Save Reg"));
        // A completed earlier registration is only written locally; otherwise saveUser registers
        // on the server first.
        result.sekolahId = own ? writeUser(input, *own, result) : saveUser(client, input, result.tahunSelect, result);
        result.ok = !result.sekolahId.isEmpty();
    } catch (const std::exception& e) {
        // Only the transaction open at the throw is undone. The school and region rows committed
        // earlier stay in the file.
        if (m_dm.Con1.isOpen() && m_dm.Con1.inTransaction())
            m_dm.Con1.rollback();
        fail(result, QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()));
    } catch (...) {
        if (m_dm.Con1.isOpen() && m_dm.Con1.inTransaction())
            m_dm.Con1.rollback();
        fail(result, QStringLiteral("Error Sync : unknown error"));
    }
    return result;
}
