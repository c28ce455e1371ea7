-- Older dashboard, "Perbandingan Penganggaran Buku": the planned amounts of the fund source's newest active
-- revision, book accounts (ref_rekening.is_buku) against the rest. ?1: the fund source.
-- Amounts are summed in ten-thousandths of a rupiah so that the sum stays exact.
select case when ifnull(rr.is_buku, 0) = 1 then 'Buku' else 'Non Buku' end as jenis,
       sum(round(r.jumlah * 10000)) / 10000.0 as total
from anggaran a
join rapbs r on r.id_anggaran = a.id_anggaran and r.soft_delete = 0
left join ref_rekening rr on rr.kode_rekening = r.kode_rekening
where a.id_ref_sumber_dana = ?1 and a.soft_delete = 0 and a.is_aktif = 1
  and a.is_revisi = (select max(b.is_revisi) from anggaran b
                     where b.id_ref_sumber_dana = ?1 and b.soft_delete = 0 and b.is_aktif = 1)
group by 1
order by 1;
