#pragma once

#include "budget/ItemEntry.h"
#include "core/Money.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class Database;
class PickListWindow;
class QCheckBox;
class QDialog;
class QPushButton;
class QVBoxLayout;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// What the item dialogs of both plans (by month and by quarter) share: small control makers and the upper part
// with the codes, the description and its pick lists, the sequence number, the unit and the price limits.
namespace ItemDialogParts {

// Period panels with nothing left to change; 12763647 as the colour value of the settings (BGR).
inline const QColor LockedPanelColour(0xFF, 0xC1, 0xC2);
inline const QColor OpenPanelColour(Qt::white);
inline constexpr int FactorLimit = 99999;
// The highest unit price an item's price boxes take.
inline const Money UnitPriceLimit = Money::fromRupiah(1000000000);

// "pB%1" and 3 give "pB3": the names of numbered controls.
inline QString numberedName(const char* base, int number)
{
    return QString::fromLatin1(base).arg(number);
}

// A read-only edit with its pick and clear buttons in one row.
// The lower part both item dialogs share: "Gunakan Sisa", the teacher warning, what was used, the total and
// the buttons, under a line; the dialog filters the clicks on "Gunakan Sisa".
struct ItemDialogFoot
{
    QLabel* lGuruHonorer = nullptr;
    QCheckBox* ckSisa = nullptr;
    QLabel* lSisa = nullptr;
    QLabel* lDigunakan = nullptr;
    QLabel* lBelumDigunakan = nullptr;
    QLabel* lTotal = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
ItemDialogFoot buildItemDialogFoot(QDialog* dialog, QVBoxLayout* root);

struct ButtonEdit
{
    QWidget* row = nullptr;
    QLineEdit* edit = nullptr;
    QToolButton* pick = nullptr;
    QToolButton* clear = nullptr;
};
ButtonEdit buttonEdit(const QString& objectName, QWidget* parent);
// An editable unit box with the unit list, at most 25 characters, empty at first.
QComboBox* unitBox(const QString& objectName, QWidget* parent);
QLineEdit* readOnlyNumber(const QString& objectName, QWidget* parent);
// A factor edit: whole numbers 0 .. 99999, empty for 0.
QLineEdit* factorEdit(const QString& objectName, int tag, const QString& placeholder, QWidget* parent);
qint64 factorOf(const QLineEdit* edit);
QString factorText(qint64 value);
void setPanelColour(QWidget* panel, bool highlighted);

} // namespace ItemDialogParts

// The fields of the upper part, named as in both dialogs' values.
struct ItemHeadValues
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
    Money hargaBarang, batasAtas, batasBawah;
    QString satuan;
};

template <typename Values> ItemHeadValues itemHeadOf(const Values& v)
{
    ItemHeadValues h;
    h.budgetYear = v.budgetYear;
    h.idAnggaran = v.idAnggaran;
    h.idRefSumberDana = v.idRefSumberDana;
    h.id_ref_kode = v.id_ref_kode;
    h.ref_kode = v.ref_kode;
    h.ref_rekening = v.ref_rekening;
    h.id_barang = v.id_barang;
    h.ptkID = v.ptkID;
    h.urutan = v.urutan;
    h.description = v.description;
    h.descriptionMode = v.descriptionMode;
    h.descriptionEnabled = v.descriptionEnabled;
    h.hargaBarang = v.hargaBarang;
    h.batasAtas = v.batasAtas;
    h.batasBawah = v.batasBawah;
    h.satuan = v.satuan;
    return h;
}

template <typename Values> void setItemHead(Values& v, const ItemHeadValues& h)
{
    v.budgetYear = h.budgetYear;
    v.idAnggaran = h.idAnggaran;
    v.idRefSumberDana = h.idRefSumberDana;
    v.id_ref_kode = h.id_ref_kode;
    v.ref_kode = h.ref_kode;
    v.ref_rekening = h.ref_rekening;
    v.id_barang = h.id_barang;
    v.ptkID = h.ptkID;
    v.urutan = h.urutan;
    v.description = h.description;
    v.descriptionMode = h.descriptionMode;
    v.descriptionEnabled = h.descriptionEnabled;
    v.hargaBarang = h.hargaBarang;
    v.batasAtas = h.batasAtas;
    v.batasBawah = h.batasBawah;
    v.satuan = h.satuan;
}

// The upper part of an item dialog: activity, account and description as button edits with their pick lists,
// the sequence number, the item unit and the price limits of the chosen goods. It owns those fields; the dialog
// owns the periods, and hears of goods chosen and of the limits shown through the signals.
class ItemDialogHead : public QObject
{
    Q_OBJECT

public:
    // How the year's plan tells the description kind and mode.
    struct Rules
    {
        std::function<TTypeRekGTK(const ItemHeadValues&)> kind;
        std::function<DescriptionMode(TTypeRekGTK, const QString& account, qint64 goodsOfAccount)> mode;
    };
    using PickRunner = std::function<int(PickListWindow&)>;

    ItemDialogHead(Database& db, unsigned bentukPendidikan, Rules rules, QWidget* dialog);

    // Rows 0 .. 2 hold the activity, the account and the description; the dialog adds its rows below.
    QGridLayout* layout() const { return m_layout; }
    QLineEdit* urutanEdit() const { return m_urutan; }
    QComboBox* unitCombo() const { return m_unit; }
    QFrame* limitFrame() const { return m_limitFrame; }
    QLineEdit* descriptionEdit() const { return m_uraian.edit; }

    void setPickRunner(PickRunner runner) { m_pickRunner = std::move(runner); }

    // Fills the controls; the description mode is not run (see applyDescriptionMode).
    void setValues(const ItemHeadValues& values);
    // The fields with what the controls hold now.
    ItemHeadValues values() const;
    TTypeRekGTK kind() const { return m_rules.kind(m_values); }

    // firstShow: a description from a list stays although it may not fit the codes.
    void applyDescriptionMode(bool firstShow);
    void refillUrutan();
    // revision: codes and number disabled; the other flags: the plan's locks of the item (itemLocks), which keep
    // the codes, the description and the unit as they are.
    void setLocks(bool revision, bool codesLocked, bool descriptionLocked, bool unitLocked);

    // What a failed check of OK asks of this part after the focus moved: run the mode again, open a list.
    void followFailure(const ItemCheckFailure& failure);

    void pickActivity();
    void pickAccount();
    void pickDescription();
    void clearActivity();
    void clearAccount();
    void clearDescription();

Q_SIGNALS:
    // A goods reference was chosen: its unit (title case) for the factor units, its price (0 when it has none).
    void goodsChosen(const QString& unit, const Money& price);
    // The limits frame was shown or hidden.
    void limitsShown(bool shown);
    // A choice changed the fields: totals and checks may differ.
    void changed();

private:
    bool runPick(PickListWindow& window);
    void updateDescriptionControls();
    void updateLimits();

    Database& m_db;
    unsigned m_bentukPendidikan;
    Rules m_rules;
    QWidget* m_dialog;
    PickRunner m_pickRunner;
    ItemHeadValues m_values;
    bool m_codesLocked = false;
    bool m_descriptionLocked = false;

    QGridLayout* m_layout = nullptr;
    ItemDialogParts::ButtonEdit m_kode, m_rekening, m_uraian;
    QLineEdit* m_urutan = nullptr;
    QComboBox* m_unit = nullptr;
    QFrame* m_limitFrame = nullptr;
    QLabel* m_batasBawah = nullptr;
    QLabel* m_batasAtas = nullptr;
};
