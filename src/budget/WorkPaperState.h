#pragma once

#include "core/Money.h"
#include "core/Refusal.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The fund-source sets of the work-paper window, one panel each, in the window's order.
struct FundSourceSet
{
    enum class Create {
        Plain,      // "Buat Kertas Kerja": BOS Reguler, BOS Daerah, Lainnya
        Silpa,      // "Buat Kertas Kerja SiLPA": SiLPA BOS Reguler, SiLPA Afirmasi or Kinerja
        ResetAfkin, // created by the data download; the panel offers "Reset" instead
    };
    QString key;        // "1", "3", "5", "33", "11,12", "34,35": also the SQL list of its sources
    QList<int> sources; // the fund sources of the set
    QString caption;    // the panel's caption, before the year's renaming
    QString prefix;     // prefix of the panel's button names: btnPusat, btnKab, ...
    Create create = Create::Plain;
};

const QList<FundSourceSet>& fundSourceSets();
const FundSourceSet* fundSourceSetOf(int source);

// The configuration the button rule reads.
struct WorkPaperConfig
{
    int budgetYear = 0;        // tahun_anggaran of the session
    QString monthPerubahan;    // "month_perubahan"
    QString periodePerubahan;  // "periode_perubahan": a period id, or a JSON list of {tahun, periodeId}
    QString bosTambahan;       // "bos_tambahan": non-empty once the data download found additional funds
    QString allowedShifts;     // "count_allow_pergeseran"

    static WorkPaperConfig read(Database& db, int budgetYear);
};

// The period whose closing opens the revision ("88" August unless the configuration says otherwise).
QString revisionPeriod(const WorkPaperConfig& config);
// How many shifts the district office allows (99 when not set, or set to -1).
int allowedShifts(const WorkPaperConfig& config);
// A panel or group caption of the year: from 2023 on "BOS" reads "BOSP" (and "BOSPP" stays "BOSP").
QString captionOfYear(const QString& caption, int budgetYear);

// The current row of a set: the live row of its sources with the highest revision level, then the newest.
struct BudgetRecord
{
    QString id;
    int source = 0;
    int isRevisi = 0;
    int isApprove = 0;
    bool submitted = false; // tanggal_pengajuan set
    bool approvedDate = false; // tanggal_pengesahan set
    QString rejection;      // alasan_penolakan
    qint64 volume = 0;
    Money unitPrice;
    Money total;
    Money remainder; // sisa_anggaran
    QString idPenjab;

    int shifts() const { return isRevisi % 100; }
    // Not yet submitted, or submitted and rejected.
    bool editable() const { return !submitted || !rejection.isEmpty(); }
};
std::optional<BudgetRecord> currentBudget(Database& db, const FundSourceSet& set);
std::optional<BudgetRecord> currentBudgetOfSource(Database& db, int source);

// One of the panel's five buttons.
struct ButtonState
{
    QString name;    // control name, e.g. "btnPusatG"
    QString caption; // "Pergeseran", ...
    bool visible = false;
    bool enabled = false;
};

// The facts of the cash book the rule needs for a row: whether December, and the revision period, are closed.
struct ClosedPeriods
{
    bool december = false;
    bool revisionPeriod = false;
};

// What a panel shows: the result of the button rule for one set.
struct PanelState
{
    QString key;     // the set
    QString caption; // panel caption, with the year's renaming
    bool visible = true;
    int tag = 0;     // the fund source the buttons act on
    int budgetYear = 0;
    QString revisionPeriod; // the period whose closing opens the revision
    std::optional<BudgetRecord> current;
    ClosedPeriods closed;
    ButtonState create, shift, cancelShift, revision, remove;

    QList<const ButtonState*> buttons() const { return {&create, &shift, &cancelShift, &revision, &remove}; }
    // draft, submitted, rejected, approved, shift pending, revision, or none
    QString stateName() const;
};

ClosedPeriods closedPeriodsOf(Database& db, const FundSourceSet& set, const QString& budgetId,
                              const QString& revisionPeriodId);

// The button rule as a pure function of the current row, its closed periods and the configuration.
// chosenSource is the source the user picked for a set of two (34 or 35) before its row exists; 0 when none.
PanelState panelState(const FundSourceSet& set, const std::optional<BudgetRecord>& current,
                      const ClosedPeriods& closed, const WorkPaperConfig& config, int chosenSource = 0);

// Every panel of the window, read from the year file.
QList<PanelState> workPaperPanels(Database& db, const WorkPaperConfig& config);

// The commands of a panel. Create and Reset share the panel's first button: "Reset" on the Afirmasi/Kinerja panel,
// whose work paper the data download creates, "Buat Kertas Kerja ..." on the others.
enum class WorkPaperCommand { Create, Shift, CancelShift, Revise, Delete, Reset };
const ButtonState& buttonOf(const PanelState& panel, WorkPaperCommand command);

// Why the window does not offer a command for a fund source on its panel (the panel is hidden, the button is
// hidden or disabled, or the button belongs to the set's other source), as the texts to show; empty when it is
// offered. The window shows the text on its disabled buttons; every work-paper operation refuses with it.
Refusal commandRefusal(const PanelState& panel, WorkPaperCommand command, int source);

// The panel of a fund source read from the year file: the panel of its set; a source of a set of two whose row
// does not exist yet counts as the user's choice. Null when no set holds the source.
std::optional<PanelState> panelOfSource(Database& db, const WorkPaperConfig& config, int source);
