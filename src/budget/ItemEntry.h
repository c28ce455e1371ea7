#pragma once

#include "budget/WorkPaperService.h"
#include "core/Money.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;

// The spending item dialog ("Input / Edit Rincian Kertas Kerja") without its window: the values it holds, the
// totals it shows, the checks of OK, and the writes of the spending plan window after OK.

// What the description of an item is: a teacher or other staff member from the staff list, or (trNone) a goods
// reference or free text.
enum class TTypeRekGTK {
    trGuru,
    trTenagaAdm,
    trPerpus,
    trPenjaga,
    trNone,
};
TTypeRekGTK getTypeRekGTK(const QString& refKode, int fundSource);

// How the description is entered once the kind is known.
enum class DescriptionMode {
    TeacherList, // chosen from the staff list
    GoodsList,   // chosen from the goods references (limits shown)
    FreeText,    // typed: an account "5.2." without goods references
};
DescriptionMode descriptionMode(TTypeRekGTK kind, const QString& account, qint64 goodsOfAccount);

// The unit list of the item and factor units: shown text and stored code.
struct UnitEntry
{
    QString text;
    QString code;
};
const QList<UnitEntry>& unitList();
// The item's stored unit: the code of the entry with this text, else the text as typed.
QString unitCode(const QString& text);
// Back to the shown text for a stored code; an unknown code is shown as it is.
QString unitTextOfCode(const QString& code);
// Every word capitalised, the rest lower case: the goods' unit as the unit edits take it.
QString titleCase(const QString& text);
// A chosen teacher as description: the name without apostrophes, then " (" + NUPTK + ")" when there is one.
QString teacherDescription(const QString& nama, const QString& nuptk);

// The four factors of one month, their check box and what the cash book already used of it.
struct ItemMonth
{
    bool checked = false;
    std::array<qint64, 4> v{}; // V1 .. V4, whole numbers 0 .. 99999
    bool panelEnabled = true;  // the inner panel: a realised month of a shifted budget is locked
    bool highlighted = false;  // light red panel: nothing left to change in this month
    qint64 sisaVol = 0;        // remaining volume
    Money sisaJum;             // remaining amount
    qint64 pakaiVol = 0;       // realised volume
    Money pakaiJum;            // realised amount
    QString idRapbsPeriode;    // the loaded period row, empty for a new month
};

// The dialog's values as the caller sets them and the user fills them in.
struct ItemEntryValues
{
    int budgetYear = 0;
    QString idAnggaran;
    int idRefSumberDana = 0;
    QString id_ref_kode; // chosen activity
    QString ref_kode;    // its code (id_kode)
    QString ref_rekening;
    QString id_barang;
    QString ptkID;
    QString urutan;
    QString description; // beUraian: the description text alone
    DescriptionMode descriptionMode = DescriptionMode::GoodsList;
    bool descriptionEnabled = true;
    bool priceEnabled = true;
    QString satuan;           // cSatuan as shown
    std::array<QString, 4> s; // edS1 .. edS4
    Money unitPrice;          // enSatuan
    std::array<ItemMonth, 12> months;
    QString keterangan;

    bool inputWithRef = false;
    bool isEdit = false;
    bool isRevisi = false; // the budget row is a revision (is_revisi > 99)
    int idRevisi = 0;      // the budget row's is_revisi
    bool isReEdit = false;
    bool isInsertNew = false;
    bool isPTKDelete = false; // lGuruHonorer is shown

    Money tempPenggunaan; // realised amount of the item
    qint64 tempVolPenggunaan = 0;
    Money hargaBarang, batasAtas, batasBawah;
    bool isUseSisa = false;
    Money tempHargaGunakanSisa; // the released remainder

    TTypeRekGTK kind() const { return getTypeRekGTK(ref_kode, idRefSumberDana); }
};

// The month volume: 0 when all factors are 0, else their product with every 0 counted as 1.
qint64 monthVolume(const std::array<qint64, 4>& v);
// The same with 0 factors counted as 1 always (1 for all zeros): the volume the realisation check compares.
qint64 factorProduct(const std::array<qint64, 4>& v);
// "B1: 10, B7: 5": the months with a volume above 0.
QString monthSummary(const std::array<qint64, 12>& volBulan);
// The item's uraian: the description, and the summary in square brackets when there is one.
QString itemUraian(const QString& description, const QString& summary);

// What the dialog shows after every change of a factor, a month check box or the unit price.
struct ItemTotals
{
    std::array<qint64, 4> headerV{}; // enV1 .. enV4: factor sums over the checked months
    std::array<qint64, 12> volBulan{};
    std::array<Money, 12> totalBulan;
    Money tempTotal;
    qint64 tempVol = 0;
    std::array<QString, 12> monthLabels; // lTotalB1 .. lTotalB12
    QString totalLabel;                  // lTotal
    QString digunakanLabel;              // lDigunakan (editing with idRevisi >= 1)
    QString belumDigunakanLabel;         // lBelumDigunakan
};
ItemTotals itemTotals(const ItemEntryValues& values);

