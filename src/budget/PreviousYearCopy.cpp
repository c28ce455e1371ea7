/*
 * Copies one approved work paper from an older year's database into the current one, then
 * reconciles the copied items with their period rows. copyPreviousYearWorkPaper picks the old
 * budget row and inserts a new anggaran row. It then walks the old items with statements prepared
 * once and reset per row, skipping items whose activity or account is no longer valid and
 * inserting each kept item with its live period rows and staff links, while reporting progress and
 * honouring cancellation. The budget year decides how prices, period ids, notes and the updater
 * are carried over. repairItemsFromPeriods runs last on the new budget.
 */
#include "budget/PreviousYearCopy.h"

#include "core/Clock.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <optional>

namespace {

// The old quarters 1 to 4 of years before 2021 are the months January, April, July and October.
int monthOfQuarter(int period)
{
    // Values 1 to 4 are replaced by fixed period ids; any other value is returned unchanged as if
    // it already were a period id.
    switch (period) {
    case 1:
        return 81;
    case 2:
        return 84;
    case 3:
        return 87;
    case 4:
        return 90;
    default:
        return period;
    }
}

// The first column of the first row is taken as the count; a query with no row gives 0.
qint64 countOf(Database& db, const QString& sql, const QString& id)
{
    Statement st(db, sql);
    st.bind(1, id);
    return st.step() ? st.int64(0) : 0;
}

// The item's account as it is valid in the current file, or nothing when the item cannot be copied.
class AccountCheck
{
public:
    // Only a copy into 2021 uses the transfer lookup; every other year keeps the code as it is,
    // provided the current file still has it unexpired. The statements are prepared once because
    // accountOf runs for every old item.
    AccountCheck(Database& current, Database& old, int budgetYear)
        : m_transfer(budgetYear == 2021),
          m_oldName(old, QStringLiteral("select kode_rekening,rekening from ref_rekening where kode_rekening=?1")),
          m_newCode(current, QStringLiteral("select kode_rekening_new from ref_rekening_transfer where "
                                            "kode_rekening_old=?1 and lower(rekening_old)=lower(?2)")),
          m_valid(current, QStringLiteral("select 1 from ref_rekening where expired_date is null and kode_rekening=?1"))
    {
    }

    std::optional<QString> accountOf(const QString& code)
    {
        if (!m_transfer) {
            m_valid.reset();
            m_valid.bind(1, code);
            return m_valid.step() ? std::optional<QString>(code) : std::nullopt;
        }
        // 2021 renamed the accounts: the old code and name lead to the new code
        m_oldName.reset();
        m_oldName.bind(1, code);
        // A code unknown to the old file, or an old code and name (compared case-insensitively)
        // missing from the transfer table, gives nullopt and the item is dropped.
        if (!m_oldName.step())
            return std::nullopt;
        m_newCode.reset();
        m_newCode.bind(1, m_oldName.text(0)).bind(2, m_oldName.text(1));
        return m_newCode.step() ? std::optional<QString>(m_newCode.text(0)) : std::nullopt;
    }

private:
    bool m_transfer;
    Statement m_oldName;
    Statement m_newCode;
    Statement m_valid;
};

} // namespace

