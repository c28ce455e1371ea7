// Upload pages, synchronisation sessions and their finals, the months the server holds.
#include "DevserverHarness.h"
#include "PlanRows.h"

namespace {

// Registers a school before each test and keeps its token, which every upload, read and session
// below sends as bearer.
class DevserverUploads : public DevserverTest
{
protected:
    // A failed registration stops the test at once, since every step below needs the token.
    void SetUp() override
    {
        DevserverTest::SetUp();
        m_school = registerSchool();
        ASSERT_FALSE(m_school.isEmpty());
    }

    // Posts the rows as a JSON page with the school's token.
    HttpReply upload(const char* path, const Json& rows) const { return postJson(QLatin1String(path), rows, m_school); }

    // Reads back the budgets the server holds for the token's school and year.
    Json budgetsAtServer() const { return parseJson(get(QStringLiteral("/api/anggaran/last"), m_school)); }

    // Opens a sync session of the given type; these four form fields are exactly what the endpoint
    // accepts.
    HttpReply init(const QString& type, const QString& token) const
    {
        return postForm(QStringLiteral("/api/sync/init"),
                        {{QStringLiteral("type_session"), type},
                         {QStringLiteral("time_local"), QStringLiteral("20230301090000")},
                         {QStringLiteral("pengguna_id"), PlanRows::newId()},
                         {QStringLiteral("versi"), QStringLiteral("3.4.288")}},
                        token);
    }

    // Bearer token of the school registered in SetUp.
    QString m_school;
};

// Rows are kept by their key, so sending the same page twice leaves the stored budgets as they
// were, and changing a row replaces it.
TEST_F(DevserverUploads, PagesAreStoredByKeySoThatSendingAgainChangesNothing)
{
    const QString a = PlanRows::newId(), b = PlanRows::newId();
    Json page = Json::array({PlanRows::budget(a, 1, SdSchoolId), PlanRows::budget(b, 3, SdSchoolId)});
    ASSERT_EQ(upload("/api/anggaran", page).text(), QStringLiteral("1"));
    const Json first = budgetsAtServer();
    ASSERT_EQ(first.size(), 2u);
    // mid(1, 36) takes the 36 GUID characters after the first character; the server answers them
    // in lower case.
    EXPECT_EQ(first[0].value("id_anggaran", ""), a.mid(1, 36).toLower().toStdString());

    EXPECT_EQ(upload("/api/anggaran", page).text(), QStringLiteral("1"));
    EXPECT_EQ(budgetsAtServer(), first);

    // The second budget is both changed and soft-deleted; it drops out of the list, while the
    // upload record still counts 2 rows, 1 deleted.
    page[1]["jumlah"] = 31000000;
    page[1]["soft_delete"] = 1;
    EXPECT_EQ(upload("/api/anggaran", page).text(), QStringLiteral("1"));
    const Json changed = budgetsAtServer();
    ASSERT_EQ(changed.size(), 1u) << "the deleted budget is no longer listed";
    EXPECT_EQ(admin({"uploads", "--npsn", SdNpsn})
                  .out.contains(QStringLiteral("/api/anggaran\t20301234\t2023\t2 rows\t1 deleted")),
              true);
}

// One row is sent to each upload endpoint, and a row that names a school is sent again with
// another school's id.
TEST_F(DevserverUploads, EveryUploadEndpointTakesItsPage)
{
    const QString budget = PlanRows::newId(), item = PlanRows::newId(), month = PlanRows::newId();
    const QList<std::pair<const char*, Json>> pages = {
        {"/api/sekolah/penjab", PlanRows::penjab(PlanRows::newId(), SdSchoolId)},
        {"/api/anggaran", PlanRows::budget(budget, 1, SdSchoolId)},
        {"/api/rapbs", PlanRows::item(item, budget, SdSchoolId, PlanRows::newId(), "5.1.02.01.01.0024", "", 1000)},
        {"/api/rapbs/periode", PlanRows::month(month, item, 81, 2000)},
        {"/api/rapbs/ptk", PlanRows::staffLink(item, PlanRows::newId())},
        {"/api/bku/aktivasi", PlanRows::activation(budget, 81, 1000)},
        {"/api/bku/kasumumnota", PlanRows::note(PlanRows::newId())},
        {"/api/bku/kasumum", PlanRows::ledger(PlanRows::newId(), budget, "2023-01-05", "4", 2000, month)},
    };
    for (const auto& [path, row] : pages) {
        SCOPED_TRACE(path);
        const HttpReply r = upload(path, Json::array({row}));
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.text(), QStringLiteral("1"));
        // Pages of another school's rows are refused where rows name their school.
        if (row.contains("sekolah_id")) {
            Json foreign = row;
            foreign["sekolah_id"] = PlanRows::newId().toStdString();
            EXPECT_EQ(upload(path, Json::array({foreign})).status, 403);
        }
    }
}