// "Rp. 1.234.567": the dialogs' amount labels.
QString rupiahLabel(const Money& amount);

// What the monthly and the quarterly dialog's totals share once the periods are summed: the released remainder,
// the total label and, when editing a shifted or revised item, "Digunakan" and "Belum digunakan".
template <typename Values, typename Totals> void finishItemTotals(const Values& values, Totals& t)
{
    if (values.isUseSisa)
        t.tempTotal -= values.tempHargaGunakanSisa;
    t.totalLabel = rupiahLabel(t.tempTotal);
    if (values.isEdit && values.idRevisi >= 1) {
        t.digunakanLabel = QStringLiteral("Digunakan : ") + rupiahLabel(values.tempPenggunaan);
        t.belumDigunakanLabel = QStringLiteral("Belum digunakan : ") + rupiahLabel(t.tempTotal - values.tempPenggunaan);
    }
}
// "Gunakan Sisa" is offered (see gunakanSisaOffered), for either dialog.
template <typename Values, typename Totals> bool remainderOffered(const Values& values, const Totals& totals)
{
    if (values.isUseSisa)
        return true;
    return values.idRevisi > 0 && values.tempVolPenggunaan == totals.tempVol &&
           totals.tempTotal > values.tempPenggunaan;
}
// A fully realised item, not changed since the copy (see fullyRealised), for either dialog.
template <typename Values, typename Totals> bool realisedInFull(const Values& values, const Totals& totals)
{
    return values.idRevisi > 0 && totals.tempVol > 0 && values.tempVolPenggunaan == totals.tempVol &&
           totals.tempTotal <= values.tempPenggunaan && !values.isReEdit;
}

// "Gunakan Sisa" is offered: a fully realised item of a shifted or revised budget with money left, or a remainder
// already released.
bool gunakanSisaOffered(const ItemEntryValues& values, const ItemTotals& totals);
// A fully realised item of a shifted or revised budget that was not changed since the copy: its unit, codes and
// description stay read-only.
bool fullyRealised(const ItemEntryValues& values, const ItemTotals& totals);
// After the question was answered with "Ya" (or the box unchecked): the remainder follows the check box.
void setGunakanSisa(ItemEntryValues& values, bool checked);

// The "Gunakan Sisa" question.
struct GunakanSisaQuestion
{
    static inline const QString Caption = QStringLiteral("Warning Gunakan Sisa");
    static inline const QString Title = QStringLiteral("Menggunakan sisa dari kegiatan ?");
    static inline const QString Text = QStringLiteral("Setelah menggunakan sisa dari kegiatan dan melakukan simpan, "
                                                      "maka anda tidak dapat mengubah kembali kegiatan ini\r\r"
                                                      "Lanjutkan ?");
};

// A check of OK that failed: the task dialog to show and what the dialog does next.
struct ItemCheckFailure
{
    enum class Kind {
        Warning,
        Error,
    };
    enum class Focus {
        None,
        Description,
        UnitPrice,
        HeaderV1, // enV1
        Unit,     // cSatuan
        MonthV1,  // V1 of month
    };
    enum class OpenList {
        None,
        Activity,
        Account,
        Goods,
        Teacher,
    };
    int check = 0; // 1 .. 14 in the order of the checks
    Kind kind = Kind::Warning;
    QString caption;
    QString title;
    QString text;
    bool question = false; // "Ya" / "Tidak" with "Tidak" default instead of one "OK"
    Focus focus = Focus::None;
    int month = 0; // with Focus::MonthV1
    OpenList openList = OpenList::None;
    bool rerunDescriptionMode = false;
};

// The checks of one checked month, all of them (each failure is shown); empty when the month passes.
QList<ItemCheckFailure> checkMonth(const ItemEntryValues& values, int month);
// The checks of OK in their order: the first failure (for the months, every failure of the first month that fails);
// empty when the dialog may close. volumeOverTotalAccepted: the user answered "Ya" to the volume question.
QList<ItemCheckFailure> checkItem(const ItemEntryValues& values, bool volumeOverTotalAccepted = false);

// keterangan as comma-separated name=value pairs with "isUseSisa" set to "1" or "0".
QString keteranganWithUseSisa(const QString& keterangan, bool isUseSisa);

// Pick-list rows.
struct ActivityChoice
{
    QString idRefKode, kode, program, subProgram, kegiatan;
    // beKode's text: the four parts joined by " | "
    QString editText() const;
};
struct AccountChoice
{
    QString kodeRekening, uraian, neraca;
    QString editText() const;
};
struct GoodsChoice
{
    QString idBarang, namaBarang, satuan;
    Money batasBawah, batasAtas, hargaBarang;
};
struct TeacherChoice
{
    QString nuptk, nama, jenisKelamin;
    int masaKerjaTahun = 0, masaKerjaBulan = 0;
    QString ptkId;
};

// A chosen goods reference as the item's description: its name, units in title case, its price (when it has
// one) and its limits; a staff link goes.
void applyGoodsChoice(ItemEntryValues& values, const GoodsChoice& goods);
// A chosen staff member as the description; a goods reference goes.
void applyTeacherChoice(ItemEntryValues& values, const TeacherChoice& teacher);

