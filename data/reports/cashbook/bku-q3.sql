-- The month's summary: its dates, the opening and closing balances of the month rows (this year's and carried-over
-- money together), and the balances of the books as the printed rows make them. A tax row is cash or bank as its
-- payment is (same voucher number, or same plan line booked at the same time).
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
pajak as (
    select r.id_ref_bku, r.saldo,
           case when r.id_ref_bku in (10, 11, 30, 31) then coalesce(b.tempat, bb.tempat, 0) else 0 end as tempat_pajak
    from rpt_bku r
    left join bayar b on b.id_anggaran = r.id_anggaran and b.no_bukti = r.no_bukti
    left join bayar_baris bb on bb.id_anggaran = r.id_anggaran and bb.id_rapbs_periode = r.id_rapbs_periode
                            and bb.create_date = r.create_date
    where r.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, :id_anggaran4, :id_anggaran5, :id_anggaran6)
),
buku as (
    select
        total(case when id_ref_bku in (2, 5, 6, 8, 9, 10, 12, 25, 30, 32) then saldo
                   when id_ref_bku in (3, 4, 7, 11, 13, 14, 15, 23, 24, 31, 33, 34, 35) then -saldo end) as saldo_umum,
        total(case when id_ref_bku in (3, 9, 23) then saldo
                   when id_ref_bku in (4, 5, 24, 25) then -saldo
                   when tempat_pajak = 1 and id_ref_bku in (10, 30) then saldo
                   when tempat_pajak = 1 and id_ref_bku in (11, 31) then -saldo end) as sisa_tunai,
        total(case when id_ref_bku in (2, 5, 6, 8, 25) then saldo
                   when id_ref_bku in (3, 7, 15, 23, 35) then -saldo
                   when tempat_pajak = 2 and id_ref_bku in (10, 30) then saldo
                   when tempat_pajak = 2 and id_ref_bku in (11, 31) then -saldo end) as sisa_bank,
        total(case when id_ref_bku in (10, 30) then saldo when id_ref_bku in (11, 31) then -saldo end) as saldo_pajak
    from pajak
),
bulan as (
    select min(a.tanggal_aktivasi) as tanggal_aktivasi,
           max(a.tanggal_finish) as tanggal_finish,
           total(ifnull(a.saldo_awal_bank, 0) + ifnull(a.saldo_awal_bank_sisa, 0)) as saldo_awal_bank,
           total(ifnull(a.saldo_awal_tunai, 0) + ifnull(a.saldo_awal_tunai_sisa, 0)) as saldo_awal_tunai,
           total(ifnull(a.saldo_akhir_bank, 0) + ifnull(a.saldo_akhir_bank_sisa, 0)) as saldo_akhir_bank,
           total(ifnull(a.saldo_akhir_tunai, 0) + ifnull(a.saldo_akhir_tunai_sisa, 0)) as saldo_akhir_tunai
    from aktivasi_bku a
    where a.soft_delete = 0 and a.id_periode = :id_periode
      and a.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, :id_anggaran4, :id_anggaran5, :id_anggaran6)
)
select bulan.tanggal_aktivasi, bulan.tanggal_finish,
       bulan.saldo_awal_bank, bulan.saldo_awal_tunai, bulan.saldo_akhir_bank, bulan.saldo_akhir_tunai,
       buku.sisa_bank, buku.sisa_tunai, buku.sisa_bank + buku.sisa_tunai as sisa_total,
       buku.saldo_umum, buku.saldo_pajak
from bulan cross join buku
