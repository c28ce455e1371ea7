/*
 * Serves the user routes against the pengguna and reset_request tables. They check and register a
 * school's user, look up and save the user of a school session, file password-reset requests and
 * report their status. These routes add a user only when the school has no active one; otherwise
 * registration answers null. registerUser also sets the school accounts' password through
 * SchoolAccounts in the same transaction as the user row.
 */
#include "UserEndpoints.h"

#include "ApiError.h"
#include "DevStore.h"
#include "FormText.h"
#include "NameValueList.h"
#include "Router.h"
#include "SchoolAccounts.h"
#include "ServerIds.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QRegularExpression>

namespace {

// True when the school has any active user; the first row found is enough.
bool hasActiveUser(DevStore& store, const QString& npsn)
{
    Statement st(store.db(), QStringLiteral("select 1 from pengguna where npsn = ? and is_aktif = 1"));
    st.bind(1, npsn);
    return st.step();
}

// The school and year of a registration form; refused when the server does not know them.
SchoolRecord registrationSchool(DevStore& store, const QMap<QString, QString>& form)
{
    // A tahun that is not a number reads as 0, and 0 is then looked for among the school's years.
    const auto school = store.schoolByNpsn(form.value(QStringLiteral("npsn")));
    if (!school)
        throw ApiError::notFound(QStringLiteral("No school has this NPSN."));
    if (!store.schoolYears(school->npsn).contains(form.value(QStringLiteral("tahun")).toInt()))
        throw ApiError::notFound(
            QStringLiteral("The school has no budget year %1.").arg(form.value(QStringLiteral("tahun"))));
    return *school;
}

void check(DevStore& store, ApiExchange& ex)
{
    const auto form = ex.form({"npsn", "tahun", "email", "nama", "password", "telepon"});
    const SchoolRecord school = registrationSchool(store, form);
    const QString email = form.value(QStringLiteral("email"));
    // An address counts as taken only when an active user of another school has it, compared
    // without case, so the school's own user may reuse it.
    Statement taken(store.db(), QStringLiteral("select 1 from pengguna where lower(email) = lower(?) and npsn <> ? "
                                               "and is_aktif = 1"));
    taken.bind(1, email).bind(2, school.npsn);
    const bool validEmail = FormText::isEmailAddress(email) && !taken.step();
    // userAktif reports whether the school already has an active user; validEmail is 1 only for a
    // well-formed address that is not taken.
    ex.answer(NameValueList::make({{QStringLiteral("userAktif"), hasActiveUser(store, school.npsn) ? "1" : "0"},
                                   {QStringLiteral("validEmail"), validEmail ? "1" : "0"}}));
}

void registerUser(DevStore& store, ApiExchange& ex)
{
    const auto form = ex.form({"npsn", "tahun", "email", "nama", "password", "telepon"});
    const SchoolRecord school = registrationSchool(store, form);
    // The e-mail is trimmed before it is checked and stored; the password is used as typed.
    const QString email = form.value(QStringLiteral("email")).trimmed();
    const QString password = form.value(QStringLiteral("password"));
    if (!FormText::isEmailAddress(email))
        throw ApiError::badRequest(QStringLiteral("\"email\" is not an e-mail address"));
    if (password.isEmpty())
        throw ApiError::badRequest(QStringLiteral("\"password\" is empty"));
    // A school that already has an active user gets null, and nothing changes.
    if (hasActiveUser(store, school.npsn))
        return ex.answerNull();

    const QString user = ServerIds::newGuid();
    const QString instansiPengguna = ServerIds::newGuid();
    const QString userRole = ServerIds::newGuid();
    const QString now = Clock::nowText();
    // The user row and the school accounts' password are committed together.
    Transaction tx(store.db());
    Statement st(store.db(), QStringLiteral("insert into pengguna (pengguna_id, npsn, email, nama, telepon, password, "
                                            "instansi_pengguna_id, userrole_id, is_aktif, create_date, last_update) "
                                            "values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"));
    st.bind(1, user).bind(2, school.npsn).bind(3, email).bind(4, form.value(QStringLiteral("nama")));
    // The password column holds Md5Hex of the typed password, not the password itself.
    st.bind(5, form.value(QStringLiteral("telepon"))).bind(6, Md5Hex(password)).bind(7, instansiPengguna);
    st.bind(8, userRole).bind(9, now).bind(10, now).execute();
    // The typed password becomes the password of the school's accounts (NPSN + year).
    SchoolAccounts(store).setPassword(school.npsn, password);
    tx.commit();
    // instansi_id comes from ServerIds::nameBased on "instansi:" plus the NPSN rather than a fresh
    // GUID; updater_id repeats pengguna_id.
    ex.answer(NameValueList::make(
        {{QStringLiteral("pengguna_id"), user},
         {QStringLiteral("instansi_pengguna_id"), instansiPengguna},
         {QStringLiteral("userrole_id"), userRole},
         {QStringLiteral("instansi_id"), ServerIds::nameBased(QStringLiteral("instansi:") + school.npsn)},
         {QStringLiteral("sekolah_id"), school.sekolahId},
         {QStringLiteral("updater_id"), user}}));
}

// The active user of the school with this e-mail, compared without case, or empty text when there
// is none.
QString userByEmail(DevStore& store, const QString& npsn, const QString& email)
{
    Statement st(store.db(),
                 QStringLiteral("select pengguna_id from pengguna where npsn = ? and lower(email) = lower(?) "
                                "and is_aktif = 1"));
    st.bind(1, npsn).bind(2, email);
    return st.step() ? st.text(0) : QString();
}

// The school comes from the token, not the form. A known e-mail updates that user; an unknown one
// adds a user only when the school has no active user, and otherwise answers null. The answer is
// the user id as a JSON string.
void registerSessionUser(DevStore& store, ApiExchange& ex)
{
    const auto form = ex.form({"email", "nama", "password", "telepon"});
    const QString npsn = ex.token().npsn;
    const QString email = form.value(QStringLiteral("email")).trimmed();
    if (!FormText::isEmailAddress(email))
        throw ApiError::badRequest(QStringLiteral("\"email\" is not an e-mail address"));
    const QString now = Clock::nowText();
    QString user = userByEmail(store, npsn, email);
    if (user.isEmpty()) {
        if (hasActiveUser(store, npsn))
            return ex.answerNull();
        user = ServerIds::newGuid();
        Statement st(store.db(),
                     QStringLiteral("insert into pengguna (pengguna_id, npsn, email, nama, telepon, password, "
                                    "instansi_pengguna_id, userrole_id, is_aktif, create_date, last_update) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"));
        st.bind(1, user).bind(2, npsn).bind(3, email).bind(4, form.value(QStringLiteral("nama")));
        st.bind(5, form.value(QStringLiteral("telepon"))).bind(6, form.value(QStringLiteral("password")));
        // The instansi and role ids are fresh GUIDs and are not returned.
        st.bind(7, ServerIds::newGuid()).bind(8, ServerIds::newGuid()).bind(9, now).bind(10, now).execute();
    } else {
        // The password field carries the digest the program stores, as it is.
        Statement st(store.db(),
                     QStringLiteral("update pengguna set nama = ?, telepon = ?, password = ?, last_update = ? "
                                    "where pengguna_id = ?"));
        st.bind(1, form.value(QStringLiteral("nama"))).bind(2, form.value(QStringLiteral("telepon")));
        st.bind(3, form.value(QStringLiteral("password"))).bind(4, now).bind(5, user).execute();
    }
    ex.answer(user.toStdString());
}

void fileResetRequest(DevStore& store, ApiExchange& ex)
{
    const auto form = ex.form({"pengguna_id", "updater_id", "nama", "email", "create_date", "last_update"});
    // Both stamps must be 14 digits, such as "20240131080000". They are only checked: the
    // request's create_date is the server's clock.
    static const QRegularExpression stamp(QStringLiteral("^\\d{14}$"));
    for (const char* name : {"create_date", "last_update"}) {
        if (!stamp.match(form.value(QLatin1String(name))).hasMatch())
            throw ApiError::badRequest(QStringLiteral("\"%1\" must be yyyymmddhhnnss").arg(QLatin1String(name)));
    }
    // pengguna_id is looked up in canonical form; updater_id is only checked.
    const QString user = ServerIds::canonical(form.value(QStringLiteral("pengguna_id")));
    if (user.isEmpty() || ServerIds::canonical(form.value(QStringLiteral("updater_id"))).isEmpty())
        throw ApiError::badRequest(QStringLiteral("\"pengguna_id\" and \"updater_id\" must be GUID text"));
    // The user must exist, must belong to the token's school when the token is a school token, and
    // must have the sent e-mail without regard to case; each failure gives the same 404.
    Statement st(store.db(), QStringLiteral("select npsn, email from pengguna where pengguna_id = ?"));
    st.bind(1, user);
    // A school account may only ask for its own users; the service account for anyone's.
    if (!st.step() || (ex.token().isSchool() && st.text(0) != ex.token().npsn) ||
        st.text(1).compare(form.value(QStringLiteral("email")), Qt::CaseInsensitive) != 0)
        throw ApiError::notFound(QStringLiteral("No such user."));
    const QString npsn = st.text(0);
    Statement pending(store.db(), QStringLiteral("select 1 from reset_request where pengguna_id = ? and status = 0"));
    pending.bind(1, user);
    // A user with a pending request (status 0) gets no second one, and the answer is 1 either way,
    // so asking twice files one request.
    if (!pending.step()) {
        Statement add(store.db(),
                      QStringLiteral("insert into reset_request (npsn, pengguna_id, email, nama, create_date) "
                                     "values (?, ?, ?, ?, ?)"));
        add.bind(1, npsn).bind(2, user).bind(3, form.value(QStringLiteral("email")));
        add.bind(4, form.value(QStringLiteral("nama"))).bind(5, Clock::nowText()).execute();
    }
    ex.answerOne();
}

// Reports the latest request of the token's school, by highest id, or null when it has never filed
// one.
void resetStatus(DevStore& store, ApiExchange& ex)
{
    ex.requireNoQuery();
    Statement st(store.db(), QStringLiteral("select status, pengguna_id, password from reset_request where npsn = ? "
                                            "order by id desc limit 1"));
    st.bind(1, ex.token().npsn);
    if (!st.step())
        return ex.answerNull();
    // response_reset is the status as text, such as "0" or "1"; pengguna_id and password are added
    // only for status 1.
    Json answer{{"response_reset", QString::number(st.integer(0)).toStdString()}};
    if (st.integer(0) == 1) {
        answer["pengguna_id"] = st.text(1).toStdString();
        answer["password"] = st.text(2).toStdString();
    }
    ex.answer(answer);
}

} // namespace

