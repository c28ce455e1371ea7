// "/token" (OAuth 2.0 password grant) and the bearer token that every other endpoint but the probe needs.
#include "DevserverHarness.h"

#include <QUrl>

namespace {

// Adds raw requests to "/token" on top of the harness, so that body, content type and
// Authorization header can each be set wrong on their own.
class DevserverToken : public DevserverTest
{
protected:
    // Sends the body with the given content type; an empty authorization sends no Authorization
    // header at all.
    HttpReply grant(const QByteArray& body,
                    const QString& contentType = QStringLiteral("application/x-www-form-urlencoded"),
                    const QString& authorization = QString()) const
    {
        HttpCall c = HttpCall::get(url(QStringLiteral("/token")));
        c.post(body, contentType);
        if (!authorization.isEmpty())
            c.header(QStringLiteral("Authorization"), authorization);
        return c.send();
    }

    // Form-encoded password grant with exactly the three parameters the endpoint requires; the
    // cases below add to it to test repeated and unknown parameters.
    static QByteArray passwordGrant(const QString& user, const QString& password)
    {
        return formBody({{QStringLiteral("grant_type"), QStringLiteral("password")},
                         {QStringLiteral("username"), user},
                         {QStringLiteral("password"), password}});
    }

    // Base64 of the UTF-8 pair after "Basic "; "a:b", for example, gives "Basic YTpi".
    static QString basic(const QString& pair)
    {
        return QStringLiteral("Basic ") + QString::fromLatin1(pair.toUtf8().toBase64());
    }
};

// Two deployment accounts and two year accounts of one school must each get a token.
TEST_F(DevserverToken, GrantsTokensToTheDeploymentAndSchoolAccounts)
{
    const DeploymentSettings& s = settings();
    // Only 2023 is registered, yet the 2021 account below shares the password.
    registerSchool(QLatin1String(SdNpsn), 2023);
    // Both kinds of account go through the same checks in the loop: the deployment's configured
    // pairs and the NPSN-plus-year names with the school's password.
    const QList<std::pair<QString, QString>> accounts = {
        {s.registrationUser, s.registrationPassword},
        {s.serviceUser, s.servicePassword},
        {QStringLiteral("203012342023"), schoolPassword()},
        {QStringLiteral("203012342021"), schoolPassword()}, // every year of the school shares the password
    };
    for (const auto& [user, password] : accounts) {
        SCOPED_TRACE(user.toStdString());
        const HttpReply r = grant(passwordGrant(user, password));
        ASSERT_EQ(r.status, 200) << r.text().toStdString();
        EXPECT_TRUE(r.contentType.startsWith(QLatin1String("application/json")));
        // The grant carries a token, so the answer must not be cached.
        EXPECT_EQ(r.header(QStringLiteral("Cache-Control")), QStringLiteral("no-store"));
        const Json body = parseJson(r);
        EXPECT_EQ(body.value("token_type", ""), "bearer");
        // A token shorter than 32 characters fails the test.
        EXPECT_GE(body.value("access_token", "").size(), 32u);
        EXPECT_GT(body.value("expires_in", 0), 0);
        // No refresh token is given, so a client gets a new token by making the grant again.
        EXPECT_FALSE(body.contains("refresh_token"));
    }
}

// Each case names the status and the OAuth error code the server must give; every refusal must
// also carry a description and no token.
TEST_F(DevserverToken, RefusesWithTheOAuthErrorOfEachFault)
{
    const DeploymentSettings& s = settings();
    registerSchool(QLatin1String(SdNpsn), 2023);
    // One refused grant: its request parts and the status and error code expected back.
    struct Case
    {
        const char* name;
        QByteArray body;
        QString contentType;
        QString authorization;
        long status;
        const char* error;
    };
    const QString form = QStringLiteral("application/x-www-form-urlencoded");
    // Grant and request errors give 400; only the client checks, by Basic header or by client_id
    // and client_secret in the body, give 401 invalid_client.
    const Case cases[] = {
        {"wrong password", passwordGrant(s.registrationUser, QStringLiteral("wrong")), form, {}, 400, "invalid_grant"},
        {"unknown user", passwordGrant(QStringLiteral("nobody"), QStringLiteral("x")), form, {}, 400, "invalid_grant"},
        {"school account, wrong password",
         passwordGrant(QStringLiteral("203012342023"), QStringLiteral("x")),
         form,
         {},
         400,
         "invalid_grant"},
        {"school account, year the school lacks",
         passwordGrant(QStringLiteral("203012342018"), schoolPassword()),
         form,
         {},
         400,
         "invalid_grant"},
        {"unregistered school",
         passwordGrant(QStringLiteral("205043212023"), schoolPassword()),
         form,
         {},
         400,
         "invalid_grant"},
        {"no grant_type", "username=a&password=b", form, {}, 400, "invalid_request"},
        {"other grant", "grant_type=client_credentials", form, {}, 400, "unsupported_grant_type"},
        {"no password", "grant_type=password&username=a", form, {}, 400, "invalid_request"},
        {"repeated parameter",
         passwordGrant(s.serviceUser, s.servicePassword) + "&username=x",
         form,
         {},
         400,
         "invalid_request"},
        {"unknown parameter",
         passwordGrant(s.serviceUser, s.servicePassword) + "&role=admin",
         form,
         {},
         400,
         "invalid_request"},
        {"JSON body", R"({"grant_type":"password"})", QStringLiteral("application/json"), {}, 400, "invalid_request"},
        {"wrong client in Basic", passwordGrant(s.serviceUser, s.servicePassword), form,
         basic(QStringLiteral("intruder:secret")), 401, "invalid_client"},
        {"wrong client secret in body",
         passwordGrant(s.serviceUser, s.servicePassword) + "&client_id=" + QUrl::toPercentEncoding(s.clientId) +
             "&client_secret=bad",
         form,
         {},
         401,
         "invalid_client"},
    };
    // SCOPED_TRACE labels every failure with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply r = grant(c.body, c.contentType, c.authorization);
        EXPECT_EQ(r.status, c.status) << r.text().toStdString();
        const Json body = parseJson(r);
        EXPECT_EQ(body.value("error", ""), c.error);
        EXPECT_FALSE(body.value("error_description", "").empty());
        EXPECT_FALSE(body.contains("access_token"));
        // The WWW-Authenticate challenge comes with a 401 and with no other status.
        EXPECT_EQ(r.header(QStringLiteral("WWW-Authenticate")).isEmpty(), c.status != 401);
    }
}

