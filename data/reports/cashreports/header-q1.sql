-- The header of the reports drawn from the cash book: the school, its region, the budget's fund source, the
-- period with its first and last day, and the persons in charge on the period's last day (the newest period of
-- persons in charge when none covers it).
-- The dialogs hand one id for every kind of period: months 81-92, half-years 1-2 (quarters 3-4 only through the
-- quarter list), tranches 11-13 (from 2023 two, of six months each). No id (the grant statement) is the whole year.
@PERIOD_RANGE@
select s.nama as nama_sekolah,
       s.npsn as npsn,
       ifnull(s.alamat, '') as alamat,
       ltrim(ifnull(s.alamat, '') || ifnull(', ' || nullif(kec.nama, ''), '') || ifnull(', ' || nullif(kab.nama, ''), '')
             || ifnull(', ' || nullif(prov.nama, ''), ''), ', ') as alamat_lengkap,
       ifnull(kec.nama, '') as kecamatan,
       ifnull(kab.nama, '') as kabupaten,
       ifnull(prov.nama, '') as provinsi,
       ifnull(replace(replace(kab.nama, 'Kota ', ''), 'Kab. ', ''), '') as tempat,
       ifnull((select r.nama_sumber_dana from anggaran g
               join ref_sumber_dana r on r.id_ref_sumber_dana = g.id_ref_sumber_dana
               where g.id_anggaran = :id_anggaran), '') as sumber_dana,
       case when rentang.pid between 81 and 92 then (select p.periode from ref_periode p where p.id_periode = rentang.pid)
            when rentang.pid in (1, 2) then 'Semester ' || rentang.pid
            when rentang.pid in (3, 4) then 'Triwulan ' || rentang.pid
            when rentang.pid between 11 and 13 then 'Tahap ' || (rentang.pid - 10)
            else 'Januari - Desember' end as periode,
       rentang.mulai as tanggal_mulai,
       rentang.selesai as tanggal_selesai,
       ifnull(pj.ks, ifnull(s.kepsek, '')) as kepala_sekolah,
       ifnull(pj.nip_ks, ifnull(s.nip_kepsek, '')) as nip_kepala_sekolah,
       ifnull(pj.bendahara, ifnull(s.tu, '')) as bendahara,
       ifnull(pj.nip_bendahara, ifnull(s.nip_tu, '')) as nip_bendahara
from mst_sekolah s
cross join rentang
left join mst_wilayah kec on kec.kode_wilayah = s.kode_wilayah
left join mst_wilayah kab on kab.kode_wilayah = kec.mst_kode_wilayah
left join mst_wilayah prov on prov.kode_wilayah = kab.mst_kode_wilayah
left join sekolah_penjab pj on pj.id_penjab = (
    select x.id_penjab from sekolah_penjab x
    where x.soft_delete = 0 and x.sekolah_id = s.sekolah_id
    order by (date(x.tanggal_mulai) <= (select selesai from rentang)
              and date(x.tanggal_selesai) >= (select selesai from rentang)) desc,
             x.tanggal_mulai desc
    limit 1)
where s.soft_delete = 0
limit 1
