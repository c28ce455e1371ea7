#pragma once

#include <QWidget>

class FrameServices;

// Base of every window that a ribbon command opens as a tab of the main window. One instance per
// component name exists at a time; the window frees itself when closed.
class FeatureWindow : public QWidget
{
    Q_OBJECT

public:
    FeatureWindow(FrameServices& frame, const QString& componentName, QWidget* parent = nullptr);

    QString componentName() const { return objectName(); }
    // False while the window holds work that closing would lose; the tab's close button then does nothing.
    virtual bool canClose() const { return true; }
    // Reads its data again (after another window changed it).
    virtual void refresh() {}

protected:
    FrameServices& frame() const { return m_frame; }

private:
    FrameServices& m_frame;
};
