/*
 * Keeps factories in a hash keyed by component name; create looks one up and names the window it
 * makes.
 */
#include "gui/FeatureRegistry.h"

#include "gui/FeatureWindow.h"

#include <algorithm>

void FeatureRegistry::add(const QString& componentName, Factory factory)
{
    m_factories.insert(componentName, std::move(factory));
}

FeatureWindow* FeatureRegistry::create(const QString& componentName, FrameServices& frame) const
{
    const auto it = m_factories.constFind(componentName);
    if (it == m_factories.constEnd())
        return nullptr;
    FeatureWindow* window = (*it)(frame);
    // Overrides any object name the factory set, so componentName() matches the registry key.
    if (window)
        window->setObjectName(componentName);
    return window;
}

QStringList FeatureRegistry::names() const
{
    QStringList list = m_factories.keys();
    std::sort(list.begin(), list.end());
    return list;
}
