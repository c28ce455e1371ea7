-- The statement's spending by kind of spending (goods and services, capital) in the period, then the other
-- outflows (tax on bank interest, returned funds), so that the rows add up to the period's outflow.
@PERIOD_RANGE@,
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
