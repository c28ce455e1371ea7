-- The grant's amount (the budget's plan) and what was received of it.
select (select total(p.jumlah) from rapbs p where p.id_anggaran = :id_anggaran and p.soft_delete = 0) as pagu,
       (select total(k.saldo) from kas_umum k
        where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku = 2) as diterima
