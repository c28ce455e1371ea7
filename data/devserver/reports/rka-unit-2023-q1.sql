-- Placeholder query published by tolip-devserver.
select a.id_anggaran, a.id_ref_sumber_dana, a.jumlah
from anggaran a
where a.id_anggaran = :id_anggaran and a.soft_delete = 0
