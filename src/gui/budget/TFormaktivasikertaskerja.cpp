/*
 * Shows one panel per fund-source set, each with a state line and five buttons, and turns clicks
 * into work-paper operations through WorkPaperOps. refresh rebuilds m_panels from the year's
 * database and config, then pushes each PanelState onto its group box, label and buttons. Every
 * click runs through guardedClick, which reports exceptions and calls refresh afterwards.
 * Operations that need the server first run prepare, which fetches student counts and the ceiling
 * behind a wait panel. They then ask for an amount in a dialog and run the copy in runCopy with a
 * progress window. Before any change, the windows in DependentWindows are closed, and while
 * probing is on a ConnectionProbe checks the server as long as the window is shown.
 */
#include "gui/budget/TFormaktivasikertaskerja.h"

#include "budget/ServerPreparation.h"
#include "core/DUMADBUtils.h"
#include "core/IndonesianFormat.h"
#include "core/ProgressObserver.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/ConnectionLine.h"
#include "gui/FrameProgress.h"
#include "gui/FrameServices.h"
#include "gui/UiCall.h"
#include "gui/app/AppPictures.h"
#include "gui/app/Prompter.h"
#include "gui/budget/WorkPaperDialogs.h"
#include "server/ConnectionProbe.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The windows that hold rows of work papers or the cash book and must not outlive a change.
const char* const DependentWindows[] = {"FormBelanja", "FormBelanja2021", "FormAktivasiBKU", "FormBKU", "FormBKUSisa"};

// The copy's progress into the progress window, on the window's thread.
class DialogProgress : public ProgressObserver
{
public:
    explicit DialogProgress(QProgressBar* bar) : m_bar(bar) {}
    void progress(qint64 done, qint64 total) override
    {
        // The bar is set through runOnUi. The QPointer turns an update that arrives after the bar
        // is destroyed into a no-op.
        const int percent = FrameProgress::percent(done, total);
        if (QProgressBar* bar = m_bar.data())
            runOnUi(bar, [bar, percent] { bar->setValue(percent); });
    }

private:
    QPointer<QProgressBar> m_bar;
};

// Shows the wait cursor for the object's lifetime. The destructor restores it on every way out of
// the scope, exceptions included.
class HourGlass
{
public:
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

// The default unit cost of BOS Reguler per student by the school's form of education.
qint64 defaultUnitCost(int bentuk, int year)
{
    // Years before 2020 pick the first amount. For example, form 5 gives 800000 in 2019 and 900000
    // in 2020. Any unlisted form gets 0.
    const bool before2020 = year < 2020;
    switch (bentuk) {
    case 5:
        return before2020 ? 800000 : 900000;
    case 6:
        return before2020 ? 1000000 : 1100000;
    case 13:
        return before2020 ? 1400000 : 1500000;
    case 15:
        return 1600000;
    case 29:
        return 2000000;
    default:
        return 0;
    }
}

// The line above a panel's buttons: where the work paper stands and its amount.
QString stateLine(const PanelState& p)
{
    if (!p.current)
        return QStringLiteral("Belum ada kertas kerja");
    const BudgetRecord& r = *p.current;
    QString state;
    const QString name = p.stateName();
    // The state names are matched as plain strings; any name not listed reads as a draft.
    if (name == QLatin1String("approved"))
        state = QStringLiteral("Disahkan");
    else if (name == QLatin1String("shift pending"))
        state = QStringLiteral("Pergeseran ke-%1 menunggu pengesahan").arg(r.shifts());
    else if (name == QLatin1String("revision"))
        state = QStringLiteral("Perubahan, belum disahkan");
    else if (name == QLatin1String("submitted"))
        state = QStringLiteral("Diajukan, menunggu pengesahan");
    else if (name == QLatin1String("rejected"))
        state = QStringLiteral("Ditolak: ") + r.rejection;
    else
        state = QStringLiteral("Draf, belum diajukan");
    // Only approved papers get a suffix, and an isRevisi of 100 or more takes precedence over the
    // shift count. For example, isRevisi 0 with shifts() 2 appends the shift suffix with 2.
    if (name == QLatin1String("approved") && r.isRevisi >= 100)
        state += QStringLiteral(" (Perubahan)");
    else if (name == QLatin1String("approved") && r.shifts() > 0)
        state += QStringLiteral(" (Pergeseran ke-%1)").arg(r.shifts());
    return state + QStringLiteral("  ·  Rp. ") + IndonesianFormat::formatWholeRupiah(r.total);
}

} // namespace

