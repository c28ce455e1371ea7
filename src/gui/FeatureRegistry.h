#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class FeatureWindow;
class FrameServices;

// Component name -> how to make the window. The main window opens every feature window through it.
class FeatureRegistry
{
public:
    using Factory = std::function<FeatureWindow*(FrameServices&)>;

    // A later registration of the same name replaces the earlier one (tests put their own windows in).
    void add(const QString& componentName, Factory factory);
    bool contains(const QString& componentName) const { return m_factories.contains(componentName); }
    // A new window, or nullptr for a name nobody registered.
    FeatureWindow* create(const QString& componentName, FrameServices& frame) const;
    QStringList names() const;

private:
    QHash<QString, Factory> m_factories;
};
