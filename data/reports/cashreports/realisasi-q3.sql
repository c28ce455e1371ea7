-- The realisation's totals over the chosen budget (every active budget when none is chosen).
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
pilih as (
    select g.id_anggaran from anggaran g
    where g.soft_delete = 0
      and (g.id_anggaran = :id_anggaran or (ifnull(:id_anggaran, '') = '' and g.is_aktif = 1))
)
select (select total(p.jumlah) from rapbs p
        where p.soft_delete = 0 and p.id_anggaran in (select id_anggaran from pilih)) as anggaran,
       (select total(k.saldo) from kas_umum k
        join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode
        where k.soft_delete = 0 and k.id_anggaran in (select id_anggaran from pilih)
          and k.id_ref_bku in (4, 15, 24, 35)
          and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai) as realisasi
from rentang