// Either pair in a Basic header is taken with the same password grant, and a charset parameter on
// the form content type is accepted.
TEST_F(DevserverToken, AcceptsTheClientOrTheOwnerPairAsBasicAuthentication)
{
    const DeploymentSettings& s = settings();
    // The body holds the owner's pair, so the Basic header here is checked beside it and not
    // instead of it.
    const QByteArray body = passwordGrant(s.serviceUser, s.servicePassword);
    const QString form = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");
    // The client pair is the usual form of Basic authentication on a grant.
    EXPECT_EQ(grant(body, form, basic(s.clientId + QLatin1Char(':') + s.clientSecret)).status, 200);
    // The program repeats a challenged request with the resource owner's pair as HTTP credentials.
    EXPECT_EQ(grant(body, form, basic(s.serviceUser + QLatin1Char(':') + s.servicePassword)).status, 200);
}

// Each of the 41 endpoints is tried with each of the 4 bad credentials, 164 requests in all, and
// each must get 401, a Bearer challenge and a JSON "Message".
TEST_F(DevserverToken, EveryEndpointButTheProbeNeedsAValidBearerToken)
{
    const QList<std::pair<const char*, const char*>> endpoints = {
        {"GET", "/api/utils/config"},
        {"GET", "/api/utils/listtahun?npsn=20301234"},
        {"POST", "/api/users/check"},
        {"POST", "/api/users/register"},
        {"POST", "/api/users/pengguna"},
        {"GET", "/api/users/pengguna?email=a@b.c"},
        {"GET", "/api/users/reset"},
        {"POST", "/api/users/reset"},
        {"GET", "/api/sekolah"},
        {"GET", "/api/sekolah/param?npsn=20301234&tahun=2023"},
        {"GET", "/api/sekolah/config"},
        {"GET", "/api/sekolah/ptk"},
        {"POST", "/api/sekolah/penjab"},
        {"GET", "/api/referensi/wilayahsekolah"},
        {"GET", "/api/referensi/kode?last_update=19010101000000"},
        {"GET", "/api/referensi/rekening?last_update=19010101000000"},
        {"GET", "/api/referensi/barang?last_update=19010101000000"},
        {"GET", "/api/referensi/transfer?last_update=19010101000000"},
        {"GET", "/api/report/list"},
        {"GET", "/api/report/download?filename=rka-unit-2023.fr3"},
        {"GET", "/api/anggaran/pagu?id_sumber_dana=1"},
        {"GET", "/api/anggaran/last"},
        {"POST", "/api/anggaran"},
        {"POST", "/api/rapbs"},
        {"POST", "/api/rapbs/periode"},
        {"POST", "/api/rapbs/ptk"},
        {"POST", "/api/bku/aktivasi"},
        {"POST", "/api/bku/kasumumnota"},
        {"POST", "/api/bku/kasumum"},
        {"GET", "/api/bku/salur"},
        {"GET", "/api/bku/max?id_anggaran=x"},
        {"DELETE", "/api/bku/delete?id_anggaran=x&id_periode=81"},
        {"POST", "/api/bku/requestdelete"},
        {"GET", "/api/bku/requestdelete?approval_id=x"},
        {"POST", "/api/sync/init"},
        {"GET", "/api/sync/validasirapbs"},
        {"POST", "/api/sync/finalrapbs"},
        {"POST", "/api/sync/singlefinalrapbs"},
        {"POST", "/api/sync/finalbku"},
        {"POST", "/api/sync/singlefinalbku"},
        {"POST", "/api/sync/partialfinalbku"},
    };
    // The Basic header and the empty "Bearer " check that the scheme and a non-empty token are
    // both required.
    const QList<std::pair<const char*, QString>> credentials = {
        {"no header", QString()},
        {"unknown token", QStringLiteral("Bearer not-a-token-of-this-server")},
        {"Basic instead of Bearer", QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("a:b").toBase64())},
        {"empty bearer", QStringLiteral("Bearer ")},
    };
    for (const auto& [method, path] : endpoints) {
        for (const auto& [what, authorization] : credentials) {
            SCOPED_TRACE(std::string(method) + " " + path + ", " + what);
            HttpCall c = HttpCall::get(url(QLatin1String(path)));
            // POST endpoints get an empty body so that the refusal comes from the missing token
            // and not from a missing Content-Length.
            if (qstrcmp(method, "POST") == 0)
                c.post(QByteArray(), QString()); // with "Content-Length: 0", as every client sends it
            // The method is set after post() so that the DELETE entry is sent as DELETE.
            c.method = QLatin1String(method);
            if (!authorization.isEmpty())
                c.header(QStringLiteral("Authorization"), authorization);
            const HttpReply r = c.send();
            EXPECT_EQ(r.status, 401);
            EXPECT_TRUE(r.header(QStringLiteral("WWW-Authenticate")).startsWith(QLatin1String("Bearer")));
            EXPECT_TRUE(parseJson(r).contains("Message"));
        }
    }
    // The probe still answers without a token.
    EXPECT_EQ(get(QStringLiteral("/api/utils/infoconnection")).text(), QStringLiteral("1"));
}

// A registration token is valid but is no school account, so school data answers 403 and not 401.
TEST_F(DevserverToken, SchoolDataNeedsTheTokenOfASchoolAccount)
{
    const QString registration = registrationToken();
    ASSERT_FALSE(registration.isEmpty());
    // Paths from the school, budget, ledger and staff groups each give 403.
    for (const char* path : {"/api/sekolah", "/api/anggaran/last", "/api/bku/salur", "/api/sekolah/ptk"})
        EXPECT_EQ(get(QLatin1String(path), registration).status, 403) << path;
    // The token tells the school and year: the same path answers for the year of the token.
    const QString school2022 = [&] {
        // Only 2023 is registered, yet a 2022 token is issued, and the data it gets is that of
        // 2022.
        registerSchool(QLatin1String(SdNpsn), 2023);
        return token(QStringLiteral("203012342022"), schoolPassword());
    }();
    EXPECT_EQ(parseJson(get(QStringLiteral("/api/sekolah"), school2022)).value("jumlah_siswa", 0), 238);
}

} // namespace
