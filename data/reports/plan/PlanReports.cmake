# The plan sheets: one layout (plan.fr3.in) and three query sources (header, rows, recap) turned into every
# report name of the work paper and DUMA print commands. A sheet is described by its title, the data sets the
# runner gives it (rows, header, receipts), its parameters and its table's columns; the columns become the
# header cells, the row cells and the sums of the table.

set(TOLIP_PLAN_DIR ${CMAKE_CURRENT_LIST_DIR})

# One column: "Label|column|width|kind"; kind t text, c centred text, n number, p money without a sum,
# m money with sums in the group and the total rows.
function(tolip_plan_table rows size)
    set(x 0)
    set(head "")
    set(row "")
    set(gsum "")
    set(tsum "")
    set(labelWidth 0)
    set(seenMoney OFF)
    foreach(col IN LISTS ARGN)
        string(REPLACE "|" ";" parts "${col}")
        list(GET parts 0 label)
        list(GET parts 1 column)
        list(GET parts 2 w)
        list(GET parts 3 kind)
        string(APPEND head "    <text x=\"${x}\" y=\"0\" w=\"${w}\" h=\"10\" size=\"${size}\" bold=\"1\" align=\"center\" valign=\"center\" wrap=\"1\" borders=\"all\">${label}</text>\n")
        set(attrs "")
        if(kind STREQUAL "t")
            set(attrs " wrap=\"1\"")
        elseif(kind STREQUAL "c")
            set(attrs " align=\"center\"")
        elseif(kind STREQUAL "n")
            set(attrs " align=\"right\" format=\"number\"")
        else()
            set(attrs " align=\"right\" format=\"money\"")
        endif()
        string(APPEND row "    <text x=\"${x}\" y=\"0\" w=\"${w}\" h=\"5\" size=\"${size}\"${attrs} stretch=\"1\" borders=\"all\">[${rows}.&quot;${column}&quot;]</text>\n")
        if(kind STREQUAL "m")
            set(seenMoney ON)
            string(APPEND gsum "    <text x=\"${x}\" y=\"0\" w=\"${w}\" h=\"5\" size=\"${size}\" bold=\"1\" align=\"right\" format=\"money\" stretch=\"1\" borders=\"all\">[SUM(${rows}.&quot;${column}&quot;)]</text>\n")
            string(APPEND tsum "    <text x=\"${x}\" y=\"0\" w=\"${w}\" h=\"6\" size=\"${size}\" bold=\"1\" align=\"right\" valign=\"center\" format=\"money\" borders=\"all\">[SUM(${rows}.&quot;${column}&quot;)]</text>\n")
        elseif(NOT seenMoney)
            math(EXPR labelWidth "${labelWidth} + ${w}")
        else()
            string(APPEND gsum "    <text x=\"${x}\" y=\"0\" w=\"${w}\" h=\"5\" size=\"${size}\" stretch=\"1\" borders=\"all\"></text>\n")
            string(APPEND tsum "    <text x=\"${x}\" y=\"0\" w=\"${w}\" h=\"6\" size=\"${size}\" borders=\"all\"></text>\n")
        endif()
        math(EXPR x "${x} + ${w}")
    endforeach()
    if(NOT x EQUAL 277)
        message(FATAL_ERROR "plan sheet columns are ${x} mm wide, the landscape page 277 mm")
    endif()
    set(TABLE_HEAD "${head}" PARENT_SCOPE)
    set(TABLE_ROW "${row}" PARENT_SCOPE)
    set(TABLE_GROUP_SUM "    <text x=\"0\" y=\"0\" w=\"${labelWidth}\" h=\"5\" size=\"${size}\" bold=\"1\" align=\"right\" wrap=\"1\" stretch=\"1\" borders=\"all\">Jumlah [${rows}.&quot;kode_grup&quot;]</text>\n${gsum}" PARENT_SCOPE)
    set(TABLE_SUM "    <text x=\"0\" y=\"0\" w=\"${labelWidth}\" h=\"6\" size=\"${size}\" bold=\"1\" align=\"center\" valign=\"center\" borders=\"all\">TOTAL</text>\n${tsum}" PARENT_SCOPE)
    set(TABLE_SIZE ${size} PARENT_SCOPE)
