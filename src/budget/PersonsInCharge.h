#pragma once

#include "core/Refusal.h"

#include <QList>
#include <QString>

#include <optional>

class TDM;
struct TLoginInfo;

// The persons who sign the budget documents, by period of whole months: the list the persons-in-charge
// window edits, the rules of its tabs, and the writing of the periods and of the budget rows' links to them.

// One period as the window edits it, in the order of the tabs.
struct TArrDataPenjab
{
    QString KepsekNew, NIPKepsekNew;
    QString BendaharaNew, NIPBendaharaNew;
    QString KomiteNew, NIPKomiteNew;
    int BulanStart = 1;
    int BulanEnd = 12;
    bool LoadData = false; // the period exists in sekolah_penjab
    bool Delete = false;   // removed in the window; its row is soft-deleted on saving
    QString IdPenjab;
};

// One of the twelve tabs: its tag is the start month of its period (0 for a tab without one).
struct PenjabTab
{
    int tag = 0;
    QString caption = QStringLiteral(" - ");
    bool visible = false;
};

constexpr int PenjabTabCount = 12;

// What the window shows: the periods and the tabs, index for index.
struct PenjabState
{
    QList<TArrDataPenjab> arrData;
    QList<PenjabTab> tabs = QList<PenjabTab>(PenjabTabCount);
    // "Penanggung Jawab Anggaran": more than one period and a shift or revision exists
    bool showBudgetButton = false;
};

// The session values the periods depend on.
struct PenjabSession
{
    QString schoolId;
    int budgetYear = 0; // the year written into the dates
    int activeYear = 0; // the year whose predecessor's file seeds an empty table
    QString dataFolder; // where the year files live

    static PenjabSession fromLogin(const TLoginInfo& login);
};

// "Januari - Juni".
QString periodCaption(int startMonth, int endMonth);

// The end month the "Akhir" box shows for a tab: the month before the next visible tab's start, else December.
int endMonthOfTab(const PenjabState& state, int tab);

// A confirmed change of the end month of the shown tab. Returns the end month taken, after the lower bound
// (a later period spans at least two months). December removes the periods after the shown one; an earlier
// month makes the next tab the following period, reusing its entry (and names) when there is one.
int changeEndMonth(PenjabState& state, int tab, int endMonth);

// The first period, in tab order, that is kept and lacks the head of school, treasurer or committee head;
// -1 when every kept period has them.
int firstIncompletePeriod(const PenjabState& state);

// Start and end months of every period from the tabs' tags, as the save writes them.
void computeMonths(PenjabState& state);

// The texts of a period set that may not be saved.
struct PenjabTexts
{
    static inline const QString Caption = QStringLiteral("Penanggung Jawab");
    static inline const QString NotTiled = QStringLiteral(
        "Periode penanggung jawab harus bersambung dari Januari sampai Desember, tanpa celah dan tanpa tumpang tindih");
    // a period the save would update that is not (or no longer) in the table
    static QString unknownPeriod(const QString& idPenjab);
};

// The kept periods (in list order) must tile January to December: the first starts in January, each starts the
// month after the one before ends, the last ends in December. The window's tabs always do; a list given as data
// may not. nullopt when they tile.
std::optional<Refusal> periodSetRefusal(const PenjabState& state);

// A budget row that is a shift or revision, for the dialog that assigns periods.
struct PenjabBudgetRow
{
    QString idAnggaran;
    QString name;     // fund source and revision wording
    QString idPenjab; // may name no live period
};

// A live period as the dialog offers it.
struct PenjabPeriodChoice
{
    QString idPenjab;
    QString text; // "Januari - Juni"
};

// The name of a shift or revision row: "BOS Reguler - Pergeseran 1", "BOS Daerah - Perubahan",
// "Lainnya - Perubahan, Pergeseran 2".
QString budgetRowName(int fundSource, int isRevisi);

class PersonsInCharge
{
public:
    PersonsInCharge(TDM& dm, PenjabSession session);

    // Reads the periods; an empty table is seeded first, from the previous year's file when there is one,
    // else from the school.
    PenjabState load();

    struct SaveResult
    {
        bool saved = false;
        int incompleteTab = -1; // the period whose names are missing when refused
        Refusal refusal;        // the other refusals: periods that do not tile, an unknown period
    };
    // Writes the periods in one transaction. The kept periods replace the whole set: every live period not among
    // them is removed. Refused, writing nothing, when a kept period lacks a name, when the kept periods do not
    // tile the year (periodSetRefusal), or when a period to update is not a live row of the table.
    // Budget rows of removed periods and rows without a period get the January period.
    SaveResult save(PenjabState& state);

    // The dialog: live shifts and revisions, the live periods, and writing one row's period.
    QList<PenjabBudgetRow> budgetRows();
    QList<PenjabPeriodChoice> periodChoices();
    void setBudgetPeriod(const QString& idAnggaran, const QString& idPenjab);

private:
    void seedIfEmpty();
    bool seedFromPreviousYear();
    void seedFromSchool();

    TDM& m_dm;
    PenjabSession m_session;
};