// A null ops makes the window build its own from the database and session, while a caller may pass
// its own. m_runDialog is the one place where dialogs are run modally.
TFormaktivasikertaskerja::TFormaktivasikertaskerja(FrameServices& frame, std::unique_ptr<WorkPaperOps> ops,
                                                   QWidget* parent)
    : FeatureWindow(frame, QStringLiteral("Formaktivasikertaskerja"), parent), m_ops(std::move(ops)),
      m_runDialog([](QDialog& d) { return d.exec(); })
{
    m_session = WorkPaperSession::of(frame.loginInfo());
    if (!m_ops)
        m_ops = makeWorkPaperOps(frame.dm(), m_session);
    setWindowTitle(QStringLiteral("Aktivasi Kertas Kerja"));
    buildUi();
    m_probeTimer.setInterval(5000);
    // Each timeout re-runs the probe's check. A failure goes to the status bar instead of escaping
    // the timer slot, and non-standard exceptions get a fixed text.
    connect(&m_probeTimer, &QTimer::timeout, this, [this] {
        try {
            if (m_probe)
                m_probe->threadAPICon();
        } catch (const std::exception& e) {
            this->frame().updateStatusBar(QString::fromUtf8(e.what()));
        } catch (...) {
            this->frame().updateStatusBar(QStringLiteral("Tidak terhubung dengan server"));
        }
    });
    // The panels are filled once at construction; later every click and FeatureWindow::refresh
    // fill them again.
    refresh();
}

TFormaktivasikertaskerja::~TFormaktivasikertaskerja()
{
    // The timer stops before the probe is released, so no timeout reaches a probe that is gone.
    m_probeTimer.stop();
    m_probe.reset();
}

int TFormaktivasikertaskerja::sessionYear() const
{
    return m_session.budgetYear;
}

