#pragma once

// The states of a work paper and the commands the work-paper window offers in each. One table drives both the
// operations' tests (each command not offered is refused and writes nothing) and the window's tests (its buttons
// show exactly these commands enabled), so that the window and the operations cannot drift apart.

#include "Builders.h"
#include "MoneyTestSupport.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QString>

#include <functional>

struct WorkPaperGateCase
{
    const char* name;
    int year;             // budget year of the file
    int source;           // the fund source the commands are given for
    bool additionalFunds; // "bos_tambahan" set: the Afirmasi/Kinerja panel is shown
    std::function<void(Database&)> rows;
    // The commands offered, by the letters of the panel's buttons: C its first button ("Buat Kertas Kerja ..." or,
    // on the Afirmasi/Kinerja panel, "Reset"), S "Pergeseran", X "Batal Pergeseran", R "Perubahan", H "Hapus".
    const char* offered;
    // Part of the refusal text of one command not offered, where the reason matters to the user: letter, text.
    char refusedLetter = 0;
    const char* refusedText = "";
};

inline const QString GateBudget = QStringLiteral("GateBudgetAAAAAAAAAAAA");

// A live row of the source written by the builder's settings.
inline std::function<void(Database&)> gateRow(int source, const std::function<void(BudgetRow&)>& set,
                                              QList<int> closedPeriods = {})
{
    return [source, set, closedPeriods](Database& db) {
        BudgetRow row;
        row.id(GateBudget)
            .source(source)
            .volume(1)
            .unitPrice(rp(50000000))
            .total(rp(50000000))
            .active()
            .created("2023-01-05");
        set(row);
        row.insert(db);
        for (int period : closedPeriods)
            LedgerMonthRow().budget(GateBudget).period(period).opening(rp(0), rp(0)).closing(rp(0), rp(0)).insert(db);
    };
}

inline void gateApproved(BudgetRow& r)
{
    r.submittedOn("2023-01-10").approve().approvedOn("2023-01-20");
}

inline const QList<WorkPaperGateCase>& workPaperGateCases()
{
    static const QList<WorkPaperGateCase> cases{
        {"no work paper", 2023, 3, false, [](Database&) {}, "C", 'S', "belum dibuat"},
        {"draft", 2023, 3, false, gateRow(3, [](BudgetRow&) {}), "H", 'C', "sudah ada"},
        {"submitted", 2023, 3, false, gateRow(3, [](BudgetRow& r) { r.submittedOn("2023-01-10"); }), "H", 'S',
         "yang sudah disahkan"},
        {"approved", 2023, 3, false, gateRow(3, gateApproved), "SH", 'R',
         "Perubahan dapat dibuat setelah bulan Agustus ditutup"},
        {"approved, August closed", 2023, 3, false, gateRow(3, gateApproved, {81, 88}), "RH", 'S',
         "Bulan Agustus sudah ditutup"},
        {"approved, December closed", 2023, 3, false, gateRow(3, gateApproved, {92}), "H", 'S', "Desember"},
        {"shift pending", 2023, 3, false, gateRow(3, [](BudgetRow& r) { r.revision(1); }), "X", 'H',
         "batalkan pergeseran"},
        {"shift pending, submitted", 2023, 3, false,
         gateRow(3, [](BudgetRow& r) { r.revision(1).submittedOn("2023-03-01"); }), "", 'X',
         "sudah diajukan ke server"},
        {"shift pending, rejected", 2023, 3, false,
         gateRow(3, [](BudgetRow& r) { r.revision(1).submittedOn("2023-03-01").rejection("Kurang rinci"); }), "X"},
        {"revision approved", 2023, 3, false, gateRow(3, [](BudgetRow& r) { gateApproved(r.revision(100)); }, {88}),
         "SH", 'R', "sudah dibuat"},
        {"SiLPA BOS Reguler before 2023", 2022, 33, false, [](Database&) {}, "C"},
        {"SiLPA BOS Reguler from 2023", 2023, 33, false, [](Database&) {}, "", 'C',
         "tidak dipakai pada tahun anggaran 2023"},
        {"Afirmasi without additional funds", 2023, 11, false, gateRow(11, gateApproved), "", 'C',
         "dana tambahan belum diterima"},
        {"Afirmasi approved", 2023, 11, true, gateRow(11, gateApproved), "CS"},
        {"Kinerja shift pending", 2023, 12, true, gateRow(12, [](BudgetRow& r) { r.revision(1); }), "X", 'C',
         "batalkan pergeseran"},
        {"Kinerja revision", 2023, 12, true, gateRow(12, [](BudgetRow& r) { gateApproved(r.revision(100)); }), "SH",
         'C', "gunakan Hapus"},
    };
    return cases;
}

// Writes the case's configuration and rows into a fresh year file of its year.
inline void writeGateCase(Database& db, const WorkPaperGateCase& c)
{
    if (c.additionalFunds) {
        Statement st(db, QStringLiteral("insert into app_config (varName,varValue) values (?1,'ok')"));
        st.bind(1, ConfigKey::BosTambahan);
        st.execute();
    }
    c.rows(db);
}
