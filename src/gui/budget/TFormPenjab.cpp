/*
 * Shows the persons in charge of each period as a tab bar, two month boxes and six edits, and
 * keeps every edit in the in-memory PenjabState that PersonsInCharge loaded. loadData reads the
 * state, labels the tabs and shows tab 0. showTab copies the shown period's fields into the edits,
 * and editChanged writes typed text back into the same period. The loadComboByDB flag is raised
 * around every programmatic change so that the textChanged and currentIndexChanged handlers ignore
 * it. Choosing an end month reshapes the periods through changeEndMonth, and saving hands the
 * whole state to PersonsInCharge::save and then reloads it.
 */
#include "gui/budget/TFormPenjab.h"

#include "core/DUMADBUtils.h"
#include "db/TDM.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "gui/budget/TFormDialogPenjab.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kChangeCaption = QStringLiteral("Peringatan Perubahan");
const QString kChangeText =
    QStringLiteral("Perubahan bulan akan berpengaruh pada penangung jawab kertas kerja dan bku, dan harus menentukan "
                   "ulang yang bertanda tangan pada kertas kerja, apakah akan dilajutkan ?");

// Months are added in order, with the month number as item data, so index i holds month i + 1.
// showTab and endMonthChosen rely on this when they convert with -1 and +1.
QComboBox* monthBox(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (int m = 1; m <= 12; ++m)
        box->addItem(MonthName(m), m);
    return box;
}

// The tag stored as a dynamic property ties the edit to a field of TArrDataPenjab through fieldOf.
// It is used both when a tab is shown and when text is typed.
QLineEdit* edit(const QString& name, int tag, const QString& hint, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setProperty("Tag", tag);
    e->setToolTip(hint);
    e->setPlaceholderText(hint);
    return e;
}

// The field of a period that an edit with this tag shows.
QString& fieldOf(TArrDataPenjab& p, int tag)
{
    switch (tag) {
    case 1:
        return p.KepsekNew;
    case 2:
        return p.NIPKepsekNew;
    case 3:
        return p.BendaharaNew;
    case 4:
        return p.NIPBendaharaNew;
    case 5:
        return p.KomiteNew;
    // Any tag other than 1 to 5, tag 6 included, falls through to the committee's number, so the
    // function always returns a reference.
    default:
        return p.NIPKomiteNew;
    }
}

} // namespace

