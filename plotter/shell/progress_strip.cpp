// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/progress_strip.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace plotter {

// Fills a grey track along the bottom of the area, then covers its left part with blue in
// proportion to the fraction.
void PaintProgressStrip(QPainter& painter, const QRect& area, double fraction) {
  const int height = std::min(kProgressStripHeight, area.height());
  if (height <= 0 || area.width() <= 0) return;
  const QRect strip(area.left(), area.bottom() - height + 1, area.width(), height);
  // std::clamp would let NaN through, and converting NaN to int is undefined, so a fraction that
  // is not finite counts as 0.
  const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  // clamped * width lies within [0, width]: safe to convert.
  const int filled = static_cast<int>(clamped * strip.width());
  painter.fillRect(strip, QColor(0xd8, 0xd8, 0xd8));
  painter.fillRect(QRect(strip.left(), strip.top(), filled, height), QColor(0x26, 0x6e, 0xc8));
}

}  // namespace plotter
