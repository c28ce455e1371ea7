-- The cash books' header: the school, its region, the month, the fund sources of the chosen budgets and the
-- persons in charge on the month's last day (the newest period of persons in charge when none covers it).
with bulan as (
    select max(date(a.tanggal_finish)) as akhir
    from aktivasi_bku a
    where a.soft_delete = 0 and a.id_periode = :id_periode
      and a.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, :id_anggaran4, :id_anggaran5, :id_anggaran6)
)
select s.nama as nama_sekolah,
       s.npsn,
       ifnull(s.alamat, '') as alamat,
       ifnull(kec.nama, '') as kecamatan,
       ifnull(kab.nama, '') as kabupaten,
       ifnull(prov.nama, '') as provinsi,
       ifnull(replace(replace(kab.nama, 'Kota ', ''), 'Kab. ', ''), '') as tempat,
       ifnull(p.periode, '') as bulan,
       ifnull((select group_concat(nama_sumber_dana, ', ')
               from (select distinct r.nama_sumber_dana, r.id_ref_sumber_dana
                     from anggaran g join ref_sumber_dana r on r.id_ref_sumber_dana = g.id_ref_sumber_dana
                     where g.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, :id_anggaran4,
                                             :id_anggaran5, :id_anggaran6)
                     order by r.id_ref_sumber_dana)), '') as sumber_dana,
       ifnull(pj.ks, ifnull(s.kepsek, '')) as kepala_sekolah,
       ifnull(pj.nip_ks, ifnull(s.nip_kepsek, '')) as nip_kepala_sekolah,
       ifnull(pj.bendahara, ifnull(s.tu, '')) as bendahara,
       ifnull(pj.nip_bendahara, ifnull(s.nip_tu, '')) as nip_bendahara
from mst_sekolah s

left join mst_wilayah kec on kec.kode_wilayah = s.kode_wilayah
left join mst_wilayah kab on kab.kode_wilayah = kec.mst_kode_wilayah
left join mst_wilayah prov on prov.kode_wilayah = kab.mst_kode_wilayah
left join ref_periode p on p.id_periode = :id_periode
left join sekolah_penjab pj on pj.id_penjab = (
    select x.id_penjab from sekolah_penjab x
    where x.soft_delete = 0 and x.sekolah_id = s.sekolah_id
    order by (date(x.tanggal_mulai) <= (select akhir from bulan) and date(x.tanggal_selesai) >= (select akhir from bulan)) desc,
             x.tanggal_mulai desc
    limit 1)
where s.soft_delete = 0
limit 1
