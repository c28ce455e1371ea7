/*
 * Collects one spending entry: the account, the budget line, volume, unit price, amount, voucher,
 * date and taxes. The constructor builds the widgets, fills the voucher and the date bounds from
 * the preparation, then connects each edit to a recompute step that runs inside dialogGuard.
 * selectAccount clears any earlier line and note. chooseLine takes a line from the popup and sets
 * totalKeg and the unit price; for goods, editNote takes the volume and amount from the note
 * dialog. Amounts pass through checkAmount into edJumlah, and then taxAmounts fills PPN and PPh,
 * while taxLayout decides which tax widgets show. okClick runs okChecks over form() and accepts,
 * after which input() holds what is booked.
 */
#include "gui/cashbook/TFormInputSPJ.h"

#include "core/IndonesianFormat.h"
#include "gui/app/Prompter.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/DialogButtons.h"
#include "gui/cashbook/DialogGuard.h"
#include "gui/cashbook/TFormInputSPJModels.h"
#include "gui/cashbook/TFormInputSPJNota.h"
#include "gui/cashbook/TFormInputSPJPopup1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TFormInputSPJ::TFormInputSPJ(SpendingEntry& entry, const SpendingPreparation& prep, QWidget* parent)
    : QDialog(parent), m_entry(entry), m_prep(prep)
{
    setObjectName(QStringLiteral("FormInputSPJ"));
    // The entry's bank flag picks the title and is also passed to checkAmount and to the note
    // dialog as the cash or non-cash choice.
    isNonTunai = m_entry.start().bank;
    setWindowTitle(isNonTunai ? QStringLiteral("SPJ Non Tunai") : QStringLiteral("SPJ"));
    auto* outer = new QVBoxLayout(this);
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    accounts = new SpendingAccountModel(m_entry.accounts(), this);
    DBLookupComboboxEh1 = new QComboBox(this);
    named(DBLookupComboboxEh1, "DBLookupComboboxEh1");
    // The view is parented to the combo and installed as its popup, so the drop-down lists all
    // four account columns as a table rather than a single text column.
    auto* accountView = new QTableView(DBLookupComboboxEh1);
    accountView->setSelectionBehavior(QAbstractItemView::SelectRows);
    accountView->verticalHeader()->hide();
    accountView->setMinimumWidth(640);
    DBLookupComboboxEh1->setModel(accounts);
    DBLookupComboboxEh1->setView(accountView);
    // The header has its sections once the view has the model.
    accountView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // No account is shown at first, and m_account stays empty until selectAccount runs, so
    // chooseLine and okClick refuse and recomputeAmount does nothing.
    DBLookupComboboxEh1->setCurrentIndex(-1);

    beKode = new QLineEdit(this);
    named(beKode, "beKode");
    // Read-only, because only chooseLine fills it, with the chosen line's uraian.
    beKode->setReadOnly(true);
    btnKode = new QToolButton(this);
    named(btnKode, "btnKode");
    btnKode->setText(QStringLiteral("..."));
    auto* kode = new QHBoxLayout;
    kode->addWidget(beKode);
    kode->addWidget(btnKode);
    lSisaVolume = new QLabel(this);
    named(lSisaVolume, "lSisaVolume");
    lHargaMax = new QLabel(this);
    named(lHargaMax, "lHargaMax");
    edVol = new QSpinBox(this);
    named(edVol, "edVol");
    // editNote writes the summed note volume here after an int cast, and QSpinBox clamps anything
    // outside this range.
    edVol->setRange(0, 999999);
    edSatuan = new CurrencyEdit(QStringLiteral("edSatuan"), this);
    edJumlah = new CurrencyEdit(QStringLiteral("edJumlah"), this);
    btnNota = new QPushButton(QStringLiteral("Nota"), this);
    named(btnNota, "btnNota");
    auto* amount = new QHBoxLayout;
    amount->addWidget(edJumlah);
    amount->addWidget(btnNota);
    edBukti = new QLineEdit(this);
    named(edBukti, "edBukti");
    edDate = new QDateEdit(this);
    named(edDate, "edDate");
    edDate->setCalendarPopup(true);
    edDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));

    rKenanga = new QRadioButton(QStringLiteral("Kenanga"), this);
    named(rKenanga, "rKenanga");
    rNonKenanga = new QRadioButton(QStringLiteral("Non Kenanga"), this);
    named(rNonKenanga, "rNonKenanga");
    auto* kenanga = new QButtonGroup(this);
    kenanga->addButton(rKenanga);
    kenanga->addButton(rNonKenanga);
    auto* kenangaRow = new QHBoxLayout;
    kenangaRow->addWidget(rKenanga);
    kenangaRow->addWidget(rNonKenanga);
    kenangaRow->addStretch();
    cPajak = new QCheckBox(QStringLiteral("Menggunakan Pajak"), this);
    named(cPajak, "cPajak");
    // Both start ticked, so the first layout shows every tax field that taxLayout allows.
    cPajak->setChecked(true);
    cNPWP = new QCheckBox(QStringLiteral("Punya NPWP"), this);
    named(cNPWP, "cNPWP");
    cNPWP->setChecked(true);
    cmPercent = new QComboBox(this);
    named(cmPercent, "cmPercent");
    // taxInput copies the item data into rate, not the label, so choosing "3%" gives a rate of
    // 300.
    cmPercent->addItem(QStringLiteral("2%"), 200);
    cmPercent->addItem(QStringLiteral("3%"), 300);
    cmPercent->addItem(QStringLiteral("4%"), 400);
    cmPPH21 = new QComboBox(this);
    named(cmPPH21, "cmPPH21");
    // Same as cmPercent: choosing "PNS Gol III" gives taxInput a rate of 500.
    cmPPH21->addItem(QStringLiteral("PNS Gol IV"), 1500);
    cmPPH21->addItem(QStringLiteral("PNS Gol III"), 500);
    cmPPH21->addItem(QStringLiteral("PNS Gol I,II"), 0);
    lPPn = new QLabel(QStringLiteral("PPN"), this);
    named(lPPn, "lPPn");
    edPPn = new CurrencyEdit(QStringLiteral("edPPn"), this);
    lPPh = new QLabel(QStringLiteral("PPh"), this);
    named(lPPh, "lPPh");
    edPPh = new CurrencyEdit(QStringLiteral("edPPh"), this);
    // This starting text is replaced at once when recomputeBalance runs below.
    lTunai = new QLabel(m_prep.lTunai, this);
    named(lTunai, "lTunai");
    lTotalMonth = new QLabel(this);
    named(lTotalMonth, "lTotalMonth");
    lTotalMonth->setText(QStringLiteral("Total belanja bulan ini :  ") + m_entry.monthTotal().toCurrencyDisplay());

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rekening"), DBLookupComboboxEh1);
    form->addRow(QStringLiteral("Kegiatan"), kode);
    form->addRow(lSisaVolume, lHargaMax);
    form->addRow(QStringLiteral("Volume"), edVol);
    form->addRow(QStringLiteral("Harga Satuan"), edSatuan);
    form->addRow(QStringLiteral("Jumlah Belanja"), amount);
    form->addRow(QStringLiteral("No Bukti"), edBukti);
    form->addRow(QStringLiteral("Tanggal Transaksi"), edDate);
    form->addRow(QString(), kenangaRow);
    form->addRow(cPajak, cNPWP);
    form->addRow(cmPercent, cmPPH21);
    form->addRow(lPPn, edPPn);
    form->addRow(lPPh, edPPh);
    outer->addLayout(form);
    outer->addWidget(lTunai);
    outer->addWidget(lTotalMonth);
    const DialogButtons buttons = addDialogButtons(this, outer, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    setMinimumWidth(560);

    edBukti->setText(m_prep.noBukti);
    // The range is set before the date, so a proposed date inside it is kept as given, and one
    // outside it is clamped by QDateEdit.
    edDate->setDateRange(m_prep.minDate, m_prep.maxDate);
    edDate->setDate(m_prep.proposedDate);
    // The signals are not connected yet, so the balance and the tax layout are computed here by
    // hand. The date must already be set, because both of them read it.
    recomputeBalance();
    showTaxLayout();

    // Every handler reads the file: a failure is a message, and the dialog stays.
    const auto guard = [this](auto handler) {
        // The wrapper ignores whatever arguments the signal carries and runs the handler under
        // dialogGuard with the window title.
        return [this, handler](auto&&...) { dialogGuard(windowTitle(), handler); };
    };
    // activated fires only on a user choice. The combo's row equals the model's row because the
    // combo uses the account model directly.
    connect(DBLookupComboboxEh1, &QComboBox::activated, this, [this](int row) {
        dialogGuard(windowTitle(), [&] { selectAccount(accounts->account(row).kodeRekening); });
    });
    connect(btnKode, &QToolButton::clicked, this, guard([this] { chooseLine(); }));
    connect(btnNota, &QPushButton::clicked, this, guard([this] { editNote(); }));
    // Changing the volume or the unit price recomputes the amount, while typing the amount
    // directly only recomputes the taxes.
    connect(edVol, &QSpinBox::valueChanged, this, guard([this] { recomputeAmount(); }));
    connect(edSatuan, &CurrencyEdit::valueEdited, this, guard([this] { recomputeAmount(); }));
    connect(edJumlah, &CurrencyEdit::valueEdited, this, guard([this] { recomputeTaxes(); }));
    // The balance depends on the date, and so does the tax layout, since taxInput passes the date
    // to taxLayout.
    connect(edDate, &QDateEdit::dateChanged, this, guard([this] {
                recomputeBalance();
                showTaxLayout();
            }));
    connect(rKenanga, &QRadioButton::toggled, this, guard([this] { showTaxLayout(); }));
    connect(rNonKenanga, &QRadioButton::toggled, this, guard([this] { showTaxLayout(); }));
    // These only change the layout; showTaxLayout ends by recomputing the taxes.
    for (QCheckBox* c : {cPajak, cNPWP})
        connect(c, &QCheckBox::toggled, this, guard([this] { showTaxLayout(); }));
    for (QComboBox* c : {cmPercent, cmPPH21})
        connect(c, &QComboBox::currentIndexChanged, this, guard([this] { showTaxLayout(); }));
    connect(btnOK, &QPushButton::clicked, this, guard([this] { okClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TFormInputSPJ::run(QDialog& dialog)
{
    // A runner, when set, replaces exec, so the popup and the note dialog can be answered without
    // a modal loop.
    return m_run ? m_run(dialog) : dialog.exec();
}

bool TFormInputSPJ::selectAccount(const QString& kodeRekening)
{
    // An unknown code returns false and leaves every field as it was.
    const int row = accounts->rowOf(kodeRekening);
    if (row < 0)
        return false;
    {
        // The blocker silences the combo while the row is set from code; it is released before the
        // rest of the state changes.
        const QSignalBlocker block(DBLookupComboboxEh1);
        DBLookupComboboxEh1->setCurrentIndex(row);
    }
    m_account = accounts->account(row);
    // ppnSelTemp keeps the account's own kind, and showTaxLayout derives ppnSel from it together
    // with the Kenanga choice.
    ppnSelTemp = m_account->kind;
    // A new account invalidates the chosen line, the note, the notes it would replace and the
    // line's remaining amount.
    m_line.reset();
    m_note.reset();
    m_replaced.clear();
    totalKeg = Money();
    beKode->clear();
    lSisaVolume->clear();
    lHargaMax->clear();
    edJumlah->setValue(Money());
    // Goods take their amount from the note.
    edJumlah->setReadOnly(ppnSelTemp == spBarang);
    // Only goods show the Nota button, and recomputeAmount skips goods, so their amount comes only
    // from editNote.
    btnNota->setVisible(ppnSelTemp == spBarang);
    recomputeBalance();
    showTaxLayout();
    return true;
}

void TFormInputSPJ::setKenanga(bool kenanga)
{
    (kenanga ? rKenanga : rNonKenanga)->setChecked(true);
}

std::optional<bool> TFormInputSPJ::kenangaChoice() const
{
    if (rKenanga->isChecked())
        return true;
    if (rNonKenanga->isChecked())
        return false;
    // Neither radio is checked until the user or setKenanga picks one, and chooseLine treats this
    // empty result as a missing choice.
    return std::nullopt;
}

TaxInput TFormInputSPJ::taxInput() const
{
    TaxInput in;
    in.accountKind = ppnSelTemp;
    // An unmade Kenanga choice counts as non-Kenanga in the tax computation.
    in.kenanga = kenangaChoice().value_or(false);
    in.amount = edJumlah->value();
    in.date = edDate->date();
    in.npwp = cNPWP->isChecked();
    // The rate comes from whichever choice the layout shows for these inputs, and the percent
    // choice wins if both are shown. If neither is shown, rate keeps TaxInput's default.
    const TaxLayout plain = taxLayout(in);
    if (plain.percentChoiceShown)
        in.rate = cmPercent->currentData().toInt();
    else if (plain.gradeChoiceShown)
        in.rate = cmPPH21->currentData().toInt();
    return in;
}

void TFormInputSPJ::showTaxLayout()
{
    const TaxInput in = taxInput();
    ppnSel = effectiveTaxKind(ppnSelTemp, in.kenanga);
    const TaxLayout l = taxLayout(in);
    // The radios' visibility is judged with Kenanga set to false, so that toggling the radios
    // cannot change whether they themselves are shown. They stay hidden until an account is
    // chosen.
    TaxInput base = in;
    base.kenanga = false;
    const bool kenangaShown = m_account && taxLayout(base).kenangaShown;
    rKenanga->setVisible(kenangaShown);
    rNonKenanga->setVisible(kenangaShown);
    cPajak->setVisible(l.usesTaxShown());
    // Unticking cPajak hides NPWP, both rate choices and both amount rows, but recomputeTaxes
    // still refills edPPn and edPPh below.
    const bool taxes = l.usesTaxShown() && cPajak->isChecked();
    cNPWP->setVisible(taxes && l.npwpShown);
    cmPercent->setVisible(taxes && l.percentChoiceShown);
    cmPPH21->setVisible(taxes && l.gradeChoiceShown);
    lPPn->setText(l.ppn.label);
    lPPn->setVisible(taxes && l.ppn.shown);
    edPPn->setVisible(taxes && l.ppn.shown);
    // Enabled is set from the layout regardless of visibility.
    edPPn->setEnabled(l.ppn.enabled);
    lPPh->setText(l.pph.label);
    lPPh->setVisible(taxes && l.pph.shown);
    edPPh->setVisible(taxes && l.pph.shown);
    edPPh->setEnabled(l.pph.enabled);
    recomputeTaxes();
}

void TFormInputSPJ::recomputeTaxes()
{
    const TaxAmounts t = taxAmounts(taxInput());
    // A tax the computation leaves empty is shown as a default Money.
    edPPn->setValue(t.ppn.value_or(Money()));
    edPPh->setValue(t.pph.value_or(Money()));
}

void TFormInputSPJ::recomputeAmount()
{
    // Amounts for goods, spKons and spBuku are not derived from volume and price here. Goods take
    // theirs from the note, and for the other two whatever is in edJumlah stays.
    if (!m_account || ppnSelTemp == spBarang || ppnSelTemp == spKons || ppnSelTemp == spBuku)
        return;
    const AmountCheck c = checkAmount(ppnSelTemp, isNonTunai, edVol->value(), edSatuan->value(), totalKeg, maxBelanja);
    // errTotal is kept even on failure. When it is non-zero, the error is shown and edJumlah and
    // the taxes keep their previous values.
    errTotal = c.errTotal;
    if (c.errTotal != 0) {
        prompter().messageBox(MessageKind::Error, windowTitle(), c.text);
        return;
    }
    edJumlah->setValue(c.amount);
    recomputeTaxes();
}

void TFormInputSPJ::recomputeBalance()
{
    const SpendingBalance b = m_entry.balance(edDate->date(), totalKeg);
    // maxBelanja feeds checkAmount and becomes the balance that the note dialog checks against.
    maxBelanja = b.balance;
    // The amount's limit comes from the balance only once a line is chosen.
    if (m_line)
        edJumlah->setLimit(b.maximum);
    else
        edJumlah->setMaximum(Money());
    lTunai->setText(b.lTunai);
}

bool TFormInputSPJ::chooseLine()
{
    if (!m_account) {
        prompter().messageBox(MessageKind::Warning, windowTitle(), QStringLiteral("Silahakan Pilih Rekening"));
        return false;
    }
    TaxInput base;
    base.accountKind = ppnSelTemp;
    // Only the account kind is set in base, so this asks the same question as the radios'
    // visibility. If the radios show but neither is checked, the popup does not open.
    if (taxLayout(base).kenangaShown && !kenangaChoice()) {
        showMessage(kenangaChoiceMissing());
        return false;
    }
    TFormInputSPJPopup1 popup(m_entry.activities(m_account->kodeRekening), this);
    // A rejected popup and an accepted one with no choice both return false and keep the earlier
    // line.
    if (run(popup) != QDialog::Accepted || !popup.chosen())
        return false;
    m_line = popup.chosen();
    m_note.reset();
    m_replaced.clear();
    // The line's remaining amount becomes totalKeg. The balance is recomputed before the amount so
    // that checkAmount sees this line's maxBelanja.
    totalKeg = m_line->sisa;
    beKode->setText(m_line->uraian);
    lSisaVolume->setText(QStringLiteral("Sisa Volume : %1").arg(m_line->volumeSisa));
    lHargaMax->setText(QStringLiteral("Harga Maximal : ") + IndonesianFormat::formatNumber(m_line->sisa, 2));
    edSatuan->setValue(m_line->hargaSatuan);
    recomputeBalance();
    recomputeAmount();
    return true;
}

bool TFormInputSPJ::editNote()
{
    if (!m_account || !m_line) {
        showMessage(SpendingMessage{SpendingMessage::Error, QStringLiteral("Informasi"), QString(),
                                    QStringLiteral("Kegiatan belum dipilih !!!")});
        return false;
    }
    TFormInputSPJNota::Context c;
    c.kodeRekening = m_account->kodeRekening;
    c.idRefKode = m_line->idRefKode;
    c.bank = isNonTunai;
    // The note dialog checks its total against this balance.
    c.balance = maxBelanja;
    c.usesTax = cPajak->isChecked();
    c.kenanga = kenangaChoice().value_or(false);
    c.date = edDate->date();
    TFormInputSPJNota nota(m_entry, c, this);
    if (run(nota) != QDialog::Accepted)
        return false;
    m_note = nota.note();
    m_replaced = nota.replacedNotes();
    qint64 volume = 0;
    // Summing the volumes of the note's items gives the entry's volume; for example, items of 3
    // and 5 set edVol to 8.
    for (const NoteItem& i : m_note->items)
        volume += i.volumeBelanja;
    {
        // Blocking valueChanged keeps recomputeAmount from running, so the note's total written
        // next is not replaced by an amount derived from volume and unit price.
        const QSignalBlocker block(edVol);
        edVol->setValue(static_cast<int>(volume));
    }
    edJumlah->setValue(m_note->total());
    recomputeTaxes();
    return true;
}

void TFormInputSPJ::setVolume(int volume)
{
    edVol->setValue(volume);
}

void TFormInputSPJ::setUnitPrice(const Money& price)
{
    edSatuan->typeValue(price);
}

void TFormInputSPJ::setDate(const QDate& date)
{
    edDate->setDate(date);
}

SpendingForm TFormInputSPJ::form() const
{
    SpendingForm f;
    f.bank = isNonTunai;
    f.accountKind = ppnSelTemp;
    f.kenanga = kenangaChoice();
    f.usesTax = cPajak->isChecked();
    f.npwp = cNPWP->isChecked();
    // The rate is taken from taxInput, so it is the data of whichever rate choice the layout
    // shows.
    f.rate = taxInput().rate;
    f.ppn = edPPn->value();
    f.pph = edPPh->value();
    f.lineChosen = m_line.has_value();
    f.totalKeg = totalKeg;
    f.volume = edVol->value();
    f.hargaSatuan = edSatuan->value();
    f.amount = edJumlah->value();
    f.maxBelanja = maxBelanja;
    f.date = edDate->date();
    return f;
}

void TFormInputSPJ::showMessage(const SpendingMessage& m)
{
    // A message with no title goes to a plain message box; one with a title uses dialogApp with a
    // single OK button.
    if (m.title.isEmpty())
        prompter().messageBox(MessageKind::Error, m.caption, m.text);
    else
        prompter().dialogApp(tdError, m.caption, m.title, QStringLiteral("OK"), QString(), 1, m.text);
}

void TFormInputSPJ::okClick()
{
    if (!m_account) {
        prompter().messageBox(MessageKind::Warning, windowTitle(), QStringLiteral("Silahakan Pilih Rekening"));
        return;
    }
    // okChecks yields its messages in order. Answering "Ya" to a question moves on to the next
    // message and "Tidak" stops. The first message that is not a question is shown and stops, and
    // the dialog is accepted only if every message passes.
    for (const SpendingMessage& m : okChecks(form())) {
        if (m.isQuestion()) {
            if (!prompter().dialogApp(tdWarning, m.caption, m.title, QStringLiteral("Ya"), QStringLiteral("Tidak"), 2,
                                      m.text))
                return;
            continue;
        }
        showMessage(m);
        // A message about exceeding the budget puts the cursor back on the unit price.
        if (m.text.startsWith(QLatin1String("Tidak dapat melebihi")))
            edSatuan->setFocus();
        return;
    }
    accept();
}

SpendingInput TFormInputSPJ::input() const
{
    SpendingInput in;
    // With no account or no line chosen, the codes are empty strings.
    in.kodeRekening = m_account ? m_account->kodeRekening : QString();
    in.idRapbsPeriode = m_line ? m_line->idRapbsPeriode : QString();
    in.volume = edVol->value();
    in.amount = edJumlah->value();
    in.date = edDate->date();
    in.noBukti = edBukti->text().trimmed();
    in.kenanga = kenangaChoice();
    in.usesTax = cPajak->isChecked();
    in.npwp = cNPWP->isChecked();
    in.rate = taxInput().rate;
    in.ppn = edPPn->value();
    in.pph = edPPh->value();
    // The note and the replaced note ids are only set by an accepted editNote; a new account or a
    // new line clears them.
    in.note = m_note;
    in.replacedNotes = m_replaced;
    return in;
}