// Each page holds one good row beside one bad row, so the test shows that the whole page is
// refused and not just the bad row.
TEST_F(DevserverUploads, APageThatIsNotAnArrayOfProperRowsIsRefusedWhole)
{
    const Json good = PlanRows::budget(PlanRows::newId(), 1, SdSchoolId);
    // A valid budget row with one key set to the given value.
    const auto with = [&](const char* key, const Json& value) {
        Json row = PlanRows::budget(PlanRows::newId(), 3, SdSchoolId);
        row[key] = value;
        return row;
    };
    Json missing = PlanRows::budget(PlanRows::newId(), 3, SdSchoolId);
    missing.erase("is_revisi");
    struct Case
    {
        const char* name;
        QByteArray body;
        QString contentType;
        long status;
    };
    const QString json = QStringLiteral("application/json");
    // Puts the good row first, then the row under test.
    const auto page = [&](const Json& second) { return QByteArray::fromStdString(Json::array({good, second}).dump()); };
    const Case cases[] = {
        {"not JSON", "[{\"id_anggaran\":", json, 400},
        {"empty body", "", json, 400},
        {"an object", QByteArray::fromStdString(good.dump()), json, 400},
        {"an array of numbers", "[1,2,3]", json, 400},
        {"a row is an array", page(Json::array({1})), json, 400},
        {"a key is missing", page(missing), json, 400},
        {"an unknown key", page(with("catatan", "x")), json, 400},
        {"text where a number belongs", page(with("jumlah", "216000000")), json, 400},
        {"a fraction where an integer belongs", page(with("is_revisi", 1.5)), json, 400},
        {"an identifier that is no GUID", page(with("id_anggaran", "anggaran-1")), json, 400},
        {"a date without the T", page(with("create_date", "2023-03-01 09:00:00")), json, 400},
        {"null where the key is required", page(with("is_aktif", nullptr)), json, 400},
        {"text/plain", QByteArray::fromStdString(Json::array({good}).dump()), QStringLiteral("text/plain"), 415},
        {"form body", "id_anggaran=1", QStringLiteral("application/x-www-form-urlencoded"), 415},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpCall call = HttpCall::get(url(QStringLiteral("/api/anggaran")));
        // Posts the raw body so that non-JSON text and other content types can be sent.
        call.post(c.body, c.contentType).bearer(m_school);
        const HttpReply r = call.send();
        EXPECT_EQ(r.status, c.status) << r.text().toStdString();
        EXPECT_NE(r.text(), QStringLiteral("1"));
        EXPECT_TRUE(parseJson(r).contains("Message"));
    }
    // The good rows of every refused page are gone too.
    EXPECT_EQ(budgetsAtServer(), Json::array()) << "nothing of a refused page is kept, not even its good rows";
}

