-- The use of funds (K7): the period's spending and the year's plan per national standard (the first level of the
-- activity code); spending without a plan line comes last as "Lainnya".
@PERIOD_RANGE@,
rencana as (
    select substr(rk.id_kode, 1, 3) as kode, rk.bentuk_pendidikan_id as bentuk, p.jumlah
    from rapbs p
    join ref_kode rk on rk.id_ref_kode = p.id_ref_kode
    where p.id_anggaran = :id_anggaran and p.soft_delete = 0
),
pakai as (
    select ifnull(substr(rk.id_kode, 1, 3), '99.') as kode, rk.bentuk_pendidikan_id as bentuk, k.saldo as jumlah
    from kas_umum k
    cross join rentang
    left join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode
    left join rapbs p on p.id_rapbs = rp.id_rapbs
    left join ref_kode rk on rk.id_ref_kode = p.id_ref_kode
    where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku in (4, 15, 24, 35)
      and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
),
kode as (
    select kode, bentuk from rencana union select kode, bentuk from pakai
)
select replace(k.kode, '.', '') as kode,
       ifnull((select s.uraian_kode from ref_kode s where s.id_kode = k.kode and s.bentuk_pendidikan_id = k.bentuk
               limit 1), 'Lainnya') as standar,
       (select total(r.jumlah) from rencana r where r.kode = k.kode and r.bentuk is k.bentuk) as anggaran,
       (select total(u.jumlah) from pakai u where u.kode = k.kode and u.bentuk is k.bentuk) as penggunaan
from kode k
order by k.kode
