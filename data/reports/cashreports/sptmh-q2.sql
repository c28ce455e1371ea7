-- The grant's transfers received into the budget's bank account, in date order and numbered.
with terima as (
    select k.id_kas_umum, date(k.tanggal_transaksi) as tanggal, k.create_date, ifnull(k.no_bukti, '') as no_bukti,
           k.uraian, k.saldo as jumlah,
           date(k.tanggal_transaksi) || ' ' || k.create_date || ' ' || k.id_kas_umum as kunci
    from kas_umum k
    where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku = 2
)
select (select count(*) from terima x where x.kunci <= t.kunci) as urut,
       strftime('%d-%m-%Y', t.tanggal) as tanggal,
       t.no_bukti as no_bukti,
       t.uraian as uraian,
       t.jumlah as jumlah
from terima t
order by t.kunci
