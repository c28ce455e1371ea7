-- The rows of the cash book: cash movements and the taxes of cash payments, in ledger order (day, creation time, rank of the code),
-- with the running balance: the sum of the rows up to each row's sort key.
-- A tax row belongs to cash or bank as its payment does: the payment with the same voucher number, or (tax rows
-- carry no voucher number of their own) the payment of the same plan line booked at the same time.
with bayar as (
    select id_anggaran, no_bukti, min(case when id_ref_bku in (4, 24) then 1 else 2 end) as tempat
    from rpt_bku
    where id_ref_bku in (4, 24, 15, 35) and no_bukti is not null
    group by id_anggaran, no_bukti
),
bayar_baris as (
    select id_anggaran, id_rapbs_periode, create_date, min(case when id_ref_bku in (4, 24) then 1 else 2 end) as tempat
    from rpt_bku
    where id_ref_bku in (4, 24, 15, 35) and id_rapbs_periode is not null
    group by id_anggaran, id_rapbs_periode, create_date
),
m as (
    select r.rowid as urut, r.tanggal_transaksi, r.id_rapbs_periode, r.kode_rekening, r.no_bukti, r.uraian,
           r.id_ref_bku, r.saldo, r.create_date,
           case when r.id_ref_bku in (10, 11, 30, 31) then coalesce(b.tempat, bb.tempat, 0) else 0 end as tempat_pajak
    from rpt_bku r
    left join bayar b on b.id_anggaran = r.id_anggaran and b.no_bukti = r.no_bukti
    left join bayar_baris bb on bb.id_anggaran = r.id_anggaran and bb.id_rapbs_periode = r.id_rapbs_periode
                            and bb.create_date = r.create_date
    where r.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, :id_anggaran4, :id_anggaran5, :id_anggaran6)
),
buku as (
    select m.*,
           date(tanggal_transaksi) || ' ' || datetime(create_date) || ' ' || printf('%02d', case id_ref_bku
                   when 1 then 1 when 21 then 1 when 8 then 2 when 28 then 2 when 9 then 3 when 29 then 3
                   when 2 then 4 when 22 then 4 when 3 then 5 when 23 then 5 when 12 then 6 when 32 then 6
                   when 15 then 7 when 35 then 7 when 4 then 8 when 24 then 8 when 10 then 9 when 30 then 9
                   when 11 then 10 when 31 then 10 when 5 then 11 when 25 then 11 when 13 then 12
                   when 33 then 12 when 14 then 13 when 34 then 13 when 6 then 14 when 26 then 14
                   when 7 then 15 when 27 then 15
                   else 0 end) ||
               ' ' || printf('%020d', urut) as kunci,
           case when id_ref_bku in (3, 9, 23) or (tempat_pajak = 1 and id_ref_bku in (10, 30)) then saldo else 0 end as masuk,
           case when id_ref_bku in (4, 5, 24, 25) or (tempat_pajak = 1 and id_ref_bku in (11, 31)) then saldo else 0 end as keluar
    from m
    where id_ref_bku in (3, 4, 5, 9, 23, 24, 25) or tempat_pajak = 1
)
-- "limit -1" keeps both sides of the join as tables made once: the running sum then costs one pass per row.
select strftime('%d-%m-%Y', a.tanggal_transaksi) as tanggal,
       ifnull((select rk.id_kode from rapbs_periode rp
               join rapbs p on p.id_rapbs = rp.id_rapbs and p.soft_delete = 0
               join ref_kode rk on rk.id_ref_kode = p.id_ref_kode
               where rp.id_rapbs_periode = a.id_rapbs_periode and rp.soft_delete = 0
               limit 1), '') as kode_kegiatan,
       ifnull(a.kode_rekening, '') as kode_rekening,
       ifnull(a.no_bukti, '') as no_bukti,
       a.uraian,
       a.id_ref_bku,
       a.masuk as debit,
       a.keluar as credit,
       total(s.masuk - s.keluar) as balance
from (select * from buku limit -1) a
join (select kunci, masuk, keluar from buku limit -1) s on s.kunci <= a.kunci
group by a.kunci
order by a.kunci