// "jenis_kinerja" of the configuration as a number, 1 when not set.
int jenisKinerja(Database& db);

// The activities of the form of education that the fund source may pay for.
QList<ActivityChoice> activityChoices(Database& db, int bentukPendidikan, int fundSource, int budgetYear,
                                      int jenisKinerja);
QList<AccountChoice> accountChoices(Database& db);
// The goods of the account; for an account not beginning "5.2." without any, the general goods (no account).
QList<GoodsChoice> goodsChoices(Database& db, const QString& account);
qint64 goodsCountOfAccount(Database& db, const QString& account);
// The staff members of the kind (teachers 10 and 11, administrative staff 20 and 21, ...); none for trNone.
QList<TeacherChoice> teacherChoices(Database& db, TTypeRekGTK kind);

// What the activity and account edits show for an item taken over from the plan (a reference or an edit):
// "kode - program - sub program - kegiatan" and "kode - rekening"; the bare code when the reference row is gone.
QString activityEditText(Database& db, const QString& idRefKode, const QString& kode);
QString accountEditText(Database& db, const QString& kodeRekening);

// The next sequence number of the activity and account in the budget: "001" for the first.
QString nextUrutan(Database& db, const QString& idAnggaran, const QString& idRefKode, const QString& kodeRekening);

// The pieces of loading and writing an item that the monthly and the quarterly plan share.

// The captions of the item checks' warnings and errors, and the most units a new item may have.
inline const QString ValidationCaption = QStringLiteral("Peringatan Validasi");
inline const QString ErrorValidationCaption = QStringLiteral("Error Validasi");
inline constexpr qint64 NewItemVolumeLimit = 99999;

// A live period row of an item (never a released remainder) with what the cash book realised on the row it was
// copied from, in the budget of that copy.
struct ItemPeriodLoad
{
    QString id;
    std::array<qint64, 4> v{};
    std::array<QString, 4> s;
    Money hargaSatuan;
    Money jumlah;
    qint64 volume = 0;
    qint64 pakaiVol = 0;
    Money pakaiJum;
    bool differsFromSource = false; // changed since the copy
};
std::optional<ItemPeriodLoad> loadItemPeriod(Database& db, const QString& idRapbs, int period);
// The released remainder of the item (a live row of the period with v1 = -1), as a positive amount.
std::optional<Money> loadReleasedRemainder(Database& db, const QString& idRapbs, int period);

// The item row as written.
struct ItemRowWrite
{
    QString idAnggaran;
    QString idRefKode;
    QString kodeRekening;
    QString idBarang; // empty: NULL
    QString urutan;
    QString uraian;
    QString uraianText;
    qint64 volume = 0;
    QString satuan; // the stored code
    Money hargaSatuan;
    Money jumlah;
    std::array<qint64, 4> v{};
    std::array<QString, 4> s;
    QString keterangan;
};
// Inserts the item, or updates it (throws when it is not there).
void writeItemRow(Database& db, const WorkPaperSession& session, const QString& idRapbs, const ItemRowWrite& row,
                  bool insert, const QString& now);

// One period of an item: a checked period is inserted or its row updated; an unchecked one has its live rows
// marked deleted (never the released remainder).
struct ItemPeriodWrite
{
    int period = 0;
    bool checked = false;
    qint64 volume = 0;
    QString satuan; // as shown
    Money hargaSatuan;
    Money jumlah;
    std::array<qint64, 4> v{};
    std::array<QString, 4> s;
};
void writeItemPeriods(Database& db, const QString& idRapbs, const QList<ItemPeriodWrite>& periods, const QString& now);
// The released-remainder row of the period: updated when there is one, inserted only while in force.
void writeReleasedRemainder(Database& db, const QString& idRapbs, int period, bool isUseSisa, const Money& remainder,
                            const QString& satuan, const std::array<QString, 4>& s, const QString& now);
// The item's staff link (budget years after 2019): this teacher, or none.
void writeItemTeacherLink(Database& db, const QString& idRapbs, const QString& ptkID, int budgetYear,
                          const QString& now);

// Loading and writing items of the plan. Each write runs in one savepoint: a failure throws and leaves every
// table as it was, also inside the caller's transaction.
class ItemEntryService
{
public:
    ItemEntryService(Database& db, WorkPaperSession session);

    // The values of an existing item for editing, with its months, realisation, teacher link and remainder;
    // nullopt when the item is not there.
    std::optional<ItemEntryValues> loadItem(const QString& idRapbs);

    // A new item with the given identifier, its month rows and teacher link.
    void writeNewItem(const QString& idRapbs, const ItemEntryValues& values);
    // The edited item: its row, released remainder, month rows (unchecked months marked deleted) and teacher link.
    void writeEditedItem(const QString& idRapbs, const ItemEntryValues& values);

private:
    void writeItem(const QString& idRapbs, const ItemEntryValues& values, bool insert);

    Database& m_db;
    WorkPaperSession m_session;
};
