-- The rows of the bank book: bank movements and the taxes of bank payments, in ledger order, with the running balance.
-- A tax row belongs to cash or bank as its payment does (the payment with the same voucher number).
with pajak as (
    select r.rowid as urut, r.*,
           case when r.id_ref_bku not in (10, 11, 30, 31) then 0
                when exists (select 1 from rpt_bku p where p.id_anggaran = r.id_anggaran and p.no_bukti = r.no_bukti
                             and p.id_ref_bku in (4, 24)) then 1
                when exists (select 1 from rpt_bku p where p.id_anggaran = r.id_anggaran and p.no_bukti = r.no_bukti
                             and p.id_ref_bku in (15, 35)) then 2
                else 0 end as tempat_pajak
    from rpt_bku r
    where r.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, :id_anggaran4, :id_anggaran5, :id_anggaran6)
),
m as (
    select pajak.*,
           case when id_ref_bku in (2, 5, 6, 8, 25) or (tempat_pajak = 2 and id_ref_bku in (10, 30)) then saldo else 0 end as masuk,
           case when id_ref_bku in (3, 7, 15, 23, 35) or (tempat_pajak = 2 and id_ref_bku in (11, 31)) then saldo else 0 end as keluar
    from pajak
    where id_ref_bku in (2, 3, 5, 6, 7, 8, 15, 23, 25, 35) or tempat_pajak = 2
)
select strftime('%d-%m-%Y', m.tanggal_transaksi) as tanggal,
       ifnull((select rk.id_kode from rapbs_periode rp
               join rapbs r on r.id_rapbs = rp.id_rapbs and r.soft_delete = 0
               join ref_kode rk on rk.id_ref_kode = r.id_ref_kode
               where rp.id_rapbs_periode = m.id_rapbs_periode and rp.soft_delete = 0
               limit 1), '') as kode_kegiatan,
       ifnull(m.kode_rekening, '') as kode_rekening,
       ifnull(m.no_bukti, '') as no_bukti,
       m.uraian,
       m.id_ref_bku,
       m.masuk as debit,
       m.keluar as credit,
       sum(m.masuk - m.keluar) over (
           order by date(m.tanggal_transaksi), datetime(m.create_date), case m.id_ref_bku when 1 then 1 when 21 then 1 when 8 then 2 when 28 then 2 when 9 then 3 when 29 then 3 when 2 then 4 when 22 then 4 when 3 then 5 when 23 then 5 when 12 then 6 when 32 then 6 when 15 then 7 when 35 then 7 when 4 then 8 when 24 then 8 when 10 then 9 when 30 then 9 when 11 then 10 when 31 then 10 when 5 then 11 when 25 then 11 when 13 then 12 when 33 then 12 when 14 then 13 when 34 then 13 when 6 then 14 when 26 then 14 when 7 then 15 when 27 then 15 else 0 end, m.urut
           rows between unbounded preceding and current row) as balance
from m
order by date(m.tanggal_transaksi), datetime(m.create_date), case m.id_ref_bku when 1 then 1 when 21 then 1 when 8 then 2 when 28 then 2 when 9 then 3 when 29 then 3 when 2 then 4 when 22 then 4 when 3 then 5 when 23 then 5 when 12 then 6 when 32 then 6 when 15 then 7 when 35 then 7 when 4 then 8 when 24 then 8 when 10 then 9 when 30 then 9 when 11 then 10 when 31 then 10 when 5 then 11 when 25 then 11 when 13 then 12 when 33 then 12 when 14 then 13 when 34 then 13 when 6 then 14 when 26 then 14 when 7 then 15 when 27 then 15 else 0 end, m.urut
