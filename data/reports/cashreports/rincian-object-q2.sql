-- Spending per account object: every spending row of the budget in the period, grouped by its account in the
-- print, with the account's plan for the whole year.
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
belanja as (
    select k.id_kas_umum, date(k.tanggal_transaksi) as tanggal, ifnull(k.no_bukti, '') as no_bukti,
           coalesce(k.kode_rekening, p.kode_rekening) as kode_rekening,
           ifnull(rk.id_kode, '') as kode_kegiatan, k.uraian, k.saldo as jumlah
    from kas_umum k
    cross join rentang
    left join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode
    left join rapbs p on p.id_rapbs = rp.id_rapbs
    left join ref_kode rk on rk.id_ref_kode = p.id_ref_kode
    where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku in (4, 15, 24, 35)
      and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
)
select strftime('%d-%m-%Y', b.tanggal) as tanggal,
       b.no_bukti as no_bukti,
       ifnull(b.kode_rekening, '') as kode_rekening,
       ifnull(rr.rekening, 'Tanpa rekening') as rekening,
       b.kode_kegiatan as kode_kegiatan,
       b.uraian as uraian,
       b.jumlah as jumlah,
       (select total(x.jumlah) from rapbs x
        where x.id_anggaran = :id_anggaran and x.soft_delete = 0 and x.kode_rekening = b.kode_rekening) as anggaran
from belanja b
left join ref_rekening rr on rr.kode_rekening = b.kode_rekening
order by b.kode_rekening, b.tanggal, b.no_bukti, b.id_kas_umum
