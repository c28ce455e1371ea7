-- The K7 summary: the fund's balance at the start of the period (saldo_bos), receipts, use, other outflows and
-- the balance left.
with th as (
    select cast(ifnull((select varValue from app_config where varName = 'tahun_anggaran'),
                       strftime('%Y', 'now')) as integer) as tahun,
           cast(:id_periode as integer) as pid
),
per as (
    select tahun, pid,
           case when pid between 81 and 92 then pid - 80
                when pid in (1, 2) then (pid - 1) * 6 + 1
                when pid in (3, 4) then (pid - 1) * 3 + 1
                when pid = 11 then 1
                when pid = 12 then case when tahun = 2023 then 7 else 4 end
                when pid = 13 then 9
                else 1 end as awal,
           case when pid between 81 and 92 then pid - 80
                when pid in (1, 2) then pid * 6
                when pid in (3, 4) then pid * 3
                when pid = 11 then case when tahun = 2023 then 6 else 3 end
                when pid = 12 then case when tahun = 2023 then 12 else 8 end
                else 12 end as akhir
    from th
),
rentang as (
    select tahun, pid, awal, akhir,
           printf('%04d-%02d-01', tahun, awal) as mulai,
           date(printf('%04d-%02d-01', tahun, akhir), '+1 month', '-1 day') as selesai
    from per
),
arus as (
    -- The opening balance is the first month's opening rows (bank and cash, this year's and carried-over money);
    -- receipts are fund transfers and bank interest; spending is every payment, the tax on interest and returned
    -- funds. Transfers between bank and cash and withheld taxes stay inside the school's balance.
    select total(case when k.id_ref_bku in (8, 9, 28, 29)
                       and date(k.tanggal_transaksi) between rentang.mulai and date(rentang.mulai, '+1 month', '-1 day')
                      then k.saldo end) as saldo_awal,
           total(case when k.id_ref_bku in (2, 6) and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
                      then k.saldo end) as penerimaan,
           total(case when k.id_ref_bku in (4, 15, 24, 35)
                       and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
                      then k.saldo end) as belanja,
           total(case when k.id_ref_bku in (7, 14, 34)
                       and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
                      then k.saldo end) as lainnya
    from rentang
    left join kas_umum k on k.soft_delete = 0 and k.id_anggaran = :id_anggaran
)
select saldo_awal as saldo_bos, penerimaan, belanja as penggunaan, lainnya,
       saldo_awal + penerimaan - belanja - lainnya as saldo_akhir
from arus