PreviousYearCopyResult copyPreviousYearWorkPaper(Database& current, Database& old, const PreviousYearCopyInput& input,
                                                 ProgressObserver* observer)
{
    PreviousYearCopyResult result;
    const int year = input.budgetYear;
    QString oldBudget;
    QString oldPenjab;
    {
        // With several approved active papers, the one with the highest is_revisi wins. No
        // qualifying row returns the default result, NoApprovedWorkPaper, with nothing written.
        Statement st(old, QStringLiteral("select id_anggaran,id_penjab from anggaran where soft_delete=0 and "
                                         "tanggal_pengesahan is not null and is_aktif=1 and id_ref_sumber_dana=?1 "
                                         "order by is_revisi desc"));
        st.bind(1, input.source);
        if (!st.step())
            return result;
        oldBudget = st.text(0);
        oldPenjab = st.text(1);
    }

    // The three counts make the progress total. A skipped item still advances the counter, but its
    // periods and links do not, so the reported progress may stop short of the total until the
    // final report.
    const qint64 items =
        countOf(old, QStringLiteral("select count(1) from rapbs where soft_delete=0 and id_anggaran=?1"), oldBudget);
    const qint64 periods = countOf(old,
                                   QStringLiteral("select count(1) from rapbs_periode p join rapbs r on "
                                                  "r.id_rapbs=p.id_rapbs where p.soft_delete=0 and r.soft_delete=0 "
                                                  "and r.id_anggaran=?1"),
                                   oldBudget);
    const qint64 links =
        countOf(old,
                QStringLiteral("select count(1) from rapbs_ptk k join rapbs r on r.id_rapbs=k.id_rapbs "
                               "where r.soft_delete=0 and r.id_anggaran=?1"),
                oldBudget);
    const qint64 total = items + periods + links;
    qint64 done = 0;

    const QString now = Clock::nowText();
    // From 2021 the new row keeps the old paper's id_penjab; earlier years take the caller's
    // January period. An empty id is written as NULL.
    const QString penjab = year >= 2021 ? oldPenjab : input.januaryPenjab;
    result.budgetId = UniqueId();
    {
        Statement ins(current, QStringLiteral("insert into anggaran (id_anggaran,id_ref_sumber_dana,sekolah_id,volume,"
                                              "harga_satuan,jumlah,sisa_anggaran,is_approve,is_revisi,is_aktif,"
                                              "soft_delete,create_date,last_update,updater_id,id_penjab) values "
                                              "(?1,?2,?3,?4,?5,?6,0,0,0,1,0,?7,?7,?8,?9)"));
        ins.bind(1, result.budgetId).bind(2, input.source).bind(3, input.schoolId).bind(4, input.volume);
        ins.bind(5, input.unitPrice).bind(6, input.total).bind(7, now).bind(8, input.userId);
        if (penjab.isEmpty())
            ins.bindNull(9);
        else
            ins.bind(9, penjab);
        ins.execute();
    }

    // The column positions of this select drive every bindColumnOf below: 9 is volume, 11
    // harga_satuan, 12 jumlah, 13 to 20 v1 to s4, 21 keterangan, 22 soft_delete and 23 updater_id.
    Statement oldItems(old, QStringLiteral("select id_rapbs,sekolah_id,id_ref_kode,id_ref_tahun_anggaran,kode_rekening,"
                                           "id_barang,urutan,uraian,uraian_text,volume,satuan,harga_satuan,jumlah,"
                                           "v1,s1,v2,s2,v3,s3,v4,s4,keterangan,soft_delete,updater_id "
                                           "from rapbs where soft_delete=0 and id_anggaran=?1"));
    Statement oldPeriods(old, QStringLiteral("select id_periode,volume,satuan,harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,"
                                             "v4,s4,soft_delete,updater_id from rapbs_periode "
                                             "where id_rapbs=?1 and soft_delete=0"));
    Statement oldLinks(old, QStringLiteral("select ptk_id,nama from rapbs_ptk where id_rapbs=?1"));
    Statement activity(current, QStringLiteral("select 1 from ref_kode where expired_date is null and id_ref_kode=?1"));
    AccountCheck accounts(current, old, year);
    Statement newItem(current, QStringLiteral("insert into rapbs (id_rapbs,sekolah_id,id_anggaran,id_ref_kode,"
                                              "id_ref_tahun_anggaran,kode_rekening,id_barang,urutan,uraian,uraian_text,"
                                              "volume,satuan,harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,v4,s4,keterangan,"
                                              "soft_delete,create_date,last_update,updater_id) values (?1,?2,?3,?4,?5,"
                                              "?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,"
                                              "?24,?25,?25,?26)"));
    Statement newPeriod(current,
                        QStringLiteral("insert into rapbs_periode (id_rapbs_periode,id_rapbs,id_periode,volume,"
                                       "satuan,harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,v4,s4,soft_delete,"
                                       "create_date,last_update,updater_id) values (?1,?2,?3,?4,?5,?6,?7,?8,"
                                       "?9,?10,?11,?12,?13,?14,?15,?16,?17,?17,?18)"));
    Statement newLink(current, QStringLiteral("insert into rapbs_ptk (id_rapbs,ptk_id,nama,create_date,last_update) "
                                              "values (?1,?2,?3,?4,?4)"));

    oldItems.bind(1, oldBudget);
    while (oldItems.step()) {
        // Cancellation is checked before anything of the next item is written, so every item
        // already inserted has all its periods and links. The rows written so far stay in the
        // caller's transaction.
        if (observer && observer->cancelRequested()) {
            result.result = PreviousYearCopyResult::Result::Cancelled;
            return result;
        }
        ++done;
        const QString oldItem = oldItems.text(0);
        activity.reset();
        activity.bind(1, oldItems.text(2));
        // An item whose activity code is expired or absent in the current file is skipped,
        // together with its periods and links.
        if (!activity.step())
            continue;
        const std::optional<QString> account = accounts.accountOf(oldItems.text(4));
        if (!account)
            continue;

        const QString item = UniqueId();
        newItem.reset();
        newItem.bind(1, item).bindColumnOf(2, oldItems, 1).bind(3, result.budgetId).bindColumnOf(4, oldItems, 2);
        newItem.bindColumnOf(5, oldItems, 3).bind(6, *account);
        // Old columns 5 to 11 go to parameters 7 to 13, the select index plus two, following the
        // insert's order from id_barang to harga_satuan.
        for (int c = 5; c <= 11; ++c) // id_barang .. harga_satuan
            newItem.bindColumnOf(c + 2, oldItems, c);
        const Money unitPrice = oldItems.money(11);
        // From 2021 jumlah is recomputed as unit price times volume rather than copied: 2,500.5 ×
        // 5 gives 12,502.5.
        if (year >= 2021)
            newItem.bind(14, unitPrice * oldItems.int64(9));
        else
            newItem.bindColumnOf(14, oldItems, 12);
        for (int c = 13; c <= 20; ++c) // v1 .. s4
            newItem.bindColumnOf(c + 2, oldItems, c);
        // From 2022 the note is dropped and the updater becomes the school id; earlier years copy
        // both from the old row.
        if (year >= 2022)
            newItem.bindNull(23);
        else
            newItem.bindColumnOf(23, oldItems, 21);
        newItem.bindColumnOf(24, oldItems, 22).bind(25, now);
        if (year >= 2022)
            newItem.bind(26, input.schoolId);
        else
            newItem.bindColumnOf(26, oldItems, 23);
        newItem.execute();
        ++result.items;

        // A 2021 copy prices its periods at the item's unit price rounded half-even to whole
        // rupiah, so 2,500.5 becomes 2,500 and a period of volume 3 gets 7,500. With periods of
        // volume 3 and 2, the item's 12,502.5 then differs from the periods' 12,500, and the
        // repair step settles this.
        const Money wholePrice = unitPrice.rounded(Money::Rounding::HalfEvenRupiah);
        oldPeriods.reset();
        oldPeriods.bind(1, oldItem);
        while (oldPeriods.step()) {
            ++done;
            newPeriod.reset();
            newPeriod.bind(1, UniqueId()).bind(2, item);
            // In 2021 the old quarter becomes a period id and the price and total are recomputed;
            // other years copy id_periode through jumlah from old columns 0 to 4, which go to
            // parameters 3 to 7.
            if (year == 2021) {
                newPeriod.bind(3, monthOfQuarter(oldPeriods.integer(0)));
                newPeriod.bindColumnOf(4, oldPeriods, 1).bindColumnOf(5, oldPeriods, 2);
                newPeriod.bind(6, wholePrice).bind(7, wholePrice * oldPeriods.int64(1));
            } else {
                for (int c = 0; c <= 4; ++c)
                    newPeriod.bindColumnOf(c + 3, oldPeriods, c);
            }
            for (int c = 5; c <= 13; ++c) // v1 .. s4, soft_delete
                newPeriod.bindColumnOf(c + 3, oldPeriods, c);
            newPeriod.bind(17, now);
            if (year >= 2022)
                newPeriod.bind(18, input.schoolId);
            else
                newPeriod.bindColumnOf(18, oldPeriods, 14);
            newPeriod.execute();
        }
        oldLinks.reset();
        oldLinks.bind(1, oldItem);
        while (oldLinks.step()) {
            ++done;
            newLink.reset();
            newLink.bind(1, item).bindColumnOf(2, oldLinks, 0).bindColumnOf(3, oldLinks, 1).bind(4, now);
            newLink.execute();
        }
        if (observer)
            observer->progress(done, total);
    }
    // This works on the new budget only, through the same connection, so its updates join the copy
    // in the caller's transaction.
    repairItemsFromPeriods(current, result.budgetId);
    if (observer)
        observer->progress(total, total);
    result.result = PreviousYearCopyResult::Result::Copied;
    return result;
}

