/*
 * Draws a one-line bar of bold texts beneath a tree view, each text right-aligned inside the span
 * of the column with the same logical index. It follows the view's header: resizing, moving or
 * relaying out sections, and horizontal scrolling, all trigger a repaint. paintEvent reads the
 * section positions afresh each time, so nothing about the layout is cached.
 */
#include "gui/budget/PlanFooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

PlanFooter::PlanFooter(QTreeView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("gridFooter"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QHeaderView* header = view->header();
    const auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void PlanFooter::setTexts(const QStringList& texts)
{
    m_texts = texts;
    update();
}

QSize PlanFooter::sizeHint() const
{
    return {100, fontMetrics().height() + 10};
}

void PlanFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::AlternateBase));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::Text));
    const QHeaderView* header = m_view->header();
    // the view's viewport starts after its frame
    const int offset = m_view->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    for (int column = 0; column < m_texts.size(); ++column) {
        // Texts beyond the view's columns are not guarded against here. Empty texts and hidden
        // sections draw nothing.
        if (m_texts.at(column).isEmpty() || header->isSectionHidden(column))
            continue;
        // sectionViewportPosition already accounts for horizontal scrolling and moved sections, so
        // only the viewport's offset from the footer is added.
        const int x = offset + header->sectionViewportPosition(column);
        // 3 pixels of padding on each side of the column.
        const QRect cell(x + 3, 0, header->sectionSize(column) - 6, height());
        // Eliding on the left keeps the end of a long amount visible.
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter,
                   fontMetrics().elidedText(m_texts.at(column), Qt::ElideLeft, cell.width()));
    }
}
