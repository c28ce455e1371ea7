-- Spending per account object: every spending row of the budget in the period, grouped by its account in the
-- print, with the account's plan for the whole year.
@PERIOD_RANGE@,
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