// Controls are built and their signals wired before loadData runs, so the first load fills
// controls that already exist and are connected.
TFormPenjab::TFormPenjab(FrameServices& frame, QWidget* parent)
    : FeatureWindow(frame, QStringLiteral("FormPenjab"), parent),
      m_service(frame.dm(), PenjabSession::fromLogin(frame.loginInfo()))
{
    setWindowTitle(QStringLiteral("Penganggung Jawab"));

    auto* heading = new QLabel(QStringLiteral("Penanggung Jawab"), this);
    heading->setObjectName(QStringLiteral("lblJudul"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("pgControl"));
    m_tabs->setExpanding(false);
    // Every one of the PenjabTabCount tabs exists from the start with a placeholder caption.
    // applyTabs later gives each tab its caption, tag and visibility from the state.
    for (int i = 0; i < PenjabTabCount; ++i)
        m_tabs->addTab(QStringLiteral(" - "));

    m_start = monthBox(QStringLiteral("cbStart"), this);
    // The start month only shows where the period begins, derived from the tab's tag; it cannot be
    // picked.
    m_start->setEnabled(false);
    m_end = monthBox(QStringLiteral("cbEnd"), this);

    auto* months = new QHBoxLayout;
    months->addWidget(new QLabel(QStringLiteral("Bulan Mulai"), this));
    months->addWidget(m_start);
    months->addSpacing(16);
    months->addWidget(new QLabel(QStringLiteral("Akhir"), this));
    months->addWidget(m_end);
    months->addStretch();

    // The list order matches tags 1 to 6, so m_edits[tag - 1] is the edit of that tag. The groups
    // below pair indexes 0/1, 2/3 and 4/5.
    m_edits = {
        edit(QStringLiteral("edNamaKepsek"), 1, QStringLiteral("Masukkan Nama Kepala Sekolah"), this),
        edit(QStringLiteral("edNIPKepsek"), 2, QStringLiteral("Masukkan NIP Kepala Sekolah"), this),
        edit(QStringLiteral("edNamaBendahara"), 3, QStringLiteral("Masukkan Nama Bendahara Sekolah"), this),
        edit(QStringLiteral("edNIPBendahara"), 4, QStringLiteral("Masukkan NIP Bendahara Sekolah (Jika Ada)"), this),
        edit(QStringLiteral("edNamaKomite"), 5, QStringLiteral("Masukkan Nama Komite Sekolah"), this),
        edit(QStringLiteral("edNIPKomite"), 6, QStringLiteral("Masukkan NIP Komite Sekolah (Jika Ada)"), this),
    };
    const auto group = [this](const QString& title, QLineEdit* name, QLineEdit* number, bool numberShown) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        form->addRow(QStringLiteral("Nama"), name);
        form->addRow(QStringLiteral("NIP"), number);
        form->setRowVisible(number, numberShown);
        return box;
    };
    auto* persons = new QVBoxLayout;
    persons->addWidget(group(QStringLiteral(" Kepala Sekolah "), m_edits[0], m_edits[1], true));
    persons->addWidget(group(QStringLiteral(" Bendahara Sekolah "), m_edits[2], m_edits[3], true));
    // The committee's number row is hidden, yet its edit still takes part in loading, in typing
    // and in the key filter.
    persons->addWidget(group(QStringLiteral(" Komite Sekolah "), m_edits[4], m_edits[5], false));

    m_save = new QPushButton(QStringLiteral("Simpan Data"), this);
    m_save->setObjectName(QStringLiteral("btnSimpan"));
    m_save->setToolTip(QStringLiteral("Simpan Data Penanggung Jawab Anggaran"));
    m_budgets = new QPushButton(QStringLiteral("Penanggung Jawab Anggaran"), this);
    m_budgets->setObjectName(QStringLiteral("btnAnggaran"));
    // Stays hidden until loadData shows it according to state.showBudgetButton.
    m_budgets->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_budgets);
    buttons->addStretch();

    auto* body = new QVBoxLayout;
    body->addLayout(months);
    body->addLayout(persons);
    body->addLayout(buttons);
    body->addStretch();
    auto* page = new QHBoxLayout;
    page->addLayout(body, 2);
    page->addStretch(1);

    // The fields scroll when the window is smaller than they need.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    content->setLayout(page);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_tabs);
    layout->addWidget(scroll, 1);

    // Only the three number edits get the key filter; the name edits accept any text.
    for (QLineEdit* e : {m_edits[1], m_edits[3], m_edits[5]})
        e->installEventFilter(this);
    for (QLineEdit* e : m_edits) {
        const int tag = e->property("Tag").toInt();
        // The tag is read once here and captured by value, so each edit always writes its own
        // field.
        connect(e, &QLineEdit::textChanged, this, [this, tag](const QString& text) { editChanged(tag, text); });
    }
    connect(m_tabs, &QTabBar::currentChanged, this, &TFormPenjab::showTab);
    connect(m_end, &QComboBox::currentIndexChanged, this, &TFormPenjab::endMonthChosen);
    connect(m_save, &QPushButton::clicked, this, [this] { btnSimpanClick(); });
    connect(m_budgets, &QPushButton::clicked, this, &TFormPenjab::btnAnggaranClick);

    loadData();
}

bool TFormPenjab::eventFilter(QObject* watched, QEvent* event)
{
    // The number edits take digits, "+", backspace and tab; other typed characters are dropped. Keys without
    // text (arrows, Delete) still move and edit.
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty()) {
            const QChar c = text.at(0);
            // Only the first character of the key's text is checked. For example, '7' passes,
            // while 'a' returns true and never reaches the edit.
            const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                                 c == QLatin1Char('\b') || c == QLatin1Char('\t');
            if (!allowed)
                return true;
        }
    }
    return FeatureWindow::eventFilter(watched, event);
}

void TFormPenjab::showError(const std::exception& e)
{
    frame().prompter().messageBox(MessageKind::Error, QStringLiteral("Error"), QString::fromUtf8(e.what()));
}

