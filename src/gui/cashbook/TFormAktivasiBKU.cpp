/*
 * Drives the monthly activation of the general cash book for the fund source chosen in the combo.
 * Each budget change re-reads the month state from the database, and applyButtons turns that state
 * into shown, enabled and iconed month buttons and commands. A month button activates its month,
 * or closes it when it shows the active icon. Closing books the month locally, then sends it
 * through MonthSync on the busy runner; sentOrKept or continuation then keeps or undoes the
 * closing. A periodic probe enables the deletion commands, and handlers run inside guarded so no
 * exception leaves a slot.
 */
#include "gui/cashbook/TFormAktivasiBKU.h"

#include "budget/SpendingPlan.h"
#include "cashbook/FundReceipt.h"
#include "cashbook/MonthDeletion.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/IndonesianFormat.h"
#include "core/Refusal.h"
#include "db/AppConfig.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/ConnectionLine.h"
#include "gui/FrameProgress.h"
#include "gui/FrameServices.h"
#include "gui/UiCall.h"
#include "gui/app/AppPictures.h"
#include "gui/app/CommandIcons.h"
#include "gui/app/Prompter.h"
#include "gui/budget/TFormDetailError.h"
#include "gui/cashbook/TFormDialogAktivasiAwal.h"
#include "gui/cashbook/TFormDialogHapusBKU.h"
#include "gui/cashbook/TFormDialogTanggal.h"
#include "gui/cashbook/TFormDialogTutupBKU.h"
#include "gui/reports/PrintCommandRunner.h"
#include "reports/ReportRunner.h"
#include "server/ConnectionProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Object names of the windows that closeLedgerWindows closes before every receipt, activation or
// closing.
const char* const LedgerWindows[] = {"FormBKU", "FormBKUSisa"};
// Dynamic property that records whether a month button now shows the active icon; monthClick reads
// it to choose between closing and activating the month.
const char* const ActiveImageProperty = "activeImage";

int indexOf(int idPeriode)
{
    // Maps a period id to a button slot, with FirstPeriod giving 0. FirstPeriod + 5 gives 5, the
    // sixth button, which sits in column 5 / 6 = 0. Ids outside the twelve produce indexes that
    // monthButton range-checks.
    return idPeriode - MonthButtons::FirstPeriod;
}

QString monthStateText(MonthState state, bool sent)
{
    // sent matters only for Closed; NotActive falls through to "Belum diaktifkan".
    switch (state) {
    case MonthState::Open:
        return QStringLiteral("Bulan aktif");
    case MonthState::Closed:
        return sent ? QStringLiteral("Sudah ditutup dan terkirim ke server")
                    : QStringLiteral("Sudah ditutup, belum terkirim ke server");
    case MonthState::NotActive:
        break;
    }
    return QStringLiteral("Belum diaktifkan");
}

QIcon monthIcon(bool active)
{
    return CommandIcons::commandIcon(active ? QStringLiteral("monthActive") : QStringLiteral("monthInactive"));
}

// The month send's progress: the frame's status bar and step texts, and the wait panel's bar.
class WaitProgress : public FrameProgress
{
public:
    // The bar is held through a QPointer so a destroyed bar is skipped, and the cancel flag is
    // held by reference. The flag must therefore outlive this object; postMonth passes its member
    // m_cancel.
    WaitProgress(QObject* context, FrameServices& frame, std::function<void(const QString&)> onStep, QProgressBar* bar,
                 const std::atomic_bool& cancel)
        : FrameProgress(context, frame, std::move(onStep)), m_bar(bar), m_cancel(cancel)
    {
    }
    void progress(qint64 done, qint64 total) override
    {
        // The frame's own progress runs first; then the percentage is posted to the bar through
        // runOnUi, so the bar changes on the UI thread even when the sync reports from the busy
        // runner.
        FrameProgress::progress(done, total);
        const int value = percent(done, total);
        if (QProgressBar* bar = m_bar.data())
            runOnUi(bar, [bar, value] { bar->setValue(value); });
    }
    // A cancel counts as requested when either the window's Batal flag is set or the frame asks
    // for one.
    bool cancelRequested() const override { return m_cancel.load() || FrameProgress::cancelRequested(); }

private:
    QPointer<QProgressBar> m_bar;
    const std::atomic_bool& m_cancel;
};

} // namespace

TFormAktivasiBKU::TFormAktivasiBKU(FrameServices& frame, QWidget* parent)
    : FeatureWindow(frame, QStringLiteral("FormAktivasiBKU"), parent), m_runDialog([](QDialog& d) { return d.exec(); }),
      m_chooseSave([this](const QString& title, const QString& filter) {
          return QFileDialog::getSaveFileName(this, title, QString(), filter);
      })
{
    setWindowTitle(QStringLiteral("Aktivasi BKU"));
    buildUi();
    // The timer repeats every 5000 ms. Each tick runs the probe again, and any exception it throws
    // goes to the status bar instead of escaping the timer slot.
    m_probeTimer.setInterval(5000);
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
    // The first fill of the budget list runs guarded, so a database error during construction is
    // shown rather than thrown out of the constructor.
    guarded([this] { refresh(); });
}

TFormAktivasiBKU::~TFormAktivasiBKU()
{
    // The timer is stopped before the probe is released, so no later tick reaches a destroyed
    // probe.
    m_probeTimer.stop();
    m_probe.reset();
}

int TFormAktivasiBKU::budgetYear() const
{
    // The budget year is parsed from the session's text field; a non-numeric value gives 0.
    return frame().loginInfo().tahun_anggaran.toInt();
}

