// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QPainter;

namespace plotter {

// Height in pixels of the bar along the bottom edge of the graph.
inline constexpr int kProgressStripHeight = 4;

// Paints the progress of a background drawing as a thin bar along the bottom
// edge of `area`, over the picture; `fraction` runs from 0 to 1.
void PaintProgressStrip(QPainter& painter, const QRect& area, double fraction);

}  // namespace plotter
