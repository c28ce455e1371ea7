#pragma once

#include <QString>

class FeatureRegistry;

// Puts every feature window of the program into the registry, by component name. A new window adds its
// line here and nowhere else.
void registerFeatureWindows(FeatureRegistry& registry);

// The component name that a command's window has for a budget year: years up to 2020 have the earlier
// dashboard and work paper.
QString featureWindowForYear(const QString& componentName, int budgetYear);