int repairItemsFromPeriods(Database& db, const QString& budgetId)
{
    // Accumulates one item. itemTotal is the stored jumlah; volume and total are the sums over its
    // period rows. v[i] sums factor i over the rows where it is not null and stays empty when
    // every row has it null.
    struct Sums
    {
        QString item;
        Money itemTotal;
        qint64 volume = 0;
        Money total;
        std::optional<qint64> v[4];
    };
    // summed here rather than in SQL: amounts may be stored as REAL, and sums of money must be exact
    Statement st(db, QStringLiteral("select r.id_rapbs,r.jumlah,p.volume,p.jumlah,p.v1,p.v2,p.v3,p.v4 from rapbs r "
                                    "join rapbs_periode p on p.id_rapbs=r.id_rapbs and p.soft_delete=0 "
                                    "where r.id_anggaran=?1 order by r.id_rapbs"));
    st.bind(1, budgetId);
    QList<Sums> wrong;
    std::optional<Sums> sums;
    // Closes the current group; an item is queued only when its period sum differs from its stored
    // jumlah.
    const auto finish = [&] {
        if (sums && sums->total != sums->itemTotal)
            wrong << *sums;
    };
    while (st.step()) {
        // Rows arrive ordered by id_rapbs, so a new id starts a new group. An item with no live
        // period row never appears in the join and is never rewritten.
        if (!sums || sums->item != st.text(0)) {
            finish();
            sums.emplace();
            sums->item = st.text(0);
            sums->itemTotal = st.money(1);
        }
        sums->volume += st.int64(2);
        sums->total += st.money(3);
        for (int i = 0; i < 4; ++i)
            if (!st.isNull(4 + i))
                sums->v[i] = sums->v[i].value_or(0) + st.int64(4 + i);
    }
    finish();

    Statement up(
        db, QStringLiteral(
                "update rapbs set volume=?2,harga_satuan=ifnull(?3,harga_satuan),jumlah=?4,v1=?5,v2=?6,v3=?7,v4=?8 "
                "where id_rapbs=?1"));
    for (const Sums& s : wrong) {
        up.reset();
        // no volume leaves nothing to divide by: the unit price stays as it was
        const Money price = s.volume != 0 ? s.total.mulRatio(1, s.volume, Money::Rounding::HalfEvenToGrid) : Money();
        up.bind(1, s.item).bind(2, s.volume);
        if (s.volume != 0)
            up.bind(3, price);
        else
            up.bindNull(3);
        up.bind(4, s.total);
        for (int i = 0; i < 4; ++i) {
            if (s.v[i])
                up.bind(5 + i, *s.v[i]);
            else
                up.bindNull(5 + i);
        }
        up.execute();
    }
    return static_cast<int>(wrong.size());
}