namespace UserEndpoints {

// check, register and filing a reset use Access::Token, and fileResetRequest itself tells school
// tokens from others; the routes that read ex.token().npsn use Access::School.
void registerOn(Router& router, DevStore& store)
{
    router.post("/api/users/check", Router::Access::Token, [&store](ApiExchange& ex) { check(store, ex); });
    router.post("/api/users/register", Router::Access::Token, [&store](ApiExchange& ex) { registerUser(store, ex); });
    router.post("/api/users/pengguna", Router::Access::School,
                [&store](ApiExchange& ex) { registerSessionUser(store, ex); });
    router.get("/api/users/pengguna", Router::Access::School, [&store](ApiExchange& ex) {
        // The e-mail comes from the query string; the answer is the user id as a JSON string, or
        // null.
        const QString user = userByEmail(store, ex.token().npsn, ex.query({"email"}).value(QStringLiteral("email")));
        if (user.isEmpty())
            return ex.answerNull();
        ex.answer(user.toStdString());
    });
    router.post("/api/users/reset", Router::Access::Token, [&store](ApiExchange& ex) { fileResetRequest(store, ex); });
    router.get("/api/users/reset", Router::Access::School, [&store](ApiExchange& ex) { resetStatus(store, ex); });
}

} // namespace UserEndpoints