endfunction()

# The time columns of a sheet: quarters, months, three tranches or the two from 2023 on.
set(TOLIP_PLAN_QUARTERS "Triwulan I|triwulan1|26|m" "Triwulan II|triwulan2|26|m" "Triwulan III|triwulan3|26|m"
    "Triwulan IV|triwulan4|26|m")
set(TOLIP_PLAN_MONTHS "Jan|b1|15|m" "Feb|b2|15|m" "Mar|b3|15|m" "Apr|b4|15|m" "Mei|b5|15|m" "Jun|b6|15|m"
    "Jul|b7|15|m" "Agu|b8|15|m" "Sep|b9|15|m" "Okt|b10|15|m" "Nov|b11|15|m" "Des|b12|15|m")
set(TOLIP_PLAN_TRANCHES "Tahap I (Jan - Mar)|tahap1|29|m" "Tahap II (Apr - Agu)|tahap2|29|m"
    "Tahap III (Sep - Des)|tahap3|29|m")
set(TOLIP_PLAN_TRANCHES_2023 "Tahap I (Jan - Jun)|tahap1|40|m" "Tahap II (Jul - Des)|tahap2|40|m")

# name: the report name; kind: all (up to four budgets by position), bulan (one budget and month by name),
# budget (one budget at ?1), rka (?1 the budget from 2020, else ?1 the school and ?2 the budget);
# duma: ON for the approved plan's sheets; shape: items, activities or accounts; spread: none, quarters, months,
# tranches; year: the budget year the name is for (2019 for the plain names).
function(tolip_plan_report name kind duma shape spread year title subtitle)
    set(PLAN_NAME ${name})
    set(PLAN_TITLE "${title}")
    set(PLAN_SUBTITLE "${subtitle}")
    if(kind STREQUAL "all")
        set(PILIH "values (?1, null), (?2, null), (?3, null), (?4, null)")
    elseif(kind STREQUAL "bulan")
        set(PILIH "values (:id_anggaran, :id_periode)")
    elseif(kind STREQUAL "rka" AND year LESS 2020)
        set(PILIH "select a.id_anggaran, null from anggaran a where a.id_anggaran = ?2 and a.sekolah_id = ?1")
    else()
        set(PILIH "values (?1, null)")
    endif()
    if(kind STREQUAL "rka")
        set(ROWS frxDsReport3)
        set(HDR frxDsReport1)
        set(RECAP_BANDS "")
        set(TITLE_EXTRA "    <text x=\"165\" y=\"37\" w=\"35\" h=\"5\" size=\"9\">Penerimaan</text>
    <text x=\"200\" y=\"37\" w=\"77\" h=\"5\" size=\"9\" format=\"money\">: Rp [frxDsReport2.&quot;pagu&quot;]</text>
    <text x=\"165\" y=\"42\" w=\"35\" h=\"5\" size=\"9\">Belanja</text>
    <text x=\"200\" y=\"42\" w=\"77\" h=\"5\" size=\"9\" format=\"money\">: Rp [SUM(frxDsReport2.&quot;jumlah&quot;)]</text>")
        set(rowsQuery 3)
        set(headerQuery 1)
    else()
        set(ROWS frxDsReport1)
        set(HDR frxDsReport3)
        set(TITLE_EXTRA "")
        set(RECAP_BANDS "  <band kind=\"header\" dataset=\"frxDsReport2\" height=\"17\">
    <text x=\"0\" y=\"5\" w=\"150\" h=\"6\" size=\"9\" bold=\"1\">REKAPITULASI PER SUMBER DANA</text>
    <text x=\"0\" y=\"11\" w=\"30\" h=\"6\" size=\"8\" bold=\"1\" align=\"center\" valign=\"center\" borders=\"all\">Kode</text>
    <text x=\"30\" y=\"11\" w=\"80\" h=\"6\" size=\"8\" bold=\"1\" align=\"center\" valign=\"center\" borders=\"all\">Sumber Dana</text>
    <text x=\"110\" y=\"11\" w=\"40\" h=\"6\" size=\"8\" bold=\"1\" align=\"center\" valign=\"center\" borders=\"all\">Jumlah</text>
  </band>
  <band kind=\"masterData\" dataset=\"frxDsReport2\" height=\"5\">
    <text x=\"0\" y=\"0\" w=\"30\" h=\"5\" size=\"8\" align=\"center\" borders=\"all\">[frxDsReport2.&quot;kode_sumber&quot;]</text>
    <text x=\"30\" y=\"0\" w=\"80\" h=\"5\" size=\"8\" borders=\"all\">[frxDsReport2.&quot;sumber_dana&quot;]</text>
    <text x=\"110\" y=\"0\" w=\"40\" h=\"5\" size=\"8\" align=\"right\" format=\"money\" borders=\"all\">[frxDsReport2.&quot;jumlah&quot;]</text>
  </band>
  <band kind=\"footer\" dataset=\"frxDsReport2\" height=\"5\">
    <text x=\"0\" y=\"0\" w=\"110\" h=\"5\" size=\"8\" bold=\"1\" align=\"center\" borders=\"all\">TOTAL</text>
    <text x=\"110\" y=\"0\" w=\"40\" h=\"5\" size=\"8\" bold=\"1\" align=\"right\" format=\"money\" borders=\"all\">[SUM(frxDsReport2.&quot;jumlah&quot;)]</text>
  </band>")
        set(rowsQuery 1)
        set(headerQuery 3)
    endif()
    set(TITLE_HEIGHT 55)
    if(duma)
        set(DATE_LABEL "Tanggal Pengesahan")
        set(DATE_COLUMN tanggal_pengesahan)
        set(TANGGAL "(select max(tanggal_pengesahan) from dipilih), (select max(tanggal_pengajuan) from dipilih)")
        set(TANGGAL_NOTE "the approval day, else the submission day, else the budget's last change")
    else()
        set(DATE_LABEL "Tanggal Pengajuan")
        set(DATE_COLUMN tanggal_pengajuan)
        set(TANGGAL "(select max(tanggal_pengajuan) from dipilih)")
        set(TANGGAL_NOTE "the submission day, else the budget's last change")
    endif()
    if(year GREATER_EQUAL 2023)
        set(TAHAP1 "b1 + b2 + b3 + b4 + b5 + b6")
        set(TAHAP2 "b7 + b8 + b9 + b10 + b11 + b12")
        set(TAHAP3 "0")
        set(TAHAP_NOTE "two from 2023: January to June, July to December")
        set(tranches ${TOLIP_PLAN_TRANCHES_2023})
    else()
        set(TAHAP1 "b1 + b2 + b3")
        set(TAHAP2 "b4 + b5 + b6 + b7 + b8")
        set(TAHAP3 "b9 + b10 + b11 + b12")
        set(TAHAP_NOTE "January to March, April to August, September to December")
        set(tranches ${TOLIP_PLAN_TRANCHES})
    endif()

    if(shape STREQUAL "items")
        set(GROUP_KODE kode_kegiatan)
        set(GROUP_NAMA kegiatan)
        set(KODE kode_rekening)
        set(URAIAN uraian_item)
        set(GROUP_BY id_rapbs)
        set(ORDER_BY "kode_kegiatan, kode_rekening, urutan, id_rapbs")
        set(ROWS_NOTE "one row per item, grouped by activity")
    elseif(shape STREQUAL "activities")
        set(GROUP_KODE kode_program)
        set(GROUP_NAMA program)
        set(KODE kode_kegiatan)
        set(URAIAN kegiatan)
        set(GROUP_BY kode_kegiatan)
        set(ORDER_BY "kode_kegiatan")
        set(ROWS_NOTE "one row per activity, grouped by standard")
    else()
        set(GROUP_KODE "case blok when 2 then '5.2.02' when 3 then '5.2.05' else '5.1.02' end")
        set(GROUP_NAMA "case blok when 2 then 'Belanja Modal Peralatan dan Mesin' when 3 then 'Belanja Modal Aset Tetap Lainnya' else 'Belanja Barang dan Jasa' end")
        set(KODE kode_rekening)
        set(URAIAN rekening)
        set(GROUP_BY kode_rekening)
        set(ORDER_BY "blok, kode_rekening")
        set(ROWS_NOTE "one row per account, grouped by account block")
    endif()

    # The table: a code, the text, and the amounts (with the item's volume and price where rows are items).
    set(size 7)
    if(spread STREQUAL "months")
        set(size 5.5)
        set(cols "Kode|kode|24|t" "Uraian|uraian|51|t" "Jumlah|jumlah|22|m" ${TOLIP_PLAN_MONTHS})
    elseif(spread STREQUAL "quarters")
        if(shape STREQUAL "items")
            set(cols "Kode Rekening|kode|26|t" "Uraian|uraian|70|t" "Volume|volume|12|n" "Satuan|satuan|16|t"
                "Harga Satuan|harga_satuan|22|p" "Jumlah|jumlah|27|m" ${TOLIP_PLAN_QUARTERS})
        else()
            set(cols "Kode|kode|30|t" "Uraian|uraian|116|t" "Jumlah|jumlah|27|m" ${TOLIP_PLAN_QUARTERS})
        endif()
    elseif(spread STREQUAL "tranches")
        list(LENGTH tranches n)
        if(n EQUAL 2)
            set(textWidth 94)
        else()
            set(textWidth 87)
        endif()
        if(shape STREQUAL "items")
            set(cols "Kode Rekening|kode|26|t" "Uraian|uraian|${textWidth}|t" "Volume|volume|12|n" "Satuan|satuan|16|t"
                "Harga Satuan|harga_satuan|22|p" "Jumlah|jumlah|27|m" ${tranches})
        else()
            math(EXPR textWidth "${textWidth} + 50")
            set(cols "Kode|kode|26|t" "Uraian|uraian|${textWidth}|t" "Jumlah|jumlah|27|m" ${tranches})
        endif()
    elseif(shape STREQUAL "activities")
        set(cols "Kode|kode|30|t" "Kegiatan|uraian|127|t" "Barang dan Jasa|belanja1|30|m"
            "Modal Peralatan dan Mesin|belanja2|30|m" "Modal Aset Tetap Lainnya|belanja3|30|m" "Jumlah|jumlah|30|m")
    elseif(shape STREQUAL "accounts")
        set(cols "Kode Rekening|kode|40|t" "Uraian|uraian|207|t" "Jumlah|jumlah|30|m")
    else()
        set(cols "Kode Rekening|kode|30|t" "Uraian|uraian|112|t" "Volume|volume|16|n" "Satuan|satuan|22|t"
            "Harga Satuan|harga_satuan|30|p" "Jumlah|jumlah|32|m" "Sumber Dana|sumber_dana|35|t")
    endif()
    tolip_plan_table(${ROWS} ${size} ${cols})

    configure_file(${TOLIP_PLAN_DIR}/plan.fr3.in ${TOLIP_INSTALL_DIR}/report/${name}.fr3 @ONLY)
    configure_file(${TOLIP_PLAN_DIR}/rows.sql.in ${TOLIP_INSTALL_DIR}/query/${name}-q${rowsQuery}.sql @ONLY)
    configure_file(${TOLIP_PLAN_DIR}/recap.sql.in ${TOLIP_INSTALL_DIR}/query/${name}-q2.sql @ONLY)
    configure_file(${TOLIP_PLAN_DIR}/header.sql.in ${TOLIP_INSTALL_DIR}/query/${name}-q${headerQuery}.sql @ONLY)
endfunction()

set(TOLIP_PLAN_YEARS 2020 2021 2022 2023 2024 2025 2026)

# The details of up to four budgets: plain up to 2020 with quarters, by year after it with months.
foreach(sheet "apbs-all;ON;RINCIAN DUMA" "rapbs-all;OFF;RINCIAN KERTAS KERJA")
    list(GET sheet 0 stem)
    list(GET sheet 1 duma)
    list(GET sheet 2 title)
    tolip_plan_report(${stem} all ${duma} items quarters 2020 "${title}" "RENCANA KEGIATAN DAN ANGGARAN SEKOLAH")
    foreach(year 2021 2022 2023 2024 2025 2026)
        tolip_plan_report(${stem}-${year} all ${duma} items months ${year} "${title}"
            "RENCANA KEGIATAN DAN ANGGARAN SEKOLAH")
    endforeach()
endforeach()

# One budget's items of one month.
foreach(year 2021 2022 2023 2024 2025 2026)
    tolip_plan_report(rapbs-bulan-${year} bulan OFF items none ${year} "RINCIAN KERTAS KERJA BULANAN"
        "BULAN [frxDsReport3.&quot;periode&quot;]")
    tolip_plan_report(apbs-bulan-${year} bulan ON items none ${year} "RINCIAN DUMA BULANAN"
        "BULAN [frxDsReport3.&quot;periode&quot;]")
endforeach()

# Items by quarter and by tranche: plain before 2020, by year from it.
foreach(sheet "rapbs-tri;OFF;quarters;RINCIAN KERTAS KERJA PER TRIWULAN"
        "apbs-tri;ON;quarters;RINCIAN DUMA PER TRIWULAN"
        "rapbs-tahap;OFF;tranches;RINCIAN KERTAS KERJA PER TAHAP"
        "apbs-tahap;ON;tranches;RINCIAN DUMA PER TAHAP")
    list(GET sheet 0 stem)
    list(GET sheet 1 duma)
    list(GET sheet 2 spread)
    list(GET sheet 3 title)
    tolip_plan_report(${stem} budget ${duma} items ${spread} 2019 "${title}" "RENCANA KEGIATAN DAN ANGGARAN SEKOLAH")
    foreach(year IN LISTS TOLIP_PLAN_YEARS)
        tolip_plan_report(${stem}-${year} budget ${duma} items ${spread} ${year} "${title}"
            "RENCANA KEGIATAN DAN ANGGARAN SEKOLAH")
    endforeach()
endforeach()

# The unit sheets of the work paper (rka) and of the approved plan (dpa): the summary by activity, 2.2 by
# account, 2.2.1 the items per activity, and the tranches (from 2020 only).
foreach(sheet "rka;OFF;LEMBAR KERTAS KERJA" "dpa;ON;LEMBAR DUMA")
    list(GET sheet 0 p)
    list(GET sheet 1 duma)
    list(GET sheet 2 title)
    tolip_plan_report(${p}-unit rka ${duma} activities none 2019 "${title}" "RINGKASAN BELANJA PER KEGIATAN")
    tolip_plan_report(${p}-unitkerja-2-2 rka ${duma} accounts none 2019 "${title} 2.2"
        "RINCIAN BELANJA PER REKENING")
    tolip_plan_report(${p}-unitkerja-2-2-1 rka ${duma} items quarters 2019 "${title} 2.2.1"
        "RINCIAN BELANJA PER KEGIATAN")
    foreach(year IN LISTS TOLIP_PLAN_YEARS)
        if(year EQUAL 2020)
            set(spread quarters)
        else()
            set(spread months)
        endif()
        tolip_plan_report(${p}-unit-${year} rka ${duma} activities none ${year} "${title}"
            "RINGKASAN BELANJA PER KEGIATAN")
        tolip_plan_report(${p}-unit-22-${year} rka ${duma} accounts ${spread} ${year} "${title} 2.2"
            "RINCIAN BELANJA PER REKENING")
        tolip_plan_report(${p}-unit-221-${year} rka ${duma} items ${spread} ${year} "${title} 2.2.1"
            "RINCIAN BELANJA PER KEGIATAN")
        tolip_plan_report(${p}-unit-tahap-${year} rka ${duma} activities tranches ${year} "${title} PER TAHAP"
            "BELANJA PER KEGIATAN DAN TAHAP")
    endforeach()
endforeach()
