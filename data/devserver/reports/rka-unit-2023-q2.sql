-- Placeholder query published by tolip-devserver.
select r.kode_rekening, r.uraian, r.volume, r.satuan, r.harga_satuan, r.jumlah
from rapbs r
where r.id_anggaran = :id_anggaran and r.soft_delete = 0
order by r.kode_rekening