// For each session type, lists in order which finals answer "1"; a final answers once, and calling
// it again, or calling a final of another kind, does not give "1".
TEST_F(DevserverUploads, FinalsAnswerOneOnlyInsideAnOpenSessionOfTheirKind)
{
    const char* plan = "/api/sync/finalrapbs";
    const char* book = "/api/sync/finalbku";
    const char* singlePlan = "/api/sync/singlefinalrapbs";
    const char* singleBook = "/api/sync/singlefinalbku";
    const char* partial = "/api/sync/partialfinalbku";
    struct Step
    {
        const char* path;
        bool one;
    };
    // Type 1 takes the plan and book finals, type 2 the single plan and book finals, types 3 and 4
    // the partial book final.
    const QList<std::pair<QString, QList<Step>>> sessions = {
        {QStringLiteral("1"), {{singlePlan, false}, {partial, false}, {plan, true}, {book, true}, {book, false}}},
        {QStringLiteral("2"), {{plan, false}, {singlePlan, true}, {singleBook, true}, {singlePlan, false}}},
        {QStringLiteral("3"), {{book, false}, {partial, true}, {partial, false}}},
        {QStringLiteral("4"), {{singleBook, false}, {partial, true}}},
    };
    for (const auto& [type, steps] : sessions) {
        SCOPED_TRACE("type_session " + type.toStdString());
        // Each type gets a fresh token, so the 409 before init also shows that no earlier session
        // carries over.
        const QString token = this->token(QStringLiteral("203012342023"), schoolPassword());
        EXPECT_EQ(postEmpty(QLatin1String(plan), token).status, 409) << "no session yet";
        const HttpReply opened = init(type, token);
        ASSERT_EQ(opened.status, 200);
        ASSERT_TRUE(parseJson(opened).is_string());
        EXPECT_FALSE(parseJson(opened).get<std::string>().empty());
        // Sessions belong to the token that opened them.
        EXPECT_NE(postEmpty(QLatin1String(steps.last().path), m_school).text(), QStringLiteral("1"));
        for (const Step& s : steps) {
            const HttpReply r = postEmpty(QLatin1String(s.path), token);
            EXPECT_EQ(r.text() == QStringLiteral("1"), s.one) << s.path << ": " << r.text().toStdString();
        }
    }
    const QString token = this->token(QStringLiteral("203012342023"), schoolPassword());
    // Opens a session so that the 400 below comes from the body and not from a missing session.
    init(QStringLiteral("1"), token);
    HttpCall withBody = HttpCall::get(url(QLatin1String(plan)));
    withBody.post("x=1", QStringLiteral("application/x-www-form-urlencoded")).bearer(token);
    EXPECT_EQ(withBody.send().status, 400) << "a final takes an empty request";
}

// A session opens only on the exact four-field form: a wrong type, a short time stamp, an id that
// is no GUID, a missing field or an extra one each give 400.
TEST_F(DevserverUploads, SessionsOpenOnlyWithACompleteForm)
{
    const auto field = [](const char* name, const QString& value) {
        return std::pair{QString::fromLatin1(name), value};
    };
    const auto form = [&](const QString& type, const QString& time, const QString& user) {
        return QList<std::pair<QString, QString>>{field("type_session", type), field("time_local", time),
                                                  field("pengguna_id", user), field("versi", "3.4.288")};
    };
    const QString user = PlanRows::newId();
    const QString stamp = QStringLiteral("20230301090000");
    const QList<std::pair<const char*, QList<std::pair<QString, QString>>>> cases = {
        {"type 5", form(QStringLiteral("5"), stamp, user)},
        {"time without seconds", form(QStringLiteral("1"), QStringLiteral("202303010900"), user)},
        {"user id that is no GUID", form(QStringLiteral("1"), stamp, QStringLiteral("abc"))},
        {"versi missing", form(QStringLiteral("1"), stamp, user).mid(0, 3)},
        {"an extra field", form(QStringLiteral("1"), stamp, user) << field("npsn", SdNpsn)},
    };
    for (const auto& [name, fields] : cases)
        EXPECT_EQ(postForm(QStringLiteral("/api/sync/init"), fields, m_school).status, 400) << name;
    EXPECT_EQ(init(QStringLiteral("1"), m_school).status, 200);
    // The same fields sent as JSON are refused by content type.
    EXPECT_EQ(postJson(QStringLiteral("/api/sync/init"), Json{{"type_session", "1"}}, m_school).status, 415);
}

