-- The K7 summary: the fund's balance at the start of the period (saldo_bos), receipts, use, other outflows and
-- the balance left.
@PERIOD_RANGE@,
arus as (
    -- The opening balance is the first month's opening rows (bank and cash, this year's and carried-over money);
    -- receipts are fund transfers and bank interest; spending is every payment, the tax on interest and returned
    -- funds. Transfers between bank and cash and withheld taxes stay inside the school's balance.
    select total(case when k.id_ref_bku in (8, 9, 28, 29)
                       and date(k.tanggal_transaksi) between rentang.mulai and date(rentang.mulai, '+1 month', '-1 day')
                      then k.saldo end) as saldo_awal,
           total(case when k.id_ref_bku in (2, 6) and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
                      then k.saldo end) as penerimaan,
           total(case when k.id_ref_bku in (4, 15, 24, 35)
                       and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
                      then k.saldo end) as belanja,
           total(case when k.id_ref_bku in (7, 14, 34)
                       and date(k.tanggal_transaksi) between rentang.mulai and rentang.selesai
                      then k.saldo end) as lainnya
    from rentang
    left join kas_umum k on k.soft_delete = 0 and k.id_anggaran = :id_anggaran
)
select saldo_awal as saldo_bos, penerimaan, belanja as penggunaan, lainnya,
       saldo_awal + penerimaan - belanja - lainnya as saldo_akhir
from arus
