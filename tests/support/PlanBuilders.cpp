/*
 * Seeds a year file with the references that spending-plan tests rely on, and with plan items
 * whose totals are built from their month rows. insertPlanReferences writes activity codes,
 * accounts, goods and one configuration row through exec with positional parameters.
 * insertPlanItem inserts through the row builders, then sets urutan and jumlah with direct
 * updates.
 */
#include "PlanBuilders.h"

#include "Builders.h"
#include "DbTestSupport.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QStringList>

void insertPlanReferences(Database& db)
{
    // Each eight-entry list below fills ?1..?8 in order: id, code, parent, text, is_bos_pusat,
    // is_bos_kab, level, expiry. The other fund flags are fixed to 1 and bentuk_pendidikan_id to
    // 5. nullif turns an empty expiry into NULL, so only a row given a date expires.
    const QString codes =
        QStringLiteral("insert into ref_kode (id_ref_kode,id_kode,parent_kode,uraian_kode,is_bos_pusat,is_bos_prop,"
                       "is_bos_kab,is_komite,is_lainnnya,id_level_kode,bentuk_pendidikan_id,create_date,"
                       "last_update,expired_date) values (?1,?2,?3,?4,?5,1,?6,1,1,?7,5,'2023-01-01','2023-01-01',"
                       "nullif(?8,''))");
    // Level 1 is the program, 2 its sub-programs and 3 the activities, linked by parent_kode. A3's
    // "0" clears is_bos_kab and leaves is_bos_pusat set.
    const QList<QStringList> kode = {
        {"P97", "97.", "", "Program Uji", "1", "1", "1", ""},
        {"S01", "97.01.", "P97", "Sub Umum", "1", "1", "2", ""},
        {"S12", "97.12.", "P97", "Sub Honor", "1", "1", "2", ""},
        {"A1", "97.01.01.", "S01", "Alat tulis", "1", "1", "3", ""},
        {"A2", "97.01.02.", "S01", "Kegiatan lama", "1", "1", "3", "2022-12-31"},
        {"A3", "97.01.03.", "S01", "Hanya pusat", "1", "0", "3", ""},
        {"AT", "97.12.01.", "S12", "Honor guru honorer", "1", "1", "3", ""},
    };
    for (const QStringList& k : kode)
        exec(db, codes, k);
    const QString accounts = QStringLiteral("insert into ref_rekening (kode_rekening,rekening,create_date,"
                                            "last_update,expired_date) values (?1,?2,'2023-01-01','2023-01-01',"
                                            "nullif(?3,''))");
    // Same nullif rule: only 5.1.02.99.02 carries an expiry date.
    for (const QStringList& a : QList<QStringList>{{"5.1.02.99.01", "Barang berkatalog", ""},
                                                   {"5.1.02.99.02", "Rekening lama", "2022-12-31"},
                                                   {"5.1.02.99.03", "Jasa", ""},
                                                   {"5.2.02.99.01", "Modal peralatan", ""},
                                                   {"5.2.05.99.01", "Modal buku", ""}})
        exec(db, accounts, a);
    // Both goods hang under account 5.1.02.99.01 with bounds 100 to 1000, and only the second call
    // (G2) gives an expiry.
    const QString goods = QStringLiteral("insert into ref_acuan_barang (id_barang,kode_rekening,nama_barang,"
                                         "batas_bawah,batas_atas,create_date,last_update,expired_date) values "
                                         "(?1,'5.1.02.99.01','Barang',100,1000,'2023-01-01','2023-01-01',"
                                         "nullif(?2,''))");
    exec(db, goods, {"G1", ""});
    exec(db, goods, {"G2", "2022-12-31"});
    // The row exists with an empty value, not missing.
    exec(db, QStringLiteral("insert into app_config (varName, varValue) values ('jenis_kinerja', '')"));
}

void insertPlanItem(Database& db, const QString& id, const QString& budget, const QString& activity,
                    const QString& account, const QList<std::pair<int, Money>>& months, const QString& urutan)
{
    // uraianText is the id itself, which keeps each item's description distinct.
    ItemRow().id(id).budget(budget).activity(activity).account(account).uraianText(id).insert(db);
    exec(db, QStringLiteral("update rapbs set urutan=?2 where id_rapbs=?1"), {id, urutan});
    Money total;
    // Month rows are named id + "m" + period, e.g. item "X" with periods 81 and 83 gives "Xm81"
    // and "Xm83", while their amounts add up into total.
    for (const auto& [period, amount] : months) {
        ItemMonthRow().id(id + QStringLiteral("m") + QString::number(period)).item(id).period(period).total(amount).insert(db);
        total += amount;
    }
    // jumlah is written last, so it replaces whatever the builder stored with the sum of the month
    // amounts.
    Statement st(db, QStringLiteral("update rapbs set jumlah=?2 where id_rapbs=?1"));
    st.bind(1, id).bind(2, total);
    st.execute();
}
