// "/api/sync/validasirapbs": the work-paper checks counted over the uploaded plan.
#include "DevserverHarness.h"
#include "PlanRows.h"

#include <optional>

namespace {

// One field per category that the endpoint reports; all start at zero, so an expected value of {}
// means no finding in any category.
struct Counts
{
    int rekening = 0, barang = 0, kode = 0, guru = 0, harga = 0;
};

class DevserverValidation : public DevserverTest
{
protected:
    void SetUp() override
    {
        DevserverTest::SetUp();
        m_school = registerSchool();
        ASSERT_FALSE(m_school.isEmpty());
        // The reference rows are fetched once per test, and later helpers pick their codes and
        // goods from these copies.
        m_codes = rows(QStringLiteral("/api/referensi/kode"));
        m_goods = rows(QStringLiteral("/api/referensi/barang"));
        m_staff = parseJson(get(QStringLiteral("/api/sekolah/ptk"), m_school));
    }

    Json rows(const QString& path) const
    {
        // unzipRows unpacks the packed response body into the JSON array of rows that the helpers
        // iterate.
        return unzipRows(get(path + QStringLiteral("?last_update=19010101000000"), m_school).body);
    }

    // An activity code of the school's form of education (level 3, live, paid from BOS).
    QString code(bool teacherPay, int skip = 0) const
    {
        // Every filter is checked before skip-- runs, so skip counts only matching codes. For
        // example, code(false, 1) passes over the first live non-honorarium code and returns the
        // second. A teacher-pay code needs the "12" honorarium segment and "guru" in its text. A
        // plain code must be neither.
        for (const Json& c : m_codes) {
            const QString id = QString::fromStdString(c.value("id_kode", ""));
            const QString text = QString::fromStdString(c.value("uraian_kode", ""));
            const bool honorarium = id.mid(3, 2) == QLatin1String("12");
            const bool pay = honorarium && text.contains(QLatin1String("guru"), Qt::CaseInsensitive);
            if (c.value("bentuk_pendidikan_id", 0) == 5 && c.value("id_level_kode", 0) == 3 &&
                c["expired_date"].is_null() && c.value("is_bos_pusat", 0) == 1 && pay == teacherPay &&
                (teacherPay || !honorarium) && skip-- == 0)
                return QString::fromStdString(c.value("id_ref_kode", ""));
        }
        // ADD_FAILURE does not stop the test, so callers go on with an empty id and fail later on
        // their own expectations.
        ADD_FAILURE() << "no suitable activity code";
        return QString();
    }

    // Goods with both price limits, of the n-th account that has such goods.
    const Json& goods(int n) const
    {
        // lastAccount holds only the last accepted account, so each accepted row differs from the
        // one before it. This means goods(0) and goods(1) always belong to different accounts.
        std::string lastAccount;
        for (const Json& g : m_goods) {
            if (!g["batas_atas"].is_number() || !g["batas_bawah"].is_number() || g.value("batas_atas", 0.0) <= 0 ||
                g.value("kode_rekening", "") == lastAccount || !g["expired_date"].is_null())
                continue;
            lastAccount = g.value("kode_rekening", "");
            if (n-- == 0)
                return g;
        }
        // A static is returned so that the reference handed back stays valid after a miss. Hits
        // are references into m_goods.
        static const Json none;
        ADD_FAILURE() << "no goods with price limits";
        return none;
    }

    QString staffMember(bool deleted) const
    {
        for (const Json& p : m_staff) {
            // The integer division accepts jenis_ptk_tolip values 10 to 19. For example, 12/10 is
            // 1 and is accepted, while 21/10 is 2 and is rejected. The first match is returned, so
            // repeated calls give the same id.
            if ((p.value("soft_delete", 0) == 1) == deleted && p.value("jenis_ptk_tolip", 0) / 10 == 1)
                return QString::fromStdString(p.value("ptk_id", ""));
        }
        ADD_FAILURE() << "no such staff member";
        return QString();
    }

    Counts validation() const
    {
        // A missing key reads as -1, which never matches an expected count. countValidation and
        // isError are checked against the sum of four categories, which leaves out guru. A
        // guru-only result such as {0,0,0,1,0} must therefore report a count of 0 and no error.
        const Json v = parseJson(get(QStringLiteral("/api/sync/validasirapbs"), m_school));
        const Counts c{v.value("validationRekening", -1), v.value("validationBarang", -1),
                       v.value("validationKode", -1), v.value("validationGuru", -1), v.value("validationHarga", -1)};
        EXPECT_EQ(v.value("countValidation", -1), c.rekening + c.barang + c.kode + c.harga);
        EXPECT_EQ(v.value("isError", false), c.rekening + c.barang + c.kode + c.harga > 0);
        return c;
    }

