-- Older dashboard, "Chart per Triwulan": the planned amount of each quarter (rapbs_periode 1 .. 4) of the fund
-- source's newest active revision; every quarter is listed, an empty one with 0. ?1: the fund source.
with q(n) as (select 1 union all select 2 union all select 3 union all select 4)
select 'Triwulan ' || q.n as triwulan,
       ifnull((select sum(round(rp.jumlah * 10000)) / 10000.0
               from anggaran a
               join rapbs r on r.id_anggaran = a.id_anggaran and r.soft_delete = 0
               join rapbs_periode rp on rp.id_rapbs = r.id_rapbs and rp.soft_delete = 0
               where rp.id_periode = q.n and a.id_ref_sumber_dana = ?1 and a.soft_delete = 0 and a.is_aktif = 1
  and a.is_revisi = (select max(b.is_revisi) from anggaran b
                     where b.id_ref_sumber_dana = ?1 and b.soft_delete = 0 and b.is_aktif = 1)), 0) as jumlah
from q
order by q.n;