void TFormaktivasikertaskerja::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Aktivasi Kertas Kerja"), this);
    heading->setObjectName(QStringLiteral("lbHeading"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    heading->setFont(font);
    outer->addWidget(heading);

    // The panels scroll when the window is smaller than they need.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    m_grid = grid;
    grid->setSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    // Panels and buttons are created once here. refresh later changes their texts, visibility and
    // enabled state, finding them in m_boxes, m_stateLines and m_buttons by set key and button
    // name.
    for (const FundSourceSet& set : fundSourceSets()) {
        auto* box = new QGroupBox(set.caption, content);
        box->setObjectName(QStringLiteral("gb") + set.prefix.mid(3));
        m_boxes.insert(set.key, box);
        auto* column = new QVBoxLayout(box);
        auto* stateLine = new QLabel(box);
        stateLine->setWordWrap(true);
        stateLine->setObjectName(QStringLiteral("lbState") + set.prefix.mid(3));
        m_stateLines.insert(set.key, stateLine);
        column->addWidget(stateLine);
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        // A panel with no record and a default config supplies the button names and captions each
        // set uses.
        const PanelState shape = panelState(set, std::nullopt, {}, WorkPaperConfig{});
        const QString key = set.key;
        const auto add = [&](const ButtonState& b, std::function<void()> handler) {
            auto* button = new QPushButton(b.caption, box);
            button->setObjectName(b.name);
            button->setMinimumHeight(32);
            m_buttons.insert(b.name, button);
            row->addWidget(button);
            // Every button goes through guardedClick, so a failed operation is reported and the
            // panels are refreshed after any click.
            connect(button, &QPushButton::clicked, this, [this, handler] { guardedClick(handler); });
        };
        // The tag is looked up at click time, because refresh may replace a panel, and with it the
        // tag, after the buttons are built.
        const auto tagOf = [this, key] {
            const PanelState* p = panelOf(key);
            return p ? p->tag : 0;
        };
        add(shape.create, [this, key, set] {
            if (set.create == FundSourceSet::Create::ResetAfkin)
                resetClick();
            else
                createClick(key);
        });
        add(shape.shift, [this, tagOf] { btnPusatGClick(tagOf()); });
        add(shape.cancelShift, [this, key] { btnPusatGRClick(key); });
        add(shape.revision, [this, tagOf] { btnPusatRClick(tagOf()); });
        add(shape.remove, [this, key] { btnPusatHClick(key); });
        row->addStretch();
        // Initial placement, two to a row; refresh re-places the boxes by visibility.
        grid->addWidget(box, index / 2, index % 2);
        ++index;
    }
    contentLayout->addLayout(grid);
    contentLayout->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    m_connectionLine = new ConnectionLine(this);
    outer->addWidget(m_connectionLine);

    // The wait panel covers the panels while the server is asked.
    m_wait = new QFrame(this);
    m_wait->setObjectName(QStringLiteral("pWait"));
    m_wait->setAutoFillBackground(true);
    static_cast<QFrame*>(m_wait)->setFrameShape(QFrame::StyledPanel);
    auto* waitLayout = new QVBoxLayout(m_wait);
    auto* busy = new QProgressBar(m_wait);
    // A range of 0 to 0 turns the bar into an endless busy indicator.
    busy->setRange(0, 0);
    busy->setMaximumWidth(240);
    m_waitText = new QLabel(QStringLiteral("Request Data . . ."), m_wait);
    m_waitText->setObjectName(QStringLiteral("lbWait"));
    waitLayout->addStretch();
    waitLayout->addWidget(busy, 0, Qt::AlignHCenter);
    waitLayout->addWidget(m_waitText, 0, Qt::AlignHCenter);
    waitLayout->addStretch();
    // The wait panel is outside every layout, so it stays hidden until showWait places it over the
    // panels.
    m_wait->hide();
}

void TFormaktivasikertaskerja::resizeEvent(QResizeEvent* event)
{
    FeatureWindow::resizeEvent(event);
    // The same geometry as in showWait: inset by 8 and 64, and at least 100 by 80. For example, a
    // 600 by 400 window gives 570 by 200.
    m_wait->setGeometry(8, 64, qMax(100, width() - 30), qMax(80, height() - 200));
}

void TFormaktivasikertaskerja::showEvent(QShowEvent* event)
{
    FeatureWindow::showEvent(event);
    // The probe is created on the first show with probing on. It checks at once, and the timer
    // repeats the check.
    if (!m_probing)
        return;
    if (!m_probe)
        m_probe = std::make_unique<ConnectionProbe>(*this, frame().server());
    m_probe->threadAPICon();
    m_probeTimer.start();
}

void TFormaktivasikertaskerja::hideEvent(QHideEvent* event)
{
    FeatureWindow::hideEvent(event);
    // Only the timer stops; the probe is kept for the next show.
    m_probeTimer.stop();
}

void TFormaktivasikertaskerja::setProbing(bool on)
{
    m_probing = on;
    // Turning probing off drops the probe, so the next show with probing on builds a new one.
    if (!on) {
        m_probeTimer.stop();
        m_probe.reset();
    }
}

void TFormaktivasikertaskerja::probeConnected()
{
    // Probe callbacks reach the connection line through runOnUi, so the widget is changed on its
    // own thread.
    runOnUi(this, [this] {
        m_connectionLine->setConnected(true);
    });
}

void TFormaktivasikertaskerja::probeNotConnected()
{
    runOnUi(this, [this] {
        m_connectionLine->setConnected(false);
    });
}

void TFormaktivasikertaskerja::refresh()
{
    // Chosen SiLPA Afirmasi or Kinerja: the panel follows the choice until the row exists.
    TDM& dm = frame().dm();
    // workPaperPanels gives the panels for this year's config. Their keys and button names are
    // looked up in the maps buildUi filled.
    const WorkPaperConfig config = WorkPaperConfig::read(dm.Con1, sessionYear());
    m_panels = workPaperPanels(dm.Con1, config);
    for (PanelState& p : m_panels) {
        // While the combined set has no record and a source was chosen in createSilpaAfkin, the
        // panel is rebuilt for that source so that its caption and buttons follow the choice.
        if (p.key == QLatin1String("34,35") && !p.current && m_chosenAfkin != 0)
            p = panelState(*fundSourceSetOf(m_chosenAfkin), std::nullopt, {}, config, m_chosenAfkin);
        QGroupBox* box = m_boxes.value(p.key);
        box->setTitle(p.caption);
        box->setVisible(p.visible);
        m_stateLines.value(p.key)->setText(stateLine(p));
        for (const ButtonState* b : p.buttons()) {
            QPushButton* button = m_buttons.value(b->name);
            button->setText(b->caption);
            button->setVisible(b->visible);
            button->setEnabled(b->enabled);
            // Tooltips are cleared first, so a button that is enabled again loses an old reason.
            button->setToolTip(QString());
        }
        // a disabled button says why, in the words the operation itself refuses with
        const WorkPaperCommand first =
            p.key == QLatin1String("11,12") ? WorkPaperCommand::Reset : WorkPaperCommand::Create;
        for (WorkPaperCommand command : {first, WorkPaperCommand::Shift, WorkPaperCommand::CancelShift,
                                         WorkPaperCommand::Revise, WorkPaperCommand::Delete}) {
            const ButtonState& b = buttonOf(p, command);
            if (b.visible && !b.enabled)
                m_buttons.value(b.name)->setToolTip(commandRefusal(p, command, p.tag).text);
        }
    }
    // The visible panels fill the grid in order, two to a row, without holes where a panel is hidden.
    int index = 0;
    for (const PanelState& p : m_panels) {
        QGroupBox* box = m_boxes.value(p.key);
        // Each box is taken out and only the visible ones are added back. For example, with A
        // visible, B hidden and C visible, A goes to (0,0) and C to (0,1).
        m_grid->removeWidget(box);
        if (p.visible) {
            m_grid->addWidget(box, index / 2, index % 2);
            ++index;
        }
    }
}

// The pointer points into m_panels and holds only until the next refresh replaces the list.
// Handlers use it before guardedClick refreshes.
const PanelState* TFormaktivasikertaskerja::panelOf(const QString& key) const
{
    for (const PanelState& p : m_panels)
        if (p.key == key)
            return &p;
    return nullptr;
}

void TFormaktivasikertaskerja::guardedClick(const std::function<void()>& handler)
{
    // Only std::exception is caught here. The wait panel is hidden so a failure does not leave it
    // covering the window.
    try {
        handler();
    } catch (const std::exception& e) {
        hideWait();
        prompter().dialogApp(tdError, QStringLiteral("Aktivasi Kertas Kerja"), QStringLiteral("Proses gagal"),
                             QStringLiteral("OK"), QString(), 1, QString::fromUtf8(e.what()));
    }
    // refresh runs whether or not the handler failed, and its own failure only reaches the status
    // bar.
    try {
        refresh();
    } catch (const std::exception& e) {
        frame().updateStatusBar(QString::fromUtf8(e.what()));
    }
}

void TFormaktivasikertaskerja::closeDependentWindows()
{
    for (const char* name : DependentWindows)
        frame().CloseForm(QString::fromLatin1(name));
}

void TFormaktivasikertaskerja::showWait(const QString& text)
{
    // raise puts the panel above the scroll area, which was added to the window after it.
    m_waitText->setText(text);
    m_wait->setGeometry(8, 64, qMax(100, width() - 30), qMax(80, height() - 200));
    m_wait->raise();
    m_wait->show();
}

void TFormaktivasikertaskerja::hideWait()
{
    m_wait->hide();
}

TFormaktivasikertaskerja::Prepared TFormaktivasikertaskerja::prepare(int source, bool forRevision)
{
    showWait(QStringLiteral("Request Data . . ."));
    FrameProgress relay(this, frame(), [this](const QString& text) { m_waitText->setText(text); });
    ServerPreparation result;
    const ServerSettings server = frame().server();
    const SchoolAccountSource account = frame().schoolAccount();
    TDM& dm = frame().dm();
    const QString school = m_session.schoolId;
    const int year = sessionYear();
    // The lambda fills result by reference. Progress text from the fetch is relayed into the wait
    // label.
    frame().busy().run(
        [&] { result = prepareFromServer(dm, server, account, school, year, source, forRevision, relay); });
    // Pending events are handled here, while the wait panel is still up.
    QCoreApplication::processEvents();
    Prepared p;
    // Students and ceiling are copied even on failure, but ok is set only when the outcome is
    // neither TokenFailed nor NotRegistered. A token failure returns without a message.
    p.students = result.students;
    p.ceiling = result.ceiling;
    if (result.outcome == ServerPreparation::Outcome::TokenFailed) {
        hideWait();
        return p;
    }
    if (result.outcome == ServerPreparation::Outcome::NotRegistered) {
        prompter().messageBox(MessageKind::Warning, QStringLiteral("Peringatan"), NotRegisteredText);
        hideWait();
        return p;
    }
    hideWait();
    p.ok = true;
    return p;
}

bool TFormaktivasikertaskerja::runCopy(const std::function<void(ProgressObserver*)>& work)
{
    // The work hands back its result through variables the lambda captures by reference. The
    // return value is true whatever the work did.
    TFormProgress progress(this);
    progress.show();
    DialogProgress observer(progress.RzProgressBar1);
    HourGlass hourglass;
    frame().busy().run([&] { work(&observer); });
    return true;
}

void TFormaktivasikertaskerja::showResult(const WorkPaperResult& result)
{
    // The notice comes first, with a default caption when the result has none. A refusal then
    // shows its own dialog, so both can appear.
    if (!result.notice.isEmpty())
        prompter().messageBox(MessageKind::Warning, result.caption.isEmpty() ? QStringLiteral("Aktivasi Anggaran")
                                                                             : result.caption,
                              result.notice);
    if (result.kind == WorkPaperResult::Kind::Refused)
        prompter().dialogApp(tdWarning, result.caption, result.title, QStringLiteral("OK"), QString(), 1, result.text);
}

void TFormaktivasikertaskerja::createClick(const QString& setKey)
{
    // Keys 33 and 34,35 have their own flows; any other key is parsed as the source number, for
    // example "1" gives createPlain(1).
    if (setKey == QLatin1String("33"))
        createSilpaReguler();
    else if (setKey == QLatin1String("34,35"))
        createSilpaAfkin();
    else
        createPlain(setKey.toInt());
}

void TFormaktivasikertaskerja::createPlain(int source)
{
    // Only source 1 warns beforehand that the server will be asked.
    if (source == 1)
        prompter().dialogApp(tdInfo, QStringLiteral("Informasi Aplikasi"), QStringLiteral("Informasi Koneksi Aplikasi"),
                             QStringLiteral("OK"), QString(), 1,
                             QStringLiteral("Pastikan memiliki koneksi internet, karena akan mengambil jumlah siswa "
                                            "dari Server"));
    closeDependentWindows();
    const Prepared server = prepare(source, false);
    if (!server.ok)
        return;

    const int year = sessionYear();
    const int bentuk = m_session.bentukPendidikan;
    TFormDialogHarga dialog(this);
    dialog.Label1->setText(source == 1   ? QStringLiteral("Unit Cost BOS Reguler")
                           : source == 3 ? QStringLiteral("Total BOS Daerah")
                                         : QStringLiteral("Jumlah Anggaran"));
    // Source 1 starts with the default unit cost, read-only; other sources start empty and
    // editable.
    dialog.RzNumericEdit1->setReadOnly(source == 1);
    dialog.RzNumericEdit1->setValue(source == 1 ? Money::fromRupiah(defaultUnitCost(bentuk, year)) : Money());
    // The copy box: last year's approved work paper, when there is a file of last year.
    bool copyVisible = true;
    // The rules apply in order and the last one wins. A source above 1, or no file of last year,
    // hides and unchecks the box. The year 2020 with forms 13, 15 or 29 hides it, and from 2021 on
    // it shows again. For example, source 3 in 2022 shows the box, but unchecked.
    if (source > 1 || !m_ops->previousYearFileExists()) {
        copyVisible = false;
        dialog.ckCopy->setChecked(false);
    }
    if (year == 2020 && (bentuk == 13 || bentuk == 15 || bentuk == 29))
        copyVisible = false;
    if (year >= 2021)
        copyVisible = true;
    dialog.ckCopy->setVisible(copyVisible);
    // After 2020 the field holds the server's ceiling instead of the unit cost, still read-only
    // for source 1.
    if (year > 2020) {
        dialog.Label1->setText(QStringLiteral("Pagu Anggaran Tahun %1").arg(year));
        dialog.RzNumericEdit1->setValue(server.ceiling);
    }
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;
    const Money amount = dialog.RzNumericEdit1->value();
    // A hidden box never copies, even if it is left checked.
    const bool copy = copyVisible && dialog.ckCopy->isChecked();
    WorkPaperResult result;
    runCopy([&](ProgressObserver* observer) { result = m_ops->create(source, amount, server.students, copy, observer); });
    showResult(result);
    frame().CloseForm(QStringLiteral("FormBelanja"));
}

void TFormaktivasikertaskerja::createSilpaReguler()
{
    prompter().dialogApp(tdInfo, QStringLiteral("Informasi Aplikasi"), QStringLiteral("Informasi Koneksi Aplikasi"),
                         QStringLiteral("OK"), QString(), 1,
                         QStringLiteral("Pastikan memiliki koneksi internet, karena akan mengambil SiLPA anggaran "
                                        "dari Server"));
    closeDependentWindows();
    // The server preparation must succeed before the amount is fetched.
    if (!prepare(33, false).ok) {
        frame().CloseForm(QStringLiteral("FormBelanja"));
        return;
    }
    showWait(QStringLiteral("Ambil Jumlah Siswa ....."));
    FrameProgress relay(this, frame(), [this](const QString& text) { m_waitText->setText(text); });
    SilpaAmount amount;
    QString failure;
    const ServerSettings server = frame().server();
    const SchoolAccountSource account = frame().schoolAccount();
    try {
        // Exceptions are caught here, so the wait panel is hidden and FormBelanja closed on every
        // failure. The message then goes to the status bar.
        frame().busy().run([&] { amount = silpaAmountFromServer(server, account, relay); });
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    hideWait();
    if (!amount.tokenOk || !failure.isEmpty()) {
        if (!failure.isEmpty())
            frame().updateStatusBar(failure);
        frame().CloseForm(QStringLiteral("FormBelanja"));
        return;
    }
    TFormDialogHargaSiLPA dialog(this);
    dialog.RzNumericEdit2->setValue(amount.amount);
    // The amount comes from the server and cannot be edited.
    dialog.RzNumericEdit2->setReadOnly(true);
    if (m_runDialog(dialog) == QDialog::Accepted)
        showResult(m_ops->createSilpa(33, dialog.RzNumericEdit2->value()));
    frame().CloseForm(QStringLiteral("FormBelanja"));
}

void TFormaktivasikertaskerja::createSilpaAfkin()
{
    closeDependentWindows();
    TFormDialogAfkin choice(this);
    if (m_runDialog(choice) != QDialog::Accepted)
        return;
    const int source = choice.chosenSource();
    // The choice is remembered before refresh, so the combined panel shows the chosen source while
    // the amount dialog is open, and in later refreshes as well.
    m_chosenAfkin = source;
    refresh();
    TFormDialogHargaSiLPA dialog(this);
    dialog.Label2->setText(source == 35 ? QStringLiteral("Sisa Anggaran (SiLPA) BOS Kinerja")
                                        : QStringLiteral("Sisa Anggaran (SiLPA) BOS Afirmasi"));
    if (m_runDialog(dialog) == QDialog::Accepted)
        showResult(m_ops->createSilpa(source, dialog.RzNumericEdit2->value()));
    frame().CloseForm(QStringLiteral("FormBelanja"));
}

void TFormaktivasikertaskerja::btnPusatRClick(int source)
{
    if (!prompter().question(QStringLiteral("Peringatan Perubahan Anggaran"),
                             QStringLiteral("Hati hati membuat Anggaran Perubahan, yang sudah di SPJ kan tidak dapat "
                                            "di revisi\r\n\r\nApakah akan dilanjutkan ?"),
                             MessageKind::Warning))
        return;
    closeDependentWindows();
    const Prepared server = prepare(source, true);
    // Also stops without a message when a revision of this source already exists.
    if (!server.ok || m_ops->revisionExists(source))
        return;
    const int year = sessionYear();
    TFormPerubahanSiswa dialog(this);
    if (source == 1) {
        // The student count is shown in the money edit as whole rupiah, and is read back the same
        // way below.
        dialog.RzNumericEdit1->setValue(Money::fromRupiah(m_ops->schoolStudents()));
    } else {
        dialog.RzNumericEdit1->hide();
        dialog.RzNumericEdit2->show();
        dialog.RzNumericEdit2->setValue(m_ops->latestTotal(source));
        dialog.Label1->setText(QStringLiteral("Jumlah Salur %1 Tahun %2").arg(FundSourceName(source)).arg(year));
        // Sources of 10 and above show their total read-only.
        dialog.RzNumericEdit2->setReadOnly(source >= 10);
    }
    // After 2020, source 1 is switched to the read-only ceiling from the server in place of the
    // student count.
    if (year > 2020 && source == 1) {
        dialog.Label1->setText(QStringLiteral("Jumlah Salur Tahun %1 Setelah Cut Off").arg(year));
        dialog.RzNumericEdit1->hide();
        dialog.RzNumericEdit2->show();
        dialog.RzNumericEdit2->setValue(server.ceiling);
        dialog.RzNumericEdit2->setReadOnly(true);
    }
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;
    // The revision button is disabled during the copy; the refresh after the click sets its real
    // state.
    if (const PanelState* p = panelOf(fundSourceSetOf(source)->key))
        if (QPushButton* b = m_buttons.value(p->revision.name))
            b->setEnabled(false);
    const qint64 students = dialog.RzNumericEdit1->value().wholeRupiah();
    const Money amount = dialog.RzNumericEdit2->value();
    WorkPaperResult result;
    runCopy([&](ProgressObserver* observer) { result = m_ops->revise(source, students, amount, server.ceiling, observer); });
    showResult(result);
}

void TFormaktivasikertaskerja::btnPusatGClick(int source)
{
    // The check runs before the question and before any window is closed, so a refused shift
    // changes nothing.
    const WorkPaperResult allowed = m_ops->shiftAllowed(source);
    if (allowed.kind == WorkPaperResult::Kind::Refused) {
        showResult(allowed);
        return;
    }
    if (!prompter().dialogApp(tdQuest, QStringLiteral("Pertanyaan ?"), QStringLiteral("Pergeseran Anggaran"),
                              QStringLiteral("Ya"), QStringLiteral("Tidak"), 2,
                              QStringLiteral("Buat Pergeseran Anggaran ?")))
        return;
    closeDependentWindows();
    WorkPaperResult result;
    runCopy([&](ProgressObserver* observer) { result = m_ops->shift(source, observer); });
    showResult(result);
}

void TFormaktivasikertaskerja::btnPusatGRClick(const QString& setKey)
{
    const PanelState* p = panelOf(setKey);
    if (!p)
        return;
    const QString caption = p->caption;
    const QString title = QStringLiteral("Hapus Anggaran");
    // Two confirmations are needed. The tag is taken from the panel as it was when clicked.
    if (!prompter().question(title, QStringLiteral("Yakin akan membatalkan revisi ") + caption))
        return;
    if (!prompter().question(title, QStringLiteral("Konfirmasi membatalkan revisi ") + caption, MessageKind::Warning))
        return;
    closeDependentWindows();
    showResult(m_ops->cancelShift(p->tag));
}

void TFormaktivasikertaskerja::btnPusatHClick(const QString& setKey)
{
    const PanelState* p = panelOf(setKey);
    if (!p)
        return;
    const int source = p->tag;
    QString caption = p->caption;
    bool everything = true;
    // With a revision of 100 or more the user picks between deleting everything and deleting only
    // the revision, and the caption then names the revision.
    if (m_ops->highestRevision(source) >= 100) {
        TFormDialogHapus dialog(this);
        if (m_runDialog(dialog) != QDialog::Accepted)
            return;
        everything = dialog.rdAll->isChecked();
        caption += QStringLiteral(" Perubahan");
    }
    const QString title = QStringLiteral("Hapus Anggaran");
    QList<std::pair<QString, MessageKind>> questions{
        {QStringLiteral("Yakin akan menghapus anggaran ") + caption, MessageKind::Question},
        {QStringLiteral("Konfirmasi hapus anggaran ") + caption, MessageKind::Warning}};
    // Deleting everything asks five questions and deleting the revision asks three. Any "no" stops
    // before a window is closed.
    const int finals = everything ? 3 : 1;
    for (int i = 1; i <= finals; ++i)
        questions.append({QStringLiteral("Konfirmasi akhir #%1, Hapus anggaran akan menghilangkan Penganggaran dan "
                                         "Realisasi, yakin dihapus anggaran %2 ?")
                              .arg(i)
                              .arg(caption),
                          MessageKind::Error});
    for (const auto& [text, icon] : questions)
        if (!prompter().question(title, text, icon))
            return;
    closeDependentWindows();
    showResult(everything ? m_ops->deleteAll(source) : m_ops->deleteRevision(source));
}

void TFormaktivasikertaskerja::resetClick()
{
    // Reset works on the panel with key 11,12, using whatever source that panel's tag holds.
    const PanelState* p = panelOf(QStringLiteral("11,12"));
    if (!p)
        return;
    const int source = p->tag;
    // the question names what goes, so that nobody resets a work paper with a booked cash book unawares
    if (!prompter().question(QStringLiteral("Konfirmasi Reset Anggaran"),
                             QStringLiteral("Reset Anggaran untuk BOS Afirmasi / Kinerja ?\r\n\r\n") +
                                 m_ops->resetRows(source).text()))
        return;
    closeDependentWindows();
    showResult(m_ops->resetAfkin(source));
}