    void post(const char* path, const Json& rows) const
    {
        // A failed ASSERT returns only from this helper, so the calling test keeps running. The
        // path in the message shows which post was refused.
        ASSERT_EQ(postJson(QLatin1String(path), rows, m_school).text(), QStringLiteral("1")) << path;
    }

    QString m_school;
    Json m_codes, m_goods, m_staff;
};

TEST_F(DevserverValidation, CountsEachItemInTheFirstCategoryItMatches)
{
    // These are two goods with price limits from different accounts. Only the second account is
    // expired below, so plain stays sound.
    const Json& plain = goods(0);
    const Json& other = goods(1);
    const QString plainAccount = QString::fromStdString(plain.value("kode_rekening", ""));
    const QString otherAccount = QString::fromStdString(other.value("kode_rekening", ""));
    // The midpoint always lies within the limits. For example, limits of 1000 and 3000 give 2000.
    const double mid = (plain.value("batas_atas", 0.0) + plain.value("batas_bawah", 0.0)) / 2;
    const QString normal = code(false), expiredCode = code(false, 1), teacher = code(true);
    ASSERT_EQ(admin({"reference", "touch", "ref_rekening", otherAccount, "--expire"}).status, 0);
    // normal is the first matching code and expiredCode the second, so expiring one leaves the
    // other live.
    ASSERT_EQ(admin({"reference", "touch", "ref_kode", expiredCode, "--expire"}).status, 0);

    // The work paper under test revises an older budget, where spending exempts an item from categories 1-3.
    const QString older = PlanRows::newId(), budget = PlanRows::newId();
    post("/api/anggaran",
         Json::array({PlanRows::budget(older, 1, SdSchoolId, 0), PlanRows::budget(budget, 1, SdSchoolId, 1, older)}));
    struct Case
    {
        const char* name;
        QString code;
        QString account;
        QString goods;
        double price;
        QStringList staff; // ptk ids linked to the item
        bool spentBefore;
        Counts expected;
    };
    const std::string plainGoods = plain.value("id_barang", "");
    const QString g = QString::fromStdString(plainGoods);
    const QString og = QString::fromStdString(other.value("id_barang", ""));
    const double otherMid = (other.value("batas_atas", 0.0) + other.value("batas_bawah", 0.0)) / 2;
    // Each case differs from "a sound item" in one field, except the "account first" case. That
    // case combines an expired code with an expired account and expects only rekening, so an item
    // counts in the first category it matches.
    const Case cases[] = {
        {"a sound item", normal, plainAccount, g, mid, {}, false, {}},
        {"expired account", normal, otherAccount, og, otherMid, {}, false, {1, 0, 0, 0, 0}},
        {"expired account, spent before", normal, otherAccount, og, otherMid, {}, true, {}},
        {"goods not in the reference",
         normal,
         plainAccount,
         QStringLiteral("BRG-TIDAK-ADA"),
         mid,
         {},
         false,
         {0, 1, 0, 0, 0}},
        {"no goods where the account has some", normal, plainAccount, QString(), mid, {}, false, {0, 1, 0, 0, 0}},
        {"expired activity code", expiredCode, plainAccount, g, mid, {}, false, {0, 0, 1, 0, 0}},
        {"expired code and account: account first",
         expiredCode,
         otherAccount,
         og,
         otherMid,
         {},
         false,
         {1, 0, 0, 0, 0}},
        {"teacher pay without a teacher", teacher, plainAccount, QString(), mid, {}, false, {0, 0, 0, 1, 0}},
        {"teacher pay with a current teacher", teacher, plainAccount, QString(), mid, {staffMember(false)}, false, {}},
        {"teacher pay, one link deleted",
         teacher,
         plainAccount,
         QString(),
         mid,
         {staffMember(false), staffMember(true)},
         false,
         {0, 0, 0, 1, 0}},
        {"price above the upper limit",
         normal,
         plainAccount,
         g,
         plain.value("batas_atas", 0.0) + 1000,
         {},
         false,
         {0, 0, 0, 0, 1}},
        {"price below the lower limit",
         normal,
         plainAccount,
         g,
         plain.value("batas_bawah", 0.0) - 1000,
         {},
         false,
         {0, 0, 0, 0, 1}},
    };
    // Each iteration resends the previous item with soft_delete set. This leaves only the current
    // item live, so the counts belong to it alone.
    std::optional<Json> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same earlierMonth id goes to this item's month row and, in spentBefore cases, to the
        // ledger entry booked against the older budget.
        const QString item = PlanRows::newId(), month = PlanRows::newId(), earlierMonth = PlanRows::newId();
        Json items = Json::array({PlanRows::item(item, budget, SdSchoolId, c.code, c.account, c.goods, c.price)});
        if (previous) {
            (*previous)["soft_delete"] = 1; // one item under test at a time
            items.push_back(*previous);
        }
        // A copy is kept before posting, and that copy is what the next iteration marks as
        // deleted.
        previous = items[0];
        post("/api/rapbs", items);
        post("/api/rapbs/periode", Json::array({PlanRows::month(month, item, 82, c.price * 2, earlierMonth)}));
        Json links = Json::array();
        for (const QString& ptk : c.staff)
            links.push_back(PlanRows::staffLink(item, ptk));
        // Links are posted only when the case has staff, which keeps the empty array away from the
        // endpoint.
        if (!links.empty())
            post("/api/rapbs/ptk", links);
        if (c.spentBefore)
            post("/api/bku/kasumum",
                 Json::array({PlanRows::ledger(PlanRows::newId(), older, "2023-02-10", "4", 50000, earlierMonth)}));
        const Counts v = validation();
        EXPECT_EQ(v.rekening, c.expected.rekening);
        EXPECT_EQ(v.barang, c.expected.barang);
        EXPECT_EQ(v.kode, c.expected.kode);
        EXPECT_EQ(v.guru, c.expected.guru);
        EXPECT_EQ(v.harga, c.expected.harga);
    }
}

