#pragma once

// A BOS Reguler budget of 1,000,000 that passes the submission's local checks: persons in charge complete, and
// one item on an account for which the development server knows no goods, so that it needs to name none.
#include "Builders.h"
#include "DbTestSupport.h"
#include "core/Ids.h"
#include "db/Database.h"

#include <QString>

// Writes it into the open year file db; devServerData is the server's data folder. Returns the budget's id.
inline QString writeSubmittableBudget(Database& db, const QString& devServerData)
{
    exec(db, QStringLiteral("update sekolah_penjab set komite='Ketua Komite', nip_ks='1970', nip_bendahara='1980'"));
    Database store;
    store.open(devServerData + QStringLiteral("/devserver.db"), QString(), true);
    const QString account =
        firstValue(store, QStringLiteral("select min(r.kode_rekening) from ref_rekening r where r.kode_rekening like "
                                         "'5.1.02.%' and r.expired_date is null and not exists (select 1 from "
                                         "ref_acuan_barang b where b.kode_rekening = r.kode_rekening)"));
    EXPECT_FALSE(account.isEmpty());
    exec(db, QStringLiteral("delete from ref_acuan_barang where kode_rekening=?1"), {account});
    exec(db, QStringLiteral("insert or replace into ref_kode (id_ref_kode, id_kode, uraian_kode, is_bos_pusat, "
                            "is_bos_prop, is_bos_kab, is_komite, is_lainnnya, id_level_kode, bentuk_pendidikan_id, "
                            "create_date, last_update) values ('KodeAAAAAAAAAAAAAAAAAA', '05.03.01', 'Alat tulis', "
                            "1, 0, 0, 0, 0, 3, 5, '2023-01-01', '2023-01-01')"));
    const QString budget = UniqueId();
    BudgetRow().id(budget).source(1).total(Money::fromRupiah(1000000)).active().insert(db);
    const QString item = UniqueId();
    ItemRow()
        .id(item)
        .budget(budget)
        .activity(QStringLiteral("KodeAAAAAAAAAAAAAAAAAA"))
        .account(account)
        .volume(1)
        .unit(QStringLiteral("Paket"))
        .total(Money::fromRupiah(1000000))
        .insert(db);
    ItemMonthRow().id(UniqueId()).item(item).period(81).volume(1).total(Money::fromRupiah(1000000)).insert(db);
    return budget;
}
