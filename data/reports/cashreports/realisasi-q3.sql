-- The realisation's totals over the chosen budget (every active budget when none is chosen).
@PERIOD_RANGE@,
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