void TFormPenjab::loadData()
{
    // On failure the error is shown, and the previous state and controls stay as they were.
    try {
        m_state = m_service.load();
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    // The flag stays raised through the tab and month updates so none of them counts as a change.
    // The save button is disabled because the controls now equal what was read.
    loadComboByDB = true;
    applyTabs();
    m_tabs->setCurrentIndex(0);
    showTab(0);
    m_budgets->setVisible(m_state.showBudgetButton);
    m_save->setEnabled(false);
    loadComboByDB = false;
}

void TFormPenjab::applyTabs()
{
    for (int i = 0; i < PenjabTabCount; ++i) {
        m_tabs->setTabText(i, m_state.tabs[i].caption);
        m_tabs->setTabData(i, m_state.tabs[i].tag);
        m_tabs->setTabVisible(i, m_state.tabs[i].visible);
    }
}

void TFormPenjab::showTab(int tab)
{
    if (tab < 0 || tab >= PenjabTabCount)
        return;
    // The previous value is restored rather than cleared. loadData and endMonthChosen reach this
    // function through the tab signal while the flag is already raised, and they lower it
    // themselves.
    const bool wasLoading = loadComboByDB;
    loadComboByDB = true;
    // The tab's tag is taken as the start month, and a tag below 1 shows January. For example, tag
    // 7 selects index 6, which is month 7.
    m_start->setCurrentIndex(std::max(1, m_state.tabs[tab].tag) - 1);
    m_end->setCurrentIndex(endMonthOfTab(m_state, tab) - 1);
    // A tab beyond the loaded periods leaves the edits showing what they held before.
    if (tab < m_state.arrData.size()) {
        TArrDataPenjab& p = m_state.arrData[tab];
        for (QLineEdit* e : m_edits)
            e->setText(fieldOf(p, e->property("Tag").toInt()));
    }
    loadComboByDB = wasLoading;
}

void TFormPenjab::editChanged(int tag, const QString& text)
{
    // Text set while controls are being filled is ignored, as is text typed when the current tab
    // has no period.
    if (loadComboByDB)
        return;
    const int tab = m_tabs->currentIndex();
    if (tab < 0 || tab >= m_state.arrData.size())
        return;
    fieldOf(m_state.arrData[tab], tag) = text;
    // Any typed change marks the data as unsaved.
    m_save->setEnabled(true);
}

void TFormPenjab::endMonthChosen(int index)
{
    // index is the month minus one; -1 comes from a cleared box and is ignored.
    if (loadComboByDB || index < 0)
        return;
    if (!frame().prompter().question(kChangeCaption, kChangeText, MessageKind::Warning))
        return; // the box keeps the chosen month until a tab is shown again
    m_save->setEnabled(true);
    const int tab = m_tabs->currentIndex();
    // changeEndMonth reshapes the periods around month index + 1 and returns the end month it
    // kept. The box is then set to that month, which may differ from the one picked. For example,
    // picking June passes 6, and if 6 comes back, index 5 stays selected.
    const int taken = changeEndMonth(m_state, tab, index + 1);
    // Raised so that relabelling the tabs, switching back to the tab (which runs showTab) and
    // correcting the box do not re-enter this handler.
    loadComboByDB = true;
    applyTabs();
    m_tabs->setCurrentIndex(tab);
    m_end->setCurrentIndex(taken - 1);
    loadComboByDB = false;
}

// Returns true only after a write. A refusal that carries text and an incomplete period are told
// apart by whether result.refusal is empty.
bool TFormPenjab::btnSimpanClick()
{
    try {
        const PersonsInCharge::SaveResult result = m_service.save(m_state);
        if (!result.saved && !result.refusal.isEmpty()) {
            // the periods do not tile the year, or one went away since loading: nothing was written
            frame().prompter().messageBox(MessageKind::Warning, result.refusal.caption, result.refusal.text);
            return false;
        }
        if (!result.saved) {
            frame().prompter().messageBox(MessageKind::Warning, QStringLiteral("Data belum diisi"),
                                          QStringLiteral("Kepala Sekolah, Bendahara atau Komite belum diisi"));
            // Jumps to the period the save found incomplete; the tab signal then runs showTab.
            m_tabs->setCurrentIndex(result.incompleteTab);
            return false;
        }
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    // Reloading makes the tabs match what was written and disables the save button again.
    loadData();
    frame().prompter().infoMessage(QStringLiteral("Data berhasil disimpan!"));
    return true;
}

void TFormPenjab::btnAnggaranClick()
{
    // An enabled save button means edits not yet written. The dialog opens only after the user
    // agrees and the save succeeds.
    if (m_save->isEnabled()) {
        if (!frame().prompter().question(QStringLiteral("Simpan Data"),
                                         QStringLiteral("Penanggung Jawab belum disimpan apakah akan disimpan ?"),
                                         MessageKind::Question))
            return;
        if (!btnSimpanClick())
            return;
    }
    try {
        // The dialog works on the same PersonsInCharge and database, and its result is not used.
        TFormDialogPenjab dialog(m_service, frame().dm(), this);
        dialog.exec();
    } catch (const std::exception& e) {
        showError(e);
    }
}
