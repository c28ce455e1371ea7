#include "gui/app/PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(FrameServices& frame, const QString& componentName, const QString& caption,
                                   QWidget* parent)
    : FeatureWindow(frame, componentName, parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<h2>%1</h2>").arg(caption.toHtmlEscaped()), this);
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(QStringLiteral("Jendela ini belum tersedia pada versi aplikasi ini."), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(1);
}
