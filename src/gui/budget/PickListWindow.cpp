/*
 * Builds a frameless pick dialog from a column list: a filter line above a table that shows a
 * standard item model through a case-insensitive proxy matching any column. Rows are added one
 * list of texts at a time. chosenRow and selectSourceRow translate between proxy and source rows,
 * so callers work with the order in which the rows were added. Keys in the filter and the table
 * are intercepted so Enter accepts and Up/Down move the current row, and accept closes only when a
 * row is current. Four subclasses fill the dialog with activities, accounts, goods and staff,
 * choosing headings by budget year where the year matters.
 */
#include "gui/budget/PickListWindow.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

PickListWindow::PickListWindow(const QString& objectName, const QList<Column>& columns, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_model(new QStandardItemModel(0, int(columns.size()), this)), m_proxy(new QSortFilterProxyModel(this)),
      m_filter(new QLineEdit(this)), m_table(new QTableView(this)), m_columns(columns)
{
    setObjectName(objectName);
    // without a frame of the window system the list draws its own border
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setObjectName(QStringLiteral("frame"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    for (int c = 0; c < columns.size(); ++c) {
        // The title is copied because QString::replace changes the string in place; "Masa
        // Kerja|Tahun" becomes a two-line header.
        QString title = columns[c].title;
        m_model->setHeaderData(c, Qt::Horizontal, title.replace(QLatin1Char('|'), QLatin1Char('\n')));
    }
    m_proxy->setSourceModel(m_model);
    // A key column of -1 makes the proxy match the filter text against every column.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_filter->setObjectName(QStringLiteral("edFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Cari ..."));
    m_filter->setClearButtonEnabled(true);
    // The dialog watches the keys of both the filter line and the grid; see eventFilter.
    m_filter->installEventFilter(this);
    connect(m_filter, &QLineEdit::textChanged, this, &PickListWindow::filterChanged);

    m_table->setObjectName(QStringLiteral("grid"));
    m_table->setModel(m_proxy);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is read-only: double click and Enter choose a row rather than edit it.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->installEventFilter(this);
    // width collects every column's width for the initial window size, including a column hidden
    // later through setColumnHidden.
    int width = 0;
    for (int c = 0; c < columns.size(); ++c) {
        m_table->setColumnWidth(c, columns[c].width);
        width += columns[c].width;
    }
    // A double click goes through accept, so it closes the dialog only when a row is current.
    connect(m_table, &QTableView::doubleClicked, this, &PickListWindow::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    // Enter is handled by the filter and the grid: it chooses the current row
    for (QAbstractButton* b : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(b))
            push->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &PickListWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PickListWindow::reject);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_filter);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    // Example: the goods list has widths 190+300+80+100+100 = 770, so the window starts 810 pixels
    // wide and 360 high.
    resize(width + 40, 360);
    m_filter->setFocus();
}

void PickListWindow::addRow(const QStringList& texts)
{
    QList<QStandardItem*> items;
    for (int c = 0; c < m_columns.size(); ++c) {
        // texts.value(c) gives an empty string when fewer texts than columns are passed; any
        // surplus texts are ignored.
        auto* item = new QStandardItem(texts.value(c));
        if (m_columns[c].amount)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    m_model->appendRow(items);
    // The first row added becomes current, so Enter works at once without touching the list.
    if (!m_table->currentIndex().isValid())
        m_table->setCurrentIndex(m_proxy->index(0, 0));
}

void PickListWindow::setColumnHidden(int column, bool hidden)
{
    m_table->setColumnHidden(column, hidden);
}

void PickListWindow::placeUnder(const QWidget* edit)
{
    // The 5-pixel shift to the left is applied before the position is clamped.
    QPoint pos = edit->mapToGlobal(QPoint(0, edit->height())) - QPoint(5, 0);
    if (const QScreen* screen = edit->screen()) {
        const QRect area = screen->availableGeometry();
        // Each coordinate is clamped to the screen's available area, and qMax is applied last, so
        // a window larger than the area keeps its left or top edge on screen. Example: with an
        // area 1920 wide starting at 0 and a window 810 wide, x = 1500 becomes min(1500, 1919 -
        // 810) = 1109.
        pos.setX(qMax(area.left(), qMin(pos.x(), area.right() - width())));
        pos.setY(qMax(area.top(), qMin(pos.y(), area.bottom() - height())));
    }
    move(pos);
}

int PickListWindow::chosenRow() const
{
    const QModelIndex current = m_table->currentIndex();
    // The proxy row is mapped back, so the result indexes the rows in the order addRow received
    // them, whatever the filter shows.
    return current.isValid() ? m_proxy->mapToSource(current).row() : -1;
}

bool PickListWindow::selectSourceRow(int row)
{
    // A row out of range gives an invalid source index, and a filtered-out row maps to an invalid
    // proxy index. Both return false and leave the current row unchanged.
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, 0));
    if (!index.isValid())
        return false;
    m_table->setCurrentIndex(index);
    return true;
}

int PickListWindow::visibleRowCount() const
{
    return m_proxy->rowCount();
}

void PickListWindow::accept()
{
    // The OK button, a double click and Enter all end here, so the dialog stays open while no row
    // is current.
    if (chosenRow() >= 0)
        QDialog::accept();
}

bool PickListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in either the filter or the grid is consumed here and does not reach the dialog's
        // own handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
        // the arrows in the filter line walk the rows, so that typing and choosing need no mouse
        if (watched == m_filter && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            // With no current row the row is -1, so Down selects the first row. Up on the first
            // row gives -1 and is ignored, yet the key is still consumed, so the cursor in the
            // filter line does not move.
            const int row = m_table->currentIndex().row() + (key == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < m_proxy->rowCount())
                m_table->setCurrentIndex(m_proxy->index(row, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PickListWindow::filterChanged(const QString& text)
{
    m_proxy->setFilterFixedString(text);
    // When filtering removes the current row, the first visible row takes its place; a current row
    // that still passes the filter stays current.
    if (!m_table->currentIndex().isValid() && m_proxy->rowCount() > 0)
        m_table->setCurrentIndex(m_proxy->index(0, 0));
}

// A year before 2020 uses the standard and BOS component headings, 2020 and later the program
// headings; the same four fields fill either set.
TFormInputBelanjaPopup1::TFormInputBelanjaPopup1(const QList<ActivityChoice>& rows, int budgetYear, QWidget* parent)
    : PickListWindow(QStringLiteral("FormInputBelanjaPopup1"),
                     budgetYear < 2020 ? QList<Column>{{QStringLiteral("Kode"), 80},
                                                       {QStringLiteral("Standar"), 200},
                                                       {QStringLiteral("Komponen BOS"), 220},
                                                       {QStringLiteral("Sub Komponen"), 260}}
                                       : QList<Column>{{QStringLiteral("Kode"), 80},
                                                       {QStringLiteral("Program"), 200},
                                                       {QStringLiteral("Sub Program"), 220},
                                                       {QStringLiteral("Kegiatan"), 260}},
                     parent)
{
    for (const ActivityChoice& r : rows)
        addRow({r.kode, r.program, r.subProgram, r.kegiatan});
}

// Only years after 2020 drop the balance-sheet column; Uraian then takes its 90 pixels less 10,
// giving 480.
TFormInputBelanjaPopup2::TFormInputBelanjaPopup2(const QList<AccountChoice>& rows, int budgetYear, QWidget* parent)
    : PickListWindow(QStringLiteral("FormInputBelanjaPopup2"),
                     budgetYear > 2020 ? QList<Column>{{QStringLiteral("Kode Rekening"), 130},
                                                       {QStringLiteral("Uraian"), 400 + 90 - 10},
                                                       {QStringLiteral("Neraca"), 90}}
                                       : QList<Column>{{QStringLiteral("Kode Rekening"), 130},
                                                       {QStringLiteral("Uraian"), 400},
                                                       {QStringLiteral("Neraca"), 90}},
                     parent)
{
    // The column is hidden, not removed, so every row still carries its neraca text in column 2.
    setColumnHidden(2, budgetYear > 2020);
    for (const AccountChoice& r : rows)
        addRow({r.kodeRekening, r.uraian, r.neraca});
}

TFormInputBelanjaPopup3::TFormInputBelanjaPopup3(const QList<GoodsChoice>& rows, QWidget* parent)
    : PickListWindow(QStringLiteral("FormInputBelanjaPopup3"),
                     {{QStringLiteral("Kode Barang"), 190},
                      {QStringLiteral("Nama Barang"), 300},
                      {QStringLiteral("Satuan"), 80},
                      {QStringLiteral("Batas Bawah"), 100, true},
                      {QStringLiteral("Batas Atas"), 100, true}},
                     parent)
{
    // Both price limits are amount columns and are therefore right-aligned; their text is whatever
    // Money::toDisplay gives.
    for (const GoodsChoice& r : rows)
        addRow({r.idBarang, r.namaBarang, r.satuan, r.batasBawah.toDisplay(), r.batasAtas.toDisplay()});
}

TFormInputBelanjaPopup4::TFormInputBelanjaPopup4(const QList<TeacherChoice>& rows, QWidget* parent)
    : PickListWindow(QStringLiteral("FormInputBelanjaPopup4"),
                     {{QStringLiteral("NUPTK"), 130},
                      {QStringLiteral("Nama"), 250},
                      {QStringLiteral("Jenis|Kelamin"), 90},
                      {QStringLiteral("Masa Kerja|Tahun"), 80, true},
                      {QStringLiteral("Masa Kerja|Bulan"), 80, true}},
                     parent)
{
    // Years and months of service are turned into text; the titles containing "|" show as two-line
    // headers.
    for (const TeacherChoice& r : rows)
        addRow({r.nuptk, r.nama, r.jenisKelamin, QString::number(r.masaKerjaTahun), QString::number(r.masaKerjaBulan)});
}
