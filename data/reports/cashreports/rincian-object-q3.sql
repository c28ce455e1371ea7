-- The period's total spending of the budget and the budget's plan.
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
)
select (select total(k.saldo) from kas_umum k
        where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku in (4, 15, 24, 35)
          and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai) as jumlah,
       (select total(x.jumlah) from rapbs x where x.id_anggaran = :id_anggaran and x.soft_delete = 0) as anggaran
from rentang
