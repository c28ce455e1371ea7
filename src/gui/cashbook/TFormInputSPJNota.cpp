/*
 * Records the shop details of a goods note and which of a budget line's items it buys. Choosing a
 * known shop fills the other fields from that shop's last note. OK builds the note from ticked
 * items that have a non-zero amount, runs noteCheck, and tests each item against its remaining
 * amount and volume. It then asks splitNote whether earlier notes must be replaced, and if the
 * user agrees, their ids are kept in m_replaced. The caller reads note() and replacedNotes() once
 * the dialog is accepted, while lTotal follows totalChanged.
 */
#include "gui/cashbook/TFormInputSPJNota.h"

#include "gui/app/Prompter.h"
#include "gui/cashbook/DialogButtons.h"
#include "gui/cashbook/DialogGuard.h"
#include "gui/cashbook/TFormInputSPJModels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

void showError(const SpendingMessage& m)
{
    prompter().messageBox(MessageKind::Error, m.caption, m.text);
}

} // namespace

TFormInputSPJNota::TFormInputSPJNota(SpendingEntry& entry, Context context, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_context(std::move(context))
{
    setObjectName(QStringLiteral("FormInputSPJNota"));
    setWindowTitle(QStringLiteral("Input Nota Belanja"));
    auto* outer = new QVBoxLayout(this);
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    cbToko = new QComboBox(this);
    cbToko->setObjectName(QStringLiteral("cbToko"));
    // The combo is editable so a shop that is not in the list can be typed, and index -1 starts it
    // empty.
    cbToko->setEditable(true);
    cbToko->addItems(m_entry.shops());
    cbToko->setCurrentIndex(-1);
    edAlamat = edit("edAlamat");
    edNPWP = edit("edNPWP");
    edNoNota = edit("edNoNota");
    edTelp = edit("edTelp");
    edHP = edit("edHP");
    edTglNota = new QDateEdit(this);
    edTglNota->setObjectName(QStringLiteral("edTglNota"));
    edTglNota->setCalendarPopup(true);
    edTglNota->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The note date starts at the spending entry's date.
    edTglNota->setDate(m_context.date);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nama Toko"), cbToko);
    form->addRow(QStringLiteral("Alamat Toko"), edAlamat);
    form->addRow(QStringLiteral("NPWP"), edNPWP);
    form->addRow(QStringLiteral("No Nota"), edNoNota);
    form->addRow(QStringLiteral("Tanggal Nota"), edTglNota);
    form->addRow(QStringLiteral("Telepon"), edTelp);
    form->addRow(QStringLiteral("Handphone"), edHP);
    outer->addLayout(form);

    // The items belong to the account and line passed in the context.
    items = new NoteItemModel(m_entry.noteItems(m_context.kodeRekening, m_context.idRefKode), this);
    gridItems = new QTableView(this);
    gridItems->setObjectName(QStringLiteral("gridItems"));
    gridItems->setModel(items);
    // The item's text takes the room; the tick and the numbers keep the width they need.
    gridItems->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridItems->horizontalHeader()->setSectionResizeMode(NoteItemModel::Uraian, QHeaderView::Stretch);
    gridItems->setWordWrap(false);
    gridItems->verticalHeader()->hide();
    outer->addWidget(gridItems);
    lTotal = new QLabel(this);
    lTotal->setObjectName(QStringLiteral("lTotal"));
    outer->addWidget(lTotal);

    const DialogButtons buttons = addDialogButtons(this, outer, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    resize(760, 520);
    showTotal();

    // Choosing a shop and OK read the file: a failure is a message, and the dialog stays.
    connect(cbToko, &QComboBox::textActivated, this,
            [this](const QString& shop) { dialogGuard(windowTitle(), [&] { selectShop(shop); }); });
    connect(items, &NoteItemModel::totalChanged, this, &TFormInputSPJNota::showTotal);
    connect(btnOK, &QPushButton::clicked, this, [this] { dialogGuard(windowTitle(), [this] { okClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormInputSPJNota::selectShop(const QString& namaToko)
{
    cbToko->setCurrentText(namaToko);
    const std::optional<ShopNote> last = m_entry.lastNote(namaToko);
    // With no earlier note for this shop, only the name changes and the other fields keep their
    // text.
    if (!last)
        return;
    edAlamat->setText(last->alamatToko);
    edNPWP->setText(last->npwp);
    edNoNota->setText(last->noNota);
    // An invalid stored date leaves the current note date as it is.
    if (last->tanggalNota.isValid())
        edTglNota->setDate(last->tanggalNota);
}

SpendingNote TFormInputSPJNota::note() const
{
    SpendingNote n;
    n.namaToko = cbToko->currentText().trimmed();
    n.alamatToko = edAlamat->text().trimmed();
    n.npwp = edNPWP->text().trimmed();
    n.noNota = edNoNota->text().trimmed();
    n.tanggalNota = edTglNota->date();
    n.telp = edTelp->text().trimmed();
    n.handphone = edHP->text().trimmed();
    // Unticked items and ticked items with a zero amount are left out of the note.
    for (const NoteItem& i : items->items())
        if (i.pilih && !i.jumlahBelanja.isZero())
            n.items << i;
    return n;
}

void TFormInputSPJNota::okClick()
{
    const SpendingNote n = note();
    // noteCheck sees the note together with the cash or non-cash choice and the balance; a refusal
    // is shown and the dialog stays open.
    if (const auto refusal = noteCheck(n, m_context.bank, m_context.balance)) {
        showError(*refusal);
        return;
    }
    for (const NoteItem& i : n.items) {
        // For example, an item with 100000 left that asks for 120000 is refused, and so is one
        // whose volume is above its remaining volume.
        if (i.jumlahBelanja > i.sisa || i.volumeBelanja > i.volumeSisa) {
            prompter().messageBox(MessageKind::Error, windowTitle(),
                                  QStringLiteral("Tidak dapat melebihi anggaran, silahkan edit ulang"));
            return;
        }
    }
    // The list is cleared before the split check, so a refused split leaves nothing to replace.
    m_replaced.clear();
    const SplitNote split =
        m_entry.splitNote(m_context.kodeRekening, m_context.idRefKode, n.total(), m_context.usesTax, m_context.kenanga);
    if (split.found()) {
        showError(splitNoteNotice());
        const SpendingMessage q = splitNoteQuestion();
        // Answering no shows the refusal and keeps the dialog open.
        if (!prompter().question(q.caption, q.text, MessageKind::Warning)) {
            showError(splitNoteRefusal());
            return;
        }
        // Marked deleted only when the entry is booked, so that cancelling keeps the earlier notes.
        m_replaced = split.noteIds;
    }
    accept();
}

void TFormInputSPJNota::showTotal()
{
    // Called from the constructor and on each totalChanged, so the label always shows the sum over
    // every item row.
    lTotal->setText(QStringLiteral("Total belanja: Rp. ") + items->total().toDisplay());
}