// The highest month counts only months activated with an amount; an activation with no amount
// leaves its month open.
TEST_F(DevserverUploads, MonthsHeldCountClosedMonthsAndDirectDeletionRemovesThem)
{
    const QString budget = PlanRows::newId();
    ASSERT_EQ(upload("/api/anggaran", Json::array({PlanRows::budget(budget, 1, SdSchoolId)})).text(),
              QStringLiteral("1"));
    const QString max = QStringLiteral("/api/bku/max?id_anggaran=") + budget;
    // With no activation the answer is "0".
    EXPECT_EQ(get(max, m_school).text(), QStringLiteral("0"));
    ASSERT_EQ(upload("/api/bku/aktivasi",
                     Json::array({PlanRows::activation(budget, 81, 5000000), PlanRows::activation(budget, 82, 4000000),
                                  PlanRows::activation(budget, 83, std::nullopt)}))
                  .text(),
              QStringLiteral("1"));
    ASSERT_EQ(
        upload("/api/bku/kasumum", Json::array({PlanRows::ledger(PlanRows::newId(), budget, "2023-02-10", "4", 1000)}))
            .text(),
        QStringLiteral("1"));
    // Months 81 and 82 have amounts and 83 has none, so the answer is 2.
    EXPECT_EQ(get(max, m_school).text(), QStringLiteral("2")) << "the open month 83 does not count";
    // A budget the server does not know also answers "0".
    EXPECT_EQ(get(QStringLiteral("/api/bku/max?id_anggaran=") + PlanRows::newId(), m_school).text(),
              QStringLiteral("0"));

    // The deletion is a DELETE with the month named both in the query and in a form body, and the
    // two must agree.
    const auto remove = [&](const QString& query, const QList<std::pair<QString, QString>>& fields) {
        HttpCall c = HttpCall::get(url(QStringLiteral("/api/bku/delete?") + query));
        c.post(formBody(fields), QStringLiteral("application/x-www-form-urlencoded"));
        c.method = QStringLiteral("DELETE");
        c.bearer(m_school);
        return c.send();
    };
    const QString query = QStringLiteral("id_anggaran=%1&id_periode=82").arg(budget);
    const auto fields = [&](const QString& id, const QString& month) {
        return QList<std::pair<QString, QString>>{{QStringLiteral("sekolah_id"), PlanRows::braced(SdSchoolId)},
                                                  {QStringLiteral("id_anggaran"), id},
                                                  {QStringLiteral("periode"), month}};
    };
    // The query names month 82 while the form names 83, so it is refused.
    EXPECT_EQ(remove(query, fields(budget, QStringLiteral("83"))).status, 400) << "form and query disagree";
    const QString unknown = PlanRows::newId();
    EXPECT_EQ(remove(QStringLiteral("id_anggaran=%1&id_periode=82").arg(unknown), fields(unknown, QStringLiteral("82")))
                  .status,
              404);
    const HttpReply removed = remove(query, fields(budget, QStringLiteral("82")));
    EXPECT_EQ(removed.text(), QStringLiteral("1"));
    // Removing month 82 leaves one closed month, and the single ledger row uploaded is now listed
    // as deleted.
    EXPECT_EQ(get(max, m_school).text(), QStringLiteral("1"));
    EXPECT_TRUE(admin({"uploads"}).out.contains(QStringLiteral("/api/bku/kasumum\t20301234\t2023\t1 rows\t1 deleted")));
}

} // namespace
