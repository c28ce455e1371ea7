-- Older dashboard: the spending booked per quarter against the fund source's newest active revision (cash and
-- bank spending of this year's and carried-over money). Loaded with the other queries, not charted.
-- ?1: the fund source.
with q(n) as (select 1 union all select 2 union all select 3 union all select 4)
select 'Triwulan ' || q.n as triwulan,
       ifnull((select sum(round(k.saldo * 10000)) / 10000.0
               from anggaran a
               join kas_umum k on k.id_anggaran = a.id_anggaran and k.soft_delete = 0
               where k.id_ref_bku in (4, 15, 24, 35)
                 and (cast(substr(k.tanggal_transaksi, 6, 2) as integer) + 2) / 3 = q.n
                 and a.id_ref_sumber_dana = ?1 and a.soft_delete = 0 and a.is_aktif = 1
  and a.is_revisi = (select max(b.is_revisi) from anggaran b
                     where b.id_ref_sumber_dana = ?1 and b.soft_delete = 0 and b.is_aktif = 1)), 0) as realisasi
from q
order by q.n;
