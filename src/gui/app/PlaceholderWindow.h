#pragma once

#include "gui/FeatureWindow.h"

// Stands in for a feature window that this version does not have yet, so that its command, tab and
// closing behave as they will.
class PlaceholderWindow : public FeatureWindow
{
public:
    PlaceholderWindow(FrameServices& frame, const QString& componentName, const QString& caption,
                     QWidget* parent = nullptr);
};