TEST_F(DevserverValidation, FundSourceRulesAndStaffLinksMultiplyCounts)
{
    // Activity codes that Kinerja money (12) may not pay for: is_komite differs from jenis_kinerja (1).
    QString refusedForKinerja;
    // The loop takes the first live level-3 code of form 5 that has is_komite 0 and is not an
    // honorarium. A missing is_komite reads as 1 and is skipped.
    for (const Json& c : m_codes) {
        if (c.value("bentuk_pendidikan_id", 0) == 5 && c.value("id_level_kode", 0) == 3 &&
            c.value("is_komite", 1) == 0 && c["expired_date"].is_null() &&
            QString::fromStdString(c.value("id_kode", "")).mid(3, 2) != "12") {
            refusedForKinerja = QString::fromStdString(c.value("id_ref_kode", ""));
            break;
        }
    }
    ASSERT_FALSE(refusedForKinerja.isEmpty());
    const Json& plain = goods(0);
    const QString account = QString::fromStdString(plain.value("kode_rekening", ""));
    const double mid = (plain.value("batas_atas", 0.0) + plain.value("batas_bawah", 0.0)) / 2;
    const QString budget = PlanRows::newId(), item = PlanRows::newId();
    // The budget is of fund source 12, whose rule refuses the chosen code.
    post("/api/anggaran", Json::array({PlanRows::budget(budget, 12, SdSchoolId)}));
    post("/api/rapbs", Json::array({PlanRows::item(item, budget, SdSchoolId, refusedForKinerja, account,
                                                   QString::fromStdString(plain.value("id_barang", "")), mid)}));
    EXPECT_EQ(validation().kode, 0) << "an item without a live month is not examined";
    post("/api/rapbs/periode", Json::array({PlanRows::month(PlanRows::newId(), item, 81, mid * 2)}));
    EXPECT_EQ(validation().kode, 1);
    post("/api/rapbs/ptk",
         Json::array({PlanRows::staffLink(item, staffMember(false)), PlanRows::staffLink(item, staffMember(true))}));
    // One of the two linked staff is soft-deleted, yet the count doubles, so deleted links are
    // counted here too.
    EXPECT_EQ(validation().kode, 2) << "counted once per staff link";
    // A budget of a fund source without a rule is not counted at all.
    const QString other = PlanRows::newId(), otherItem = PlanRows::newId();
    // Fund source 7 has no rule. Its item has a refused code and unknown goods, yet kode stays 2
    // and barang stays 0, so the whole budget is passed over.
    post("/api/anggaran", Json::array({PlanRows::budget(other, 7, SdSchoolId)}));
    post("/api/rapbs", Json::array({PlanRows::item(otherItem, other, SdSchoolId, refusedForKinerja, account,
                                                   QStringLiteral("BRG-TIDAK-ADA"), mid)}));
    post("/api/rapbs/periode", Json::array({PlanRows::month(PlanRows::newId(), otherItem, 81, mid * 2)}));
    const Counts v = validation();
    EXPECT_EQ(v.kode, 2);
    EXPECT_EQ(v.barang, 0);
}

} // namespace
