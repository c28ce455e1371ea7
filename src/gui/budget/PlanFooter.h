#pragma once

#include <QStringList>
#include <QWidget>

class QTreeView;

// The sums under a tree view's columns, kept aligned with the view's header while columns are resized,
// hidden or scrolled. Texts are set by column; empty columns stay blank.
class PlanFooter : public QWidget
{
    Q_OBJECT

public:
    explicit PlanFooter(QTreeView* view, QWidget* parent = nullptr);

    void setTexts(const QStringList& texts);
    const QStringList& texts() const { return m_texts; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTreeView* m_view;
    QStringList m_texts;
};
