/*
 * Counts the work-paper check failures for one school and year. The three reference tables are
 * loaded into memory once. The school's live budgets are then walked, and only the first budget of
 * each fund source is checked, item by item, against those references. Spending per period decides
 * which items are exempt from categories 1 to 3, and staff links decide how often an item counts
 * and whether category 4 applies. The prepared statements are reset and rebound for each budget or
 * item instead of being prepared again.
 */
#include "PlanValidator.h"

#include "ServerIds.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace {

// One activity code: a per-source flag for each fund source, and expired when its expiry date is
// set.
struct Code
{
    QString idKode;
    QString uraian;
    bool expired = false;
    int pusat = 0, prop = 0, kab = 0, komite = 0, lainnya = 0;
};

// A bound is absent when its column is NULL, and such a bound is never checked.
struct Goods
{
    bool expired = false;
    std::optional<double> upper;
    std::optional<double> lower;
};

struct References
{
    // Keyed by ServerIds::fromRowId of the row id. An item's id_ref_kode is looked up here as it
    // stands, so it must be in that same form.
    QHash<QString, Code> codes;    // by GUID text
    QHash<QString, bool> accounts; // kode_rekening -> expired
    QHash<QString, Goods> goods;
    // Accounts with at least one goods row that has no expiry date. An item that names no goods
    // falls into category 2 when its account has live goods.
    QSet<QString> accountsWithLiveGoods;
};

std::optional<double> optionalNumber(const Statement& st, int column)
{
    return st.isNull(column) ? std::nullopt : std::optional<double>(st.real(column));
}

References loadReferences(Database& db)
{
    References r;
    // Expiry is true exactly when expired_date is not NULL, for codes, accounts and goods alike.
    Statement kode(db, QStringLiteral("select id_ref_kode, id_kode, uraian_kode, expired_date, is_bos_pusat, "
                                      "is_bos_prop, is_bos_kab, is_komite, is_lainnnya from ref_kode"));
    while (kode.step()) {
        r.codes.insert(ServerIds::fromRowId(kode.text(0)),
                       Code{kode.text(1), kode.text(2), !kode.isNull(3), kode.integer(4), kode.integer(5),
                            kode.integer(6), kode.integer(7), kode.integer(8)});
    }
    Statement rekening(db, QStringLiteral("select kode_rekening, expired_date from ref_rekening"));
    while (rekening.step())
        r.accounts.insert(rekening.text(0), !rekening.isNull(1));
    Statement barang(db, QStringLiteral("select id_barang, kode_rekening, expired_date, batas_atas, batas_bawah "
                                        "from ref_acuan_barang"));
    while (barang.step()) {
        r.goods.insert(barang.text(0), Goods{!barang.isNull(2), optionalNumber(barang, 3), optionalNumber(barang, 4)});
        if (barang.isNull(2))
            r.accountsWithLiveGoods.insert(barang.text(1));
    }
    return r;
}

// Category 3's fund-source rule: true when the activity code may not be paid from the source; nullopt for
// sources without a rule, whose budgets are not counted at all.
std::optional<bool> codeRefused(int source, const Code& c, int kinerja)
{
    switch (source) {
    case 1:
    case 33:
    case 34:
    case 35:
        return c.pusat != 1;
    case 3:
        return c.kab != kinerja;
    case 5:
        return c.lainnya != kinerja;
    case 11:
        return c.prop != kinerja;
    case 12:
        return c.komite != kinerja;
    default:
        return std::nullopt;
    }
}

struct Item
{
    QString idRapbs;
    QString code;
    QString account;
    QString goods;
    double price = 0;
};

// Category 1 to 5 selects the field in PlanValidation order, so category 3 increments kode.
// Callers never pass 0, which would index before the array.
void tally(PlanValidation& v, int category)
{
    int* counters[] = {&v.rekening, &v.barang, &v.kode, &v.guru, &v.harga};
    ++*counters[category - 1];
}

} // namespace

