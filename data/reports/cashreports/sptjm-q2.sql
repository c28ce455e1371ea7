-- The statement's spending by kind of spending (goods and services, capital) in the period, then the other
-- outflows (tax on bank interest, returned funds), so that the rows add up to the period's outflow.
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
jenis as (
    select case when coalesce(k.kode_rekening, p.kode_rekening) like '5.1.%' then 1
                when coalesce(k.kode_rekening, p.kode_rekening) like '5.2.%' then 2
                else 3 end as urut,
           k.saldo as jumlah
    from kas_umum k
    cross join rentang
    left join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode
    left join rapbs p on p.id_rapbs = rp.id_rapbs
    where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku in (4, 7, 14, 15, 24, 34, 35)
      and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
),
daftar as (
    select 1 as urut, 'Belanja Barang dan Jasa' as uraian
    union all select 2, 'Belanja Modal'
    union all select 3, 'Pengeluaran Lainnya (pajak bunga, pengembalian dana)'
)
select d.urut, d.uraian, (select total(j.jumlah) from jenis j where j.urut = d.urut) as jumlah
from daftar d
order by d.urut
