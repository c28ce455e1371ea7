-- The period's total spending of the budget and the budget's plan.
@PERIOD_RANGE@
select (select total(k.saldo) from kas_umum k
        where k.soft_delete = 0 and k.id_anggaran = :id_anggaran and k.id_ref_bku in (4, 15, 24, 35)
          and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai) as jumlah,
       (select total(x.jumlah) from rapbs x where x.id_anggaran = :id_anggaran and x.soft_delete = 0) as anggaran
from rentang
