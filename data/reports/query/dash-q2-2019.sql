-- Older dashboard, "Perbandingan Jenis Belanja": the planned amounts of the fund source's newest active revision
-- by kind of expenditure of the item's account. ?1: the fund source.
select case
         when r.kode_rekening = '5.1.02.02.01.0013' then 'Honorarium'
         when substr(r.kode_rekening, 1, 9) = '5.1.02.01' then 'Barang'
         when substr(r.kode_rekening, 1, 9) = '5.1.02.02' then 'Jasa'
         when substr(r.kode_rekening, 1, 9) = '5.1.02.03' then 'Pemeliharaan'
         when substr(r.kode_rekening, 1, 9) = '5.1.02.04' then 'Perjalanan Dinas'
         when substr(r.kode_rekening, 1, 6) in ('5.2.02', '5.2.04') then 'Modal Peralatan'
         when substr(r.kode_rekening, 1, 6) = '5.2.05' then 'Modal Aset'
         else 'Lainnya'
       end as jenis_belanja,
       sum(round(r.jumlah * 10000)) / 10000.0 as jumlah
from anggaran a
join rapbs r on r.id_anggaran = a.id_anggaran and r.soft_delete = 0
where a.id_ref_sumber_dana = ?1 and a.soft_delete = 0 and a.is_aktif = 1
  and a.is_revisi = (select max(b.is_revisi) from anggaran b
                     where b.id_ref_sumber_dana = ?1 and b.soft_delete = 0 and b.is_aktif = 1)
group by 1
order by 2 desc, 1;
