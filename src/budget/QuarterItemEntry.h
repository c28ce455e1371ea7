#pragma once

#include "budget/ItemEntry.h"
#include "core/Money.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;

// The spending item dialog of budget years up to 2020 without its window: four quarters (period rows 1 .. 4),
// each with its own unit price and factor units, the checks of OK with the budget ceiling by fund source, and the
// writes after OK. Fields, kinds and unit list are those of the monthly dialog (ItemEntry.h).

// The released remainder lives in the last quarter's period (v1 = -1), so it is refused once that quarter is
// planned.
inline constexpr int QuarterRemainderPeriod = 4;

// Budget year 2020 names four kinds of staff by activity; earlier years know no staff links.
TTypeRekGTK quarterTypeRekGTK(const QString& refKode, int fundSource, int budgetYear);
// Free text for accounts "5.2.3." without goods references; otherwise the staff or the goods list.
DescriptionMode quarterDescriptionMode(TTypeRekGTK kind, const QString& account, qint64 goodsOfAccount);

// One quarter of the dialog ("Triwulan 1" .. "Triwulan 4").
struct ItemQuarter
{
    bool checked = false;      // cTr1 .. cTr4
    Money unitPrice;           // enSatuanTr1 .. enSatuanTr4
    std::array<qint64, 4> v{}; // V1 .. V4
    std::array<QString, 4> s;  // edS1TrN .. edS4TrN
    bool panelEnabled = true;  // a realised quarter of a shifted budget is locked
    bool highlighted = false;  // light red: nothing left to change in this quarter
    qint64 sisaVol = 0;
    Money sisaJum;
    qint64 pakaiVol = 0;
    Money pakaiJum;
    QString idRapbsPeriode;
};

// What the ceiling checks compare with: the budget row's ceiling and what the other live items of the budget
// row plan per quarter.
struct QuarterBudgetRoom
{
    Money ceiling;
    std::array<Money, 4> others;
    Money othersTotal() const;
};

struct QuarterItemValues
{
    int budgetYear = 0;
    QString idAnggaran;
    int idRefSumberDana = 0;
    QString id_ref_kode;
    QString ref_kode;
    QString ref_rekening;
    QString id_barang;
    QString ptkID;
    QString urutan;
    QString description;
    DescriptionMode descriptionMode = DescriptionMode::GoodsList;
    bool descriptionEnabled = true;
    bool priceEnabled = true;
    QString satuan; // cSatuan as shown
    std::array<ItemQuarter, 4> quarters;
    QString keterangan;

    bool inputWithRef = false;
    bool isEdit = false;
    bool isRevisi = false; // is_revisi > 99
    int idRevisi = 0;      // the budget row's is_revisi
    bool isReEdit = false;
    bool isInsertNew = false;
    bool isPTKDelete = false;

    Money tempPenggunaan;
    qint64 tempVolPenggunaan = 0;
    Money hargaBarang, batasAtas, batasBawah;
    bool isUseSisa = false;
    Money tempHargaGunakanSisa;
    QuarterBudgetRoom room;

    TTypeRekGTK kind() const { return quarterTypeRekGTK(ref_kode, idRefSumberDana, budgetYear); }
};

// "Triwulan 1" .. "Triwulan 4".
QString quarterName(int quarter);
// "Tr1: (10 Orang X 2 Hari),Tr2: (5 Paket)": the quarters with a volume, their non-zero factors with units.
QString quarterSummary(const std::array<ItemQuarter, 4>& quarters);

struct QuarterItemTotals
{
    std::array<qint64, 4> headerV{}; // factor sums over the checked quarters
    std::array<qint64, 4> volTr{};
    std::array<Money, 4> totalTr;
    Money tempTotal; // less the released remainder
    qint64 tempVol = 0;
    std::array<QString, 4> quarterLabels; // "Rp. 1.000"
    QString totalLabel;
    QString digunakanLabel; // editing in a shifted or revised budget
    QString belumDigunakanLabel;
};
QuarterItemTotals quarterItemTotals(const QuarterItemValues& values);

// As in the monthly dialog.
bool quarterGunakanSisaOffered(const QuarterItemValues& values, const QuarterItemTotals& totals);
bool quarterFullyRealised(const QuarterItemValues& values, const QuarterItemTotals& totals);
// Why "Gunakan Sisa" may not be checked: quarter 4 is planned ("Error Pengurangan").
std::optional<ItemCheckFailure> gunakanSisaRefusal(const QuarterItemValues& values);
void setQuarterGunakanSisa(QuarterItemValues& values, bool checked);

// The checks of OK in their order (ItemCheckFailure::check). With PriceLimit, Quarter and QuarterShare the
// failure's `month` is the quarter.
enum class QuarterCheck {
    PriceLimit = 1,  // the unit price of each checked quarter against the goods limits, before anything else
    TeacherGone,     // the linked teacher is no longer an honorary teacher
    VolumeCap,       // new item over 99,999
    VolumeOverTotal, // question
    GoodsNotChosen,
    TeacherNotChosen,
    Activity,
    Account,
    Description,
    VolumeEmpty, // "Volume belum diisi !!!"
    Unit,
    NoQuarter,    // "Triwulan belum dipilih !!!"
    Quarter,      // per checked quarter: volume and price filled in, realisation not undercut
    QuarterShare, // BOS Reguler before 2020: each quarter within its share of the ceiling
    Ceiling,      // the remaining ceiling: refusal, or the "Peringatan Dana" question in a shifted budget
    Realised,     // a shifted or revised budget: total and volume not below what was realised
};

// Every failure of one checked quarter (1 .. 4), empty when it passes.
QList<ItemCheckFailure> checkQuarter(const QuarterItemValues& values, int quarter);
// The first failing check (for Quarter, every failure of the first quarter that fails); empty when the dialog
// may close. volumeOverTotalAccepted and fundWarningAccepted: the questions were answered "Ya".
QList<ItemCheckFailure> checkQuarterItem(const QuarterItemValues& values, bool volumeOverTotalAccepted = false,
                                         bool fundWarningAccepted = false);

// Loading and writing items with quarters. Each write runs in one savepoint.
class QuarterItemEntryService
{
public:
    QuarterItemEntryService(Database& db, WorkPaperSession session);

    // The ceiling of the budget row and the quarters of its other live items (exceptItem: the one edited).
    QuarterBudgetRoom budgetRoom(const QString& idAnggaran, const QString& exceptItem = QString());

    // An existing item with its quarters, realisation, teacher link, remainder and budget room; nullopt when the
    // item is not there.
    std::optional<QuarterItemValues> loadItem(const QString& idRapbs);

    // The item row carries the unit price and factor units of its first checked quarter.
    void writeNewItem(const QString& idRapbs, const QuarterItemValues& values);
    // Unchecked quarters have their rows marked deleted.
    void writeEditedItem(const QString& idRapbs, const QuarterItemValues& values);

private:
    void writeItem(const QString& idRapbs, const QuarterItemValues& values, bool insert);

    Database& m_db;
    WorkPaperSession m_session;
};
