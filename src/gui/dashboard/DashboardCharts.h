#pragma once

#include <QAbstractAxis>
#include <QChart>

// Empties a chart before it is drawn again: its series and its axes.
inline void clearChart(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
}
