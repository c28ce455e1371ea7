-- The budget's realisation per activity and account: the year's plan, what was spent before the period, in the
-- period, and what remains. Without a chosen budget: every active budget.
@PERIOD_RANGE@,
pilih as (
    select g.id_anggaran from anggaran g
    where g.soft_delete = 0
      and (g.id_anggaran = :id_anggaran or (ifnull(:id_anggaran, '') = '' and g.is_aktif = 1))
),
rencana as (
    select p.id_rapbs, p.id_ref_kode, p.kode_rekening, p.jumlah
    from rapbs p
    where p.soft_delete = 0 and p.id_anggaran in (select id_anggaran from pilih)
),
pakai as (
    select rp.id_rapbs,
           total(case when date(k.tanggal_transaksi) < rentang.mulai then k.saldo end) as lalu,
           total(case when date(k.tanggal_transaksi) >= rentang.mulai then k.saldo end) as kini
    from kas_umum k
    cross join rentang
    join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode
    where k.soft_delete = 0 and k.id_anggaran in (select id_anggaran from pilih) and k.id_ref_bku in (4, 15, 24, 35)
      and date(k.tanggal_transaksi) <= rentang.selesai
    group by rp.id_rapbs
)
select rk.id_kode as kode_kegiatan,
       rk.uraian_kode as kegiatan,
       r.kode_rekening as kode_rekening,
       ifnull(rr.rekening, '') as rekening,
       total(r.jumlah) as anggaran,
       total(u.lalu) as realisasi_lalu,
       total(u.kini) as realisasi,
       total(u.lalu) + total(u.kini) as realisasi_total,
       total(r.jumlah) - total(u.lalu) - total(u.kini) as sisa
from rencana r
join ref_kode rk on rk.id_ref_kode = r.id_ref_kode
left join ref_rekening rr on rr.kode_rekening = r.kode_rekening
left join pakai u on u.id_rapbs = r.id_rapbs
group by rk.id_kode, rk.uraian_kode, r.kode_rekening
order by rk.id_kode, r.kode_rekening