PlanValidation PlanValidator::validate(const QString& npsn, int tahun, int kinerja)
{
    PlanValidation result;
    // Without any one of these tables nothing is checked, and every count stays zero.
    for (const char* table : {"ref_kode", "ref_rekening", "ref_acuan_barang"}) {
        if (!m_db.tableExists(QLatin1String(table)))
            return result;
    }
    const References refs = loadReferences(m_db);
    // Years from 2022 also apply the fund-source refusal in category 3, as well as the teacher-pay
    // and price checks.
    const bool rules2022 = tahun >= 2022;

    // The ordering puts the revised, then newest, budget of each source first. The source check
    // below keeps that row and skips the rest of the same source.
    Statement budgets(m_db, QStringLiteral("select id_anggaran, id_ref_sumber_dana, updater_id from anggaran "
                                           "where npsn = ? and tahun = ? and soft_delete = 0 "
                                           "order by id_ref_sumber_dana, is_revisi desc, create_date desc"));
    budgets.bind(1, npsn).bind(2, tahun);
    Statement spent(m_db, QStringLiteral("select id_rapbs_periode, sum(saldo) from kas_umum where npsn = ? "
                                         "and tahun = ? and id_anggaran = ? and soft_delete = 0 "
                                         "and id_ref_bku in ('4', '24', '15', '35') group by id_rapbs_periode"));
    Statement items(m_db, QStringLiteral("select id_rapbs, id_ref_kode, kode_rekening, ifnull(id_barang, ''), "
                                         "harga_satuan from rapbs where npsn = ? and tahun = ? and id_anggaran = ? "
                                         "and soft_delete = 0"));
    Statement months(m_db, QStringLiteral("select updater_id from rapbs_periode where npsn = ? and tahun = ? "
                                          "and id_rapbs = ? and soft_delete = 0"));
    Statement staff(m_db, QStringLiteral("select r.ptk_id, p.soft_delete from rapbs_ptk r "
                                         "left join sekolah s on s.npsn = r.npsn "
                                         "left join ptk p on p.sekolah_id = s.sekolah_id and p.ptk_id = r.ptk_id "
                                         "and p.tahun_ajaran_id = r.tahun "
                                         "where r.npsn = ? and r.tahun = ? and r.id_rapbs = ?"));
    int lastSource = -1;
    while (budgets.step()) {
        const int source = budgets.integer(1);
        if (source == lastSource)
            continue; // an older version of a work paper already looked at
        lastSource = source;

        QHash<QString, double> spentByMonth;
        spent.reset();
        // Spending is looked up with the budget's updater_id, not its own id, and keyed by period
        // id.
        spent.bind(1, npsn).bind(2, tahun).bind(3, budgets.text(2));
        while (spent.step())
            spentByMonth.insert(spent.text(0), spent.real(1));

        items.reset();
        items.bind(1, npsn).bind(2, tahun).bind(3, budgets.text(0));
        while (items.step()) {
            const Item item{items.text(0), items.text(1), items.text(2), items.text(3), items.real(4)};
            const auto code = refs.codes.constFind(item.code);
            const auto account = refs.accounts.constFind(item.account);
            // Items whose code or account is not in the references are not counted at all.
            if (code == refs.codes.cend() || account == refs.accounts.cend())
                continue;
            const std::optional<bool> refused = codeRefused(source, *code, kinerja);
            if (!refused)
                continue;

            months.reset();
            months.bind(1, npsn).bind(2, tahun).bind(3, item.idRapbs);
            bool hasMonth = false;
            double spentAmount = 0;
            // Spending for the item is summed over its period rows. An item with no period rows is
            // skipped.
            while (months.step()) {
                hasMonth = true;
                spentAmount += spentByMonth.value(months.text(0));
            }
            if (!hasMonth)
                continue;
            const bool exempt = spentAmount != 0;

            const auto goods = refs.goods.constFind(item.goods);
            const bool namesGoods = !item.goods.isEmpty();
            // Two characters from index 3 of the code, so "03.12.01" gives "12".
            const QString block = code->idKode.mid(3, 2);
            int category = 0;
            // The checks run in order and the first match wins: an expired account, then goods
            // that are unknown or expired, or goods that should have been named, then an expired
            // code or, from 2022, a refused one.
            if (!exempt && *account)
                category = 1;
            else if (!exempt && ((namesGoods && (goods == refs.goods.cend() || goods->expired)) ||
                                 (!namesGoods && refs.accountsWithLiveGoods.contains(item.account) &&
                                  block != QLatin1String("12")) ||
                                 (!namesGoods && item.account.startsWith(QLatin1String("5.2")))))
                category = 2;
            else if (!exempt && (code->expired || (rules2022 && *refused)))
                category = 3;
            const bool teacherPay = rules2022 && code->uraian.contains(QLatin1String("guru"), Qt::CaseInsensitive) &&
                                    !code->expired && block == QLatin1String("12");
            // A zero upper bound means no upper limit, while the lower bound is used whatever its
            // value. With upper 100 and lower 50, prices of 120 or 40 are outside the limits.
            const bool priceOutside = rules2022 && namesGoods && goods != refs.goods.cend() && !goods->expired &&
                                      ((goods->upper && *goods->upper > 0 && item.price > *goods->upper) ||
                                       (goods->lower && item.price < *goods->lower));

            staff.reset();
            staff.bind(1, npsn).bind(2, tahun).bind(3, item.idRapbs);
            QList<bool> deletedLinks; // one entry per staff link: whether that staff member is deleted
            // A link is deleted only when the staff row exists with soft_delete 1. A link whose
            // staff row is missing comes back NULL and counts as not deleted.
            while (staff.step())
                deletedLinks << (!staff.isNull(1) && staff.integer(1) == 1);
            const bool linked = !deletedLinks.isEmpty();
            if (!linked)
                deletedLinks << false; // an item without staff is counted once
            for (bool deleted : deletedLinks) {
                // Each link adds one, so a category 1 item with three staff links adds 3 to
                // rekening. Teacher pay counts only when the item has no links or the link is
                // deleted.
                if (category != 0)
                    tally(result, category);
                else if (teacherPay && (!linked || deleted))
                    tally(result, 4);
                else if (priceOutside)
                    tally(result, 5);
            }
        }
    }
    return result;
}