void TFormAktivasiBKU::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Aktivasi Buku Kas Umum"), this);
    heading->setObjectName(QStringLiteral("lbHeading"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    heading->setFont(font);
    outer->addWidget(heading);

    auto* selector = new QHBoxLayout;
    selector->addWidget(new QLabel(QStringLiteral("Sumber Dana"), this));
    m_budgets = new QComboBox(this);
    m_budgets->setObjectName(QStringLiteral("DBLookupComboboxEh1"));
    m_budgets->setMinimumWidth(360);
    selector->addWidget(m_budgets);
    selector->addStretch();
    outer->addLayout(selector);
    // This fires when the user picks a budget and through chooseBudget; refresh blocks it while
    // the list is refilled.
    connect(m_budgets, &QComboBox::currentIndexChanged, this,
            [this](int) { guarded([this] { budgetChanged(true); }); });

    auto* body = new QHBoxLayout;
    auto* monthsBox = new QGroupBox(QStringLiteral("Bulan"), this);
    auto* monthsRow = new QHBoxLayout(monthsBox);
    // Two columns of six buttons: month i goes to column i / 6, so months 1 to 6 fill the left
    // column and months 7 to 12 the right.
    for (int c = 0; c < 2; ++c) {
        m_columns[c] = new QVBoxLayout;
        monthsRow->addLayout(m_columns[c]);
    }
    for (int i = 0; i < 12; ++i) {
        auto* b = new QPushButton(IndonesianFormat::longMonthName(i + 1), monthsBox);
        b->setObjectName(QStringLiteral("cxAct%1").arg(i + 1));
        // The "tag" property holds the button's period id, FirstPeriod + i.
        b->setProperty("tag", MonthButtons::FirstPeriod + i);
        b->setMinimumSize(180, 40);
        b->setIconSize(QSize(24, 24));
        m_months[i] = b;
        m_columns[i / 6]->addWidget(b);
        const int period = MonthButtons::FirstPeriod + i;
        // Month clicks go to monthClick, which does its own guarding.
        connect(b, &QPushButton::clicked, this, [this, period] { monthClick(period); });
    }
    for (QVBoxLayout* column : m_columns)
        column->addStretch();
    // Both deletion commands start hidden. placeDeletionCommand later moves one of them below a
    // month and shows it. Both buttons run onDeleteCommand, which picks the action from the month
    // state, not from the button that was clicked.
    m_delBku = new QPushButton(QIcon(QStringLiteral(":/icons/trash.svg")), QStringLiteral("Hapus BKU"), monthsBox);
    m_delBku->setObjectName(QStringLiteral("cxDelBKU"));
    m_delBku->hide();
    m_reqDel =
        new QPushButton(QIcon(QStringLiteral(":/icons/trash.svg")), QStringLiteral("Pengajuan Hapus BKU"), monthsBox);
    m_reqDel->setObjectName(QStringLiteral("cxReqDel"));
    m_reqDel->hide();
    connect(m_delBku, &QPushButton::clicked, this, [this] { guarded([this] { onDeleteCommand(); }); });
    connect(m_reqDel, &QPushButton::clicked, this, [this] { guarded([this] { onDeleteCommand(); }); });
    body->addWidget(monthsBox);

    auto* commands = new QVBoxLayout;
    const auto command = [&](const QString& name, const QString& caption, const QString& icon) {
        auto* b = new QPushButton(QIcon(icon), caption, this);
        b->setObjectName(name);
        b->setMinimumHeight(40);
        b->setIconSize(QSize(24, 24));
        commands->addWidget(b);
        return b;
    };
    m_transfer = command(QStringLiteral("cxTr"), QStringLiteral("Penerimaan Transfer"),
                         QStringLiteral(":/icons/cash-banknote.svg"));
    m_tr1 = command(QStringLiteral("cxTr1"), QStringLiteral("Pemasukan Triwulan 1"),
                    QStringLiteral(":/icons/cash-banknote.svg"));
    m_tr2 = command(QStringLiteral("cxTr2"), QStringLiteral("Pemasukan Triwulan 2"),
                    QStringLiteral(":/icons/cash-banknote.svg"));
    m_tr1->hide();
    m_tr2->hide();
    m_sptmh = command(QStringLiteral("cxPrintSPTMH"), QStringLiteral("Cetak SPTMH"),
                      QStringLiteral(":/icons/file-certificate.svg"));
    commands->addStretch();
    // All three receipt buttons run the same onReceipt. m_tr1 and m_tr2 stay hidden here, and
    // applyButtons enables only m_transfer.
    for (QPushButton* b : {m_transfer, m_tr1, m_tr2})
        connect(b, &QPushButton::clicked, this, [this] { guarded([this] { onReceipt(); }); });
    connect(m_sptmh, &QPushButton::clicked, this,
            [this] { guarded([this] { printSptmh(); }); });
    body->addLayout(commands);
    body->addStretch();
    outer->addLayout(body, 1);

    m_connectionLine = new ConnectionLine(this);
    outer->addWidget(m_connectionLine);

    // The wait panel covers the whole window while a month is closed and sent, so no other command starts.
    m_wait = new QFrame(this);
    m_wait->setObjectName(QStringLiteral("pWait"));
    m_wait->setAutoFillBackground(true);
    m_wait->setFrameShape(QFrame::StyledPanel);
    auto* waitLayout = new QVBoxLayout(m_wait);
    m_waitText = new QLabel(m_wait);
    m_waitText->setObjectName(QStringLiteral("lbWait"));
    QFont waitFont = m_waitText->font();
    waitFont.setPointSize(waitFont.pointSize() + 2);
    m_waitText->setFont(waitFont);
    m_waitProgress = new QProgressBar(m_wait);
    m_waitProgress->setObjectName(QStringLiteral("pbWait"));
    m_waitProgress->setRange(0, 100);
    m_waitProgress->setMaximumWidth(320);
    m_waitCancel = new QPushButton(QStringLiteral("Batal"), m_wait);
    m_waitCancel->setObjectName(QStringLiteral("btnBatal"));
    // cancelClick is not guarded; it only sets the flag that WaitProgress and the sync's cancel
    // pointer read.
    connect(m_waitCancel, &QPushButton::clicked, this, &TFormAktivasiBKU::cancelClick);
    waitLayout->addStretch();
    waitLayout->addWidget(m_waitText, 0, Qt::AlignHCenter);
    waitLayout->addWidget(m_waitProgress, 0, Qt::AlignHCenter);
    waitLayout->addWidget(m_waitCancel, 0, Qt::AlignHCenter);
    waitLayout->addStretch();
    m_wait->hide();

    // A fund source whose deletion request waits: nothing may be done until its status is checked.
    m_frozen = new QFrame(this);
    m_frozen->setObjectName(QStringLiteral("pFrozen"));
    m_frozen->setAutoFillBackground(true);
    m_frozen->setFrameShape(QFrame::StyledPanel);
    auto* frozenLayout = new QVBoxLayout(m_frozen);
    // The frozen text reuses the wait font, two points above the default.
    m_frozenText = new QLabel(DeletionPendingText, m_frozen);
    m_frozenText->setFont(waitFont);
    m_checkStatus =
        new QPushButton(QIcon(QStringLiteral(":/icons/refresh.svg")), QStringLiteral("Cek Status"), m_frozen);
    m_checkStatus->setObjectName(QStringLiteral("cxCheckStatus"));
    connect(m_checkStatus, &QPushButton::clicked, this, [this] { guarded([this] { onCheckStatus(); }); });
    frozenLayout->addStretch();
    frozenLayout->addWidget(m_frozenText, 0, Qt::AlignHCenter);
    frozenLayout->addWidget(m_checkStatus, 0, Qt::AlignHCenter);
    frozenLayout->addStretch();
    m_frozen->hide();
}

void TFormAktivasiBKU::resizeEvent(QResizeEvent* event)
{
    FeatureWindow::resizeEvent(event);
    // The wait panel covers the whole window. The frozen panel starts 80 px down and is at least
    // 80 px high: a height of 500 gives 390, and a height of 150 gives 40, which is raised to 80.
    m_wait->setGeometry(rect());
    m_frozen->setGeometry(0, 80, width(), qMax(80, height() - 110));
}

void TFormAktivasiBKU::showEvent(QShowEvent* event)
{
    FeatureWindow::showEvent(event);
    // While a month is being sent the window is left as it is. Otherwise every showing re-enables
    // the one automatic deletion-status check, re-reads the month state and restarts probing.
    if (m_sending)
        return;
    m_statusCheckedOnce = false;
    guarded([this] { budgetChanged(false); });
    startProbeTimer();
}

void TFormAktivasiBKU::hideEvent(QHideEvent* event)
{
    FeatureWindow::hideEvent(event);
    stopProbeTimer();
}

void TFormAktivasiBKU::setProbing(bool on)
{
    // Turning probing off also drops the probe. Turning it on starts nothing; the next
    // startProbeTimer does.
    m_probing = on;
    if (!on) {
        m_probeTimer.stop();
        m_probe.reset();
    }
}

void TFormAktivasiBKU::startProbeTimer()
{
    // Probing runs only when it is enabled and the window is visible. The probe is created once
    // and kept across hides, and one probe runs at once, before the first 5 s tick.
    if (!m_probing || !isVisible())
        return;
    if (!m_probe)
        m_probe = std::make_unique<ConnectionProbe>(*this, frame().server());
    m_probe->threadAPICon();
    m_probeTimer.start();
}

void TFormAktivasiBKU::stopProbeTimer()
{
    m_probeTimer.stop();
}

void TFormAktivasiBKU::probeConnected()
{
    // The change is posted through runOnUi so that the flags and widgets are touched on the UI
    // thread.
    runOnUi(this, [this] {
        m_connected = true;
        m_connectionLine->setConnected(true);
        updateDeletionEnabled();
        // A pending deletion request is checked once the server is there; once per activation of the window,
        // not at every probe, and never in the middle of another command or dialog.
        const bool idle = !m_sending && !m_checking && m_wait->isHidden() && !QApplication::activeModalWidget();
        // The LockBku value "1" triggers the check. m_statusCheckedOnce is set before the check
        // runs, so a failing check is not repeated on later probes until the window is shown
        // again.
        if (idle && !m_statusCheckedOnce && readConfig(frame().dm().Con1, ConfigKey::LockBku) == QLatin1String("1")) {
            m_statusCheckedOnce = true;
            guarded([this] { onCheckStatus(); });
        }
    });
}

void TFormAktivasiBKU::probeNotConnected()
{
    runOnUi(this, [this] {
        m_connected = false;
        m_connectionLine->setConnected(false);
        updateDeletionEnabled();
    });
}

void TFormAktivasiBKU::refresh()
{
    // The selection is kept by id across the reload. The previous idAnggaran is selected again if
    // it is still approved; otherwise the first row is selected, or none (-1) when the list is
    // empty.
    const MonthBudget* current = selectedBudget();
    const QString keep = current ? current->idAnggaran : QString();
    m_budgetRows = approvedBudgets(frame().dm().Con1, budgetYear());
    {
        // Signals are blocked so the refill does not run budgetChanged(true) for each intermediate
        // index. The single budgetChanged(false) afterwards never raises the frozen panel.
        const QSignalBlocker block(m_budgets);
        m_budgets->clear();
        int chosen = m_budgetRows.isEmpty() ? -1 : 0;
        for (int i = 0; i < m_budgetRows.size(); ++i) {
            m_budgets->addItem(m_budgetRows[i].nama, m_budgetRows[i].idAnggaran);
            if (m_budgetRows[i].idAnggaran == keep)
                chosen = i;
        }
        m_budgets->setCurrentIndex(chosen);
    }
    budgetChanged(false);
}

const MonthBudget* TFormAktivasiBKU::selectedBudget() const
{
    const int i = m_budgets ? m_budgets->currentIndex() : -1;
    // Returns null when nothing is selected or before the combo is built.
    return i >= 0 && i < m_budgetRows.size() ? &m_budgetRows[i] : nullptr;
}

void TFormAktivasiBKU::chooseBudget(int index)
{
    m_budgets->setCurrentIndex(index); // the change runs budgetChanged(true)
}

QPushButton* TFormAktivasiBKU::monthButton(int idPeriode) const
{
    const int i = indexOf(idPeriode);
    // Returns null for ids outside the twelve months.
    return i >= 0 && i < 12 ? m_months[i] : nullptr;
}

bool TFormAktivasiBKU::hasActiveImage(int idPeriode) const
{
    const QPushButton* b = monthButton(idPeriode);
    return b && b->property(ActiveImageProperty).toBool();
}

QPushButton* TFormAktivasiBKU::command(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

QWidget* TFormAktivasiBKU::waitPanel() const
{
    return m_wait;
}

QString TFormAktivasiBKU::waitText() const
{
    return m_waitText->text();
}

QWidget* TFormAktivasiBKU::frozenPanel() const
{
    return m_frozen;
}

void TFormAktivasiBKU::closeLedgerWindows()
{
    for (const char* name : LedgerWindows)
        frame().CloseForm(QString::fromLatin1(name));
}

void TFormAktivasiBKU::setMonthImage(int idPeriode, bool active)
{
    if (QPushButton* b = monthButton(idPeriode)) {
        b->setIcon(monthIcon(active));
        b->setProperty(ActiveImageProperty, active);
    }
}

void TFormAktivasiBKU::budgetChanged(bool fromSelector)
{
    // The active-month bookkeeping is reset and the ledger windows are closed before the state is
    // re-read.
    m_activePeriode = 0;
    m_statusOpenCloseMonth = false;
    closeLedgerWindows();
    const MonthBudget* budget = selectedBudget();
    m_state = MonthWindowState{};
    // With no budget selected, the state stays default except that periods 81 to 86 are made
    // visible, all disabled and showing the inactive icon.
    if (budget)
        m_state = readMonthButtons(frame().dm().Con1, budgetYear(), budget->idAnggaran);
    else
        for (int p = 81; p <= 86; ++p)
            m_state.buttons.shown[indexOf(p)] = true;
    applyButtons();
    // The frozen panel is always hidden for a state that is not frozen. It is raised only on a
    // change from the selector; otherwise it keeps its current visibility.
    if (!m_state.frozen)
        m_frozen->hide();
    else if (fromSelector) {
        m_frozenText->setText(m_state.frozenText);
        m_frozen->setGeometry(0, 80, width(), qMax(80, height() - 110));
        m_frozen->raise();
        m_frozen->show();
    }
}

void TFormAktivasiBKU::applyButtons()
{
    const MonthButtons& b = m_state.buttons;
    // Closed months with a period at or below sentThrough read as sent. With no budget id no query
    // runs, and nothing counts as sent.
    const int sentThrough =
        m_state.idAnggaran.isEmpty() ? 0 : MonthBook::sentThrough(frame().dm().Con1, m_state.idAnggaran);
    for (int i = 0; i < 12; ++i) {
        const int period = MonthButtons::FirstPeriod + i;
        m_months[i]->setVisible(b.shown[i]);
        m_months[i]->setEnabled(false);
        setMonthImage(period, false);
        if (b.states[i] != MonthState::NotActive) {
            // The loop runs in period order, so the last activated or closed month wins. For
            // example, the states Closed, Closed, Open give the third period with
            // m_statusOpenCloseMonth true.
            m_activePeriode = period;
            m_statusOpenCloseMonth = b.states[i] == MonthState::Open;
        }
        // A closed month shows a check, so that it does not look like a month not yet activated.
        if (b.states[i] == MonthState::Closed)
            m_months[i]->setIcon(CommandIcons::commandIcon(QStringLiteral("monthClosed")));
        m_months[i]->setToolTip(monthStateText(b.states[i], period <= sentThrough));
    }
    m_transfer->setEnabled(false);
    m_sptmh->setEnabled(false);
    m_delBku->hide();
    m_reqDel->hide();
    // A frozen budget leaves every month and command disabled and both deletion commands hidden.
    if (m_state.frozen)
        return;
    if (b.enabledPeriod) {
        // This expects enabledPeriod to name one of the twelve buttons, because monthButton is not
        // null-checked here.
        monthButton(b.enabledPeriod)->setEnabled(true);
        setMonthImage(b.enabledPeriod, b.enabledActive);
    }
    // A deletion command is placed only when deletionUnder is non-zero.
    if (b.deletion != DeletionCommand::None && b.deletionUnder)
        placeDeletionCommand(b.deletionUnder);
    m_transfer->setEnabled(b.transferEnabled);
    m_sptmh->setEnabled(b.sptmhEnabled);
}

void TFormAktivasiBKU::placeDeletionCommand(int idPeriode)
{
    // The state decides which of the two commands is shown; it is placed right below the given
    // month in that month's column.
    QPushButton* shown = m_state.buttons.deletion == DeletionCommand::HapusBku ? m_delBku : m_reqDel;
    QPushButton* month = monthButton(idPeriode);
    if (!month)
        return;
    QVBoxLayout* column = m_columns[indexOf(idPeriode) / 6];
    // The button is removed first, so inserting it below the month does not leave a second entry
    // in this column.
    column->removeWidget(shown);
    column->insertWidget(column->indexOf(month) + 1, shown);
    // Only Hapus BKU takes the deletion tag; directDeletion later subtracts 100 from it to get the
    // first month to delete.
    if (shown == m_delBku)
        m_delBku->setProperty("tag", m_state.buttons.deletionTag);
    shown->show();
    updateDeletionEnabled();
}

void TFormAktivasiBKU::updateDeletionEnabled()
{
    // Both deletion commands follow the last probe result, whatever the month state is.
    m_delBku->setEnabled(m_connected);
    m_reqDel->setEnabled(m_connected);
}

void TFormAktivasiBKU::guarded(const std::function<void()>& handler)
{
    // On a RefusedError the wait panel is hidden, the refusal is shown and the month state is
    // re-read; an exception raised during that is swallowed. Every other exception goes to
    // showFailure, so nothing leaves the handler.
    try {
        handler();
    } catch (const RefusedError& e) {
        // The cash book's rule refused (the file changed under the window): its text, then the buttons again.
        try {
            hideWait();
            const Refusal& r = e.refusal();
            prompter().dialogApp(tdWarning, r.caption.isEmpty() ? windowTitle() : r.caption, r.title,
                                 QStringLiteral("OK"), QString(), 1, r.text);
            budgetChanged(false);
        } catch (...) {
        }
    } catch (const std::exception& e) {
        showFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        showFailure(QStringLiteral("kesalahan tidak dikenal"));
    }
}

void TFormAktivasiBKU::showFailure(const QString& message)
{
    try {
        hideWait();
        frame().updateStatusBar(message);
        prompter().dialogApp(tdError, QStringLiteral("Aktivasi BKU"), QStringLiteral("Proses gagal"),
                             QStringLiteral("OK"), QString(), 1, message);
    } catch (...) {
        // Nothing may leave a handler; the status bar already has the text.
    }
}

void TFormAktivasiBKU::notAvailable(const QString& caption)
{
    prompter().dialogApp(tdInfo, caption, QStringLiteral("Fitur belum tersedia"), QStringLiteral("OK"), QString(), 1,
                         QStringLiteral("Fitur \"%1\" belum tersedia pada versi aplikasi ini.").arg(caption));
}

void TFormAktivasiBKU::onReceipt()
{
    const MonthBudget* budget = selectedBudget();
    if (!budget)
        return;
    const QString id = budget->idAnggaran;
    // The tranche of fund source 1 comes from the server's transfer data, which must be current.
    if (budgetYear() >= 2023 && budget->idRefSumberDana == 1 && !fetchTransfers())
        return;
    const TLoginInfo& session = frame().loginInfo();
    // A refusal from prepare stops before any dialog. The receipt is saved only after the date
    // dialog is accepted, and the ledger windows are closed first.
    FundReceipt receipt(frame().dm().Con1, budgetYear(), session.pengguna_id, session.bentuk_pendidikan);
    const ReceiptPreparation prepared = receipt.prepare(id);
    if (prepared.refusal) {
        prompter().dialogApp(tdError, prepared.refusal->caption, prepared.refusal->title, QStringLiteral("OK"),
                             QString(), 1, prepared.refusal->text);
        return;
    }
    TFormDialogTanggal dialog(receipt, prepared.dialog, this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    closeLedgerWindows();
    // Exceptions from save reach guarded, which re-reads the state on a refusal.
    receipt.save(dialog.values(), dialog.input());
}

void TFormAktivasiBKU::onDeleteCommand()
{
    if (m_state.buttons.deletion == DeletionCommand::HapusBku)
        directDeletion();
    else
        deletionRequest();
}

QString TFormAktivasiBKU::runServer(const std::function<void(MonthSync&)>& call)
{
    // The cancel flag is cleared for the new call, and m_sending stays true while it runs, so
    // showEvent and the probe's automatic check stay idle. A caught exception becomes the returned
    // text, and an empty what() becomes "kesalahan tidak dikenal". An empty return only means the
    // call returned; its own result may still be a failure.
    m_cancel = false;
    m_sending = true;
    FrameProgress relay(this, frame(), [this](const QString& text) { setWaitText(text); });
    const MonthServerContext context = serverContext();
    Database& db = frame().dm().Con1;
    QString failure;
    try {
        frame().busy().run([&] {
            MonthSync sync(db, context, relay);
            call(sync);
        });
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("kesalahan tidak dikenal");
    }
    // The steps the worker queued arrive before the outcome is shown.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sending = false;
    return failure;
}

void TFormAktivasiBKU::finishSynced()
{
    // Two pauses frame the finish text. budgetChanged(true) may raise the frozen panel again.
    pause();
    setWaitText(QStringLiteral("Sync Data Finish ...."));
    pause();
    hideWait();
    prompter().alertMessage(QStringLiteral("<b>Sync Data Berhasil</b>"));
    budgetChanged(true);
}

void TFormAktivasiBKU::finishFailed()
{
    // This is the same sequence as finishSynced, with the error texts.
    pause();
    setWaitText(QStringLiteral("Sync Error ...."));
    pause();
    hideWait();
    prompter().alertMessage(QStringLiteral("<b>Gagal Sync</b>"));
    budgetChanged(true);
}

void TFormAktivasiBKU::directDeletion()
{
    const MonthBudget* budget = selectedBudget();
    // The first month to delete is the command's tag minus 100. An unset tag reads as 0 and gives
    // -100, and any value below FirstPeriod stops here.
    const int month = m_delBku->property("tag").toInt() - 100;
    if (!budget || month < MonthButtons::FirstPeriod)
        return;
    const QString caption = QStringLiteral("Hapus BKU");
    // There are two separate confirmations; declining either one cancels with nothing changed.
    if (!prompter().question(caption, QStringLiteral("Hati hati dalam hapus BKU, yakin dihapus ?")) ||
        !prompter().question(caption, QStringLiteral("Komfirmasi ke 2 : Hati hati dalam hapus BKU, yakin dihapus ?")))
        return;
    const QString id = budget->idAnggaran;
    const int source = budget->idRefSumberDana;
    showWait(QStringLiteral("Init Token ....."));
    MonthServerResult result;
    const QString failure = runServer([&](MonthSync& sync) { result = sync.deleteMonthsFrom(id, source, month); });
    // A thrown failure replaces the result with an empty one that carries only the error texts.
    if (!failure.isEmpty()) {
        result = MonthServerResult{};
        result.status = QStringLiteral("Error Sync : ") + failure;
        result.panel = QStringLiteral("Gagal Kirim.....");
        frame().updateStatusBar(result.status);
        setWaitText(result.panel);
    }
    if (result.ok()) {
        pause();
        hideWait();
        budgetChanged(false);
        return;
    }
    if (result.undone) {
        // The server refused: the month is open again, as after a failed send.
        finishFailed();
        return;
    }
    // m_nextTag is set so that choosing to undo in continuation reopens this month.
    if (result.tokenFailed) {
        // Nothing reached the server: keep the month closed or open it again, as after a failed send.
        m_nextTag = month;
        continuation(result.status, result.panel);
        return;
    }
    // Any other failure leaves its panel text up for one pause before the state is re-read.
    pause();
    hideWait();
    budgetChanged(false);
}

void TFormAktivasiBKU::deletionRequest()
{
    const MonthBudget* budget = selectedBudget();
    if (!budget)
        return;
    const QString id = budget->idAnggaran;
    const int source = budget->idRefSumberDana;
    MonthDeletion deletion(frame().dm().Con1, budgetYear(), frame().loginInfo().pengguna_id);
    // When januaryActivated is false, the warning reports no active month and nothing is sent.
    if (!deletion.januaryActivated(id)) {
        prompter().dialogApp(tdWarning, QStringLiteral("Info Hapus BKU"), QStringLiteral("Belum ada bulan aktif"),
                             QStringLiteral("OK"), QStringLiteral("Cancel"));
        return;
    }
    // The dialog is seeded with the last activated month and returns the chosen months and the
    // reason.
    TFormDialogHapusBKU dialog(deletion.lastActivatedMonth(id), this);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QList<int> months = dialog.months();
    const QString reason = dialog.reason();
    showWait(QStringLiteral("Init Token ....."));
    MonthServerResult result;
    const QString failure =
        runServer([&](MonthSync& sync) { result = sync.fileDeletionRequest(id, source, months, reason); });
    if (!failure.isEmpty()) {
        frame().updateStatusBar(QStringLiteral("Error Sync : ") + failure);
        setWaitText(QStringLiteral("Gagal Kirim....."));
    }
    // Only a call that returned with an ok result ends in finishSynced; a thrown failure keeps its
    // error text up for one pause.
    if (!failure.isEmpty() || !result.ok()) {
        // Nothing changed here; the panel says what failed.
        pause();
        hideWait();
        return;
    }
    finishSynced();
}

void TFormAktivasiBKU::onCheckStatus()
{
    // m_checking stops re-entry, for example the probe's automatic check arriving during a manual
    // one. The scope guard clears it on every exit, including exceptions.
    if (m_checking)
        return;
    m_checking = true;
    const auto done = qScopeGuard([this] { m_checking = false; });
    showWait(QStringLiteral("Init Token ....."));
    DeletionStatusResult result;
    const QString failure = runServer([&](MonthSync& sync) { result = sync.checkDeletionRequests(); });
    if (!failure.isEmpty()) {
        // Only the base part of the result is reset, which clears tokenFailed, so a thrown failure
        // skips the early return and ends in finishFailed. requests stays empty because the
        // assignment never happened.
        static_cast<MonthServerResult&>(result) = MonthServerResult{};
        result.status = QStringLiteral("Error Sync : ") + failure;
        result.panel = QStringLiteral("Gagal Check Status.....");
        frame().updateStatusBar(result.status);
        setWaitText(result.panel);
    }
    if (!result.ok() && result.tokenFailed) {
        // Nothing was asked: the requests wait as they were.
        pause();
        hideWait();
        return;
    }
    // The decisions that came before a failure are applied already; each is shown.
    for (const DeletionStatus& status : result.requests) {
        switch (status.decision) {
        case DeletionStatus::Decision::Approved:
        case DeletionStatus::Decision::Pending:
            break; // the panel said it
        case DeletionStatus::Decision::NoDeletion:
            prompter().dialogApp(tdInfo, QStringLiteral("Hasil Informasi dari Server"), status.message,
                                 QStringLiteral("OK"), QStringLiteral("Cancel"));
            break;
        case DeletionStatus::Decision::Rejected:
            showRejection(status.message);
            break;
        }
    }
    if (result.ok())
        finishSynced();
    else
        finishFailed();
}

void TFormAktivasiBKU::showRejection(const QString& reason)
{
    // The main application's detail window, captioned for this use and closed with OK alone.
    TFormDetailError detail(reason, this);
    detail.setWindowTitle(QStringLiteral("Alasan Ditolak"));
    detail.koreksi()->setText(QStringLiteral("OK"));
    detail.koreksi()->setToolTip(QString());
    for (QPushButton* b : detail.findChildren<QPushButton*>())
        if (b != detail.koreksi())
            b->hide();
    runDialog(detail);
    // The request is gone from this file: the reason is kept in a file however the window was closed.
    QString path =
        m_chooseSave(QStringLiteral("Simpan File Alasan ditolak hapus BKU"), QStringLiteral("RTF file (*.rtf)"));
    // With no path chosen, the file goes to the install folder with today's date as dd-MM-yyyy in
    // its name. A chosen name without ".rtf", in any case, has it appended.
    if (path.isEmpty())
        path = QDir(AppPaths::installFolder())
                   .filePath(QStringLiteral("Alasan ditolak hapus BKU ") +
                             Clock::today().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".rtf"));
    else if (!path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtf");
    const QByteArray rtf = SpendingPlan::correctionRtf(reason);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves any existing file as it was and shows the path with the error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit()) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Alasan Ditolak"),
                              QStringLiteral("File alasan tidak dapat disimpan di %1: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    frame().updateStatusBar(QStringLiteral("Alasan penolakan disimpan di %1").arg(QDir::toNativeSeparators(path)));
}

void TFormAktivasiBKU::showWait(const QString& text, bool cancellable)
{
    // cancellable controls both the bar and Batal; the bar restarts at 0 on every call.
    m_waitText->setText(text);
    m_waitProgress->setValue(0);
    m_waitProgress->setVisible(cancellable);
    m_waitCancel->setVisible(cancellable);
    m_waitCancel->setEnabled(true);
    m_wait->setGeometry(rect());
    m_wait->raise();
    m_wait->show();
    // This paints the panel before the caller starts blocking work, without passing user input
    // through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormAktivasiBKU::setWaitText(const QString& text)
{
    m_waitText->setText(text);
}

void TFormAktivasiBKU::hideWait()
{
    m_wait->hide();
}

void TFormAktivasiBKU::pause()
{
    // With m_pauseMs at zero or below, pending events are only flushed. Otherwise a local loop
    // waits that many milliseconds while ignoring user input.
    if (m_pauseMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(m_pauseMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TFormAktivasiBKU::cancelClick()
{
    // The button is disabled after the first click. The work stops only where the sync reads the
    // flag, through cancelRequested or the context's cancel pointer.
    m_cancel = true;
    m_waitCancel->setEnabled(false);
    setWaitText(QStringLiteral("Membatalkan ....."));
}

void TFormAktivasiBKU::monthClick(int idPeriode)
{
    guarded([this, idPeriode] {
        // A month that shows the active icon is closed; any other month is activated.
        if (hasActiveImage(idPeriode))
            closeMonth(idPeriode);
        else
            activateMonth(idPeriode);
    });
}

void TFormAktivasiBKU::printSptmh()
{
    const MonthBudget* budget = selectedBudget();
    if (!budget)
        return;
    ReportRequest request;
    request.baseName = QStringLiteral("sptmh");
    request.title = QStringLiteral("Surat Pernytataan Telah Menerima Hibah (SPTMH)");
    request.year = budgetYear();
    // Every query of the report gets the budget id as :id_anggaran and is set to skip missing
    // data.
    for (ReportQuery& q : request.queries) {
        q.params.push_back(ReportParam::named(QStringLiteral(":id_anggaran"), budget->idAnggaran));
        q.skipMissing = true;
    }
    showReportRequest(frame(), this, request);
}

MonthServerContext TFormAktivasiBKU::serverContext()
{
    const TLoginInfo& session = frame().loginInfo();
    MonthServerContext c;
    c.server = frame().server();
    c.account = frame().schoolAccount();
    c.userName = session.Username;
    c.penggunaId = session.pengguna_id;
    c.sekolahId = session.sekolah_id;
    c.budgetYear = budgetYear();
    c.pauseMs = m_pauseMs;
    // The sync receives a pointer to the member m_cancel. Every caller reads its result right
    // after busy().run returns, so the flag outlives each MonthSync.
    c.cancel = &m_cancel;
    return c;
}

bool TFormAktivasiBKU::fetchTransfers()
{
    // Unlike runServer, this does not catch exceptions. A throw leaves the wait panel up until
    // guarded's handler hides it.
    const MonthBudget* budget = selectedBudget();
    if (!budget)
        return false;
    showWait(QStringLiteral("Init Sync ....."));
    m_cancel = false;
    FrameProgress relay(this, frame(), [this](const QString& text) { setWaitText(text); });
    MonthServerResult result;
    const MonthServerContext context = serverContext();
    Database& db = frame().dm().Con1;
    const QString id = budget->idAnggaran;
    frame().busy().run([&] {
        MonthSync sync(db, context, relay);
        result = sync.fetchTransfers(id);
    });
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // On failure, the status and panel texts stay for one pause. The panel is hidden on both
    // outcomes, and only ok() is returned.
    if (!result.ok()) {
        if (!result.status.isEmpty())
            frame().updateStatusBar(result.status);
        if (!result.panel.isEmpty())
            setWaitText(result.panel);
        pause();
    }
    hideWait();
    return result.ok();
}

void TFormAktivasiBKU::activateMonth(int idPeriode)
{
    const MonthBudget* budget = selectedBudget();
    if (!budget)
        return;
    const QString id = budget->idAnggaran;
    MonthBook book(frame().dm().Con1, budgetYear(), frame().loginInfo().pengguna_id);
    // The plan decides whether a server fetch, the opening dialog and the final question are
    // needed. A failed fetch stops before anything is changed.
    const ActivationPlan plan = book.planActivation(id, idPeriode);
    OpeningAmounts amounts = plan.amounts;
    if (plan.needsServerData && !fetchTransfers())
        return;
    // After a fetch, the dialog total is silpaTransferTotal; otherwise it is plan.dialogTotal. The
    // accepted bank and cash values replace the plan's amounts.
    if (plan.needsDialog) {
        TFormDialogAktivasiAwal dialog(this);
        dialog.setTotal(plan.needsServerData ? book.silpaTransferTotal() : plan.dialogTotal);
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        amounts = MonthBook::dialogAmounts(dialog.bank(), dialog.tunai());
    }
    if (!prompter().dialogApp(tdQuest, QStringLiteral("Pertanyaan Aplikasi"), plan.title, QStringLiteral("Ya"),
                              QStringLiteral("Tidak"), 2, plan.question))
        return;
    closeLedgerWindows();
    book.activate(id, idPeriode, amounts);
    m_state = readMonthButtons(frame().dm().Con1, budgetYear(), id);
    applyButtons();
    // m_activePeriode is set after the re-read, so the month just activated becomes the active one
    // whatever applyButtons chose.
    m_activePeriode = idPeriode;
    m_statusOpenCloseMonth = true;
}

void TFormAktivasiBKU::closeMonth(int idPeriode)
{
    const MonthBudget* budget = selectedBudget();
    if (!budget)
        return;
    const QString id = budget->idAnggaran;
    // The button exists, because the click came from it.
    const QString caption = monthButton(idPeriode)->text();
    if (!prompter().question(QString(),
                             QStringLiteral("Apakah anda akan menutup BKU bulan ") + caption + QStringLiteral(" ?")))
        return;
    MonthBook book(frame().dm().Con1, budgetYear(), frame().loginInfo().pengguna_id);
    const MonthMessage note = book.silpa2022Note(idPeriode);
    if (!note.isEmpty())
        prompter().messageBox(MessageKind::Information, note.caption, note.text);
    // The ledger windows close before the limits dialog; cancelling the dialog leaves the month
    // unchanged.
    closeLedgerWindows();
    TFormDialogTutupBKU dialog(this);
    dialog.setLimits(book.closingLimits(id, idPeriode));
    if (runDialog(dialog) != QDialog::Accepted)
        return;

    showWait(QStringLiteral("Tutup BKU ....."));
    // The closing is booked locally before anything is sent. m_nextTag keeps the month for
    // sentOrKept or continuation, and probing pauses until one of them restarts it.
    const ClosedMonth closed = book.close(id, idPeriode, dialog.interest(), dialog.tax());
    m_nextTag = idPeriode;
    m_tglStart = closed.start;
    m_tglEnd = closed.end;
    stopProbeTimer();
    m_nextProcAfterCheckCon = QStringLiteral("PostBKU");
    m_activePeriode = idPeriode;
    m_statusOpenCloseMonth = false;
    postMonth(idPeriode);
}

void TFormAktivasiBKU::postMonth(int idPeriode)
{
    // This expects a selected budget, which closeMonth has already checked.
    const MonthBudget* budget = selectedBudget();
    const QString id = budget->idAnggaran;
    const int source = budget->idRefSumberDana;
    m_cancel = false;
    m_sending = true;
    showWait(QStringLiteral("Sync Config ....."), true);
    frame().updateStatusBar(QStringLiteral("Init API"));
    WaitProgress relay(
        this, frame(), [this](const QString& text) { setWaitText(text); }, m_waitProgress, m_cancel);
    MonthSendResult result;
    QString failure;
    std::optional<Refusal> refused;
    const MonthServerContext context = serverContext();
    Database& db = frame().dm().Con1;
    try {
        frame().busy().run(
            [&] {
                MonthSync sync(db, context, relay);
                result = sync.sendMonth(id, source, idPeriode);
            },
            m_wait);
    } catch (const RefusedError& e) {
        refused = e.refusal();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The steps the worker queued arrive before the outcome is shown.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sending = false;
    // Batal is hidden once the worker returns, so it cannot be clicked while the outcome is
    // handled.
    m_waitCancel->hide();
    if (refused) {
        // Nothing was sent: the month is no longer the closed month this command closed (another program
        // changed it). The window shows the file as it is.
        hideWait();
        m_nextTag = 0;
        m_nextProcAfterCheckCon.clear();
        prompter().dialogApp(tdWarning, refused->caption, refused->title, QStringLiteral("OK"), QString(), 1,
                             refused->text);
        budgetChanged(false);
        startProbeTimer();
        return;
    }
    if (!failure.isEmpty()) {
        continuation(QStringLiteral("Error Sync : ") + failure, QStringLiteral("Gagal Kirim....."));
        return;
    }
    if (result.ok()) {
        sentOrKept(true);
        return;
    }
    // A cancel without panel text gets a default text; then, like any failure, it goes to
    // continuation.
    if (result.outcome == MonthServerResult::Outcome::Cancelled && result.panel.isEmpty())
        result.panel = QStringLiteral("Kirim BKU dibatalkan.....");
    continuation(result.status, result.panel);
}

void TFormAktivasiBKU::sentOrKept(bool sent)
{
    hideWait();
    // The closed month is disabled and the next one enabled. For example, m_nextTag = FirstPeriod
    // + 2 turns button 2 off and button 3 on; after the last month the next button is null.
    if (QPushButton* b = monthButton(m_nextTag)) {
        b->setEnabled(false);
        setMonthImage(m_nextTag, false);
    }
    if (QPushButton* next = monthButton(m_nextTag + 1))
        next->setEnabled(true);
    // The send showed "Sync Data Finish ...." and paused itself.
    if (sent)
        prompter().alertMessage(QStringLiteral("<b>Sync Data Berhasil</b>"));
    m_nextTag = 0;
    m_nextProcAfterCheckCon.clear();
    budgetChanged(false);
    startProbeTimer();
}

void TFormAktivasiBKU::continuation(const QString& status, const QString& panel)
{
    // Empty texts leave the current status bar and panel text as they are.
    if (!status.isEmpty())
        frame().updateStatusBar(status);
    if (!panel.isEmpty())
        setWaitText(panel);
    // Keeping the closing skips the success alert; declining undoes the closing of m_nextTag.
    const bool keep = prompter().question(ContinuationCaption, ContinuationQuestion);
    if (keep) {
        sentOrKept(false);
        return;
    }
    const MonthBudget* budget = selectedBudget();
    QStringList failures;
    if (budget) {
        MonthBook book(frame().dm().Con1, budgetYear(), frame().loginInfo().pengguna_id);
        // With no budget selected, nothing is undone and failures stays empty. Undo errors are
        // joined with "; " into the status bar.
        failures = book.undoClosing(budget->idAnggaran, m_nextTag);
    }
    if (!failures.isEmpty())
        frame().updateStatusBar(failures.join(QStringLiteral("; ")));
    m_nextTag = 0;
    m_nextProcAfterCheckCon.clear();
    setWaitText(QStringLiteral("Sync Error ...."));
    pause();
    hideWait();
    prompter().alertMessage(QStringLiteral("<b>Gagal Sync</b>"));
    budgetChanged(false);
    startProbeTimer();
}
