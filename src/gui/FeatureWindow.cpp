/*
 * Keeps the component name as the object name; closing the window deletes it.
 */
#include "gui/FeatureWindow.h"

FeatureWindow::FeatureWindow(FrameServices& frame, const QString& componentName, QWidget* parent)
    : QWidget(parent), m_frame(frame)
{
    setObjectName(componentName);
    setAttribute(Qt::WA_DeleteOnClose);
}
