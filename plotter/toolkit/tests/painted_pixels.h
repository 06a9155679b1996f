// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "plotter/toolkit/raster_canvas.h"

namespace plotter::testing {

inline constexpr Color kRed{255, 0, 0};

// Canvas pixels as (column, row); 64 bits, so that walks far off the canvas compare too.
using Pixels = std::set<std::pair<std::int64_t, std::int64_t>>;

// The red pixels of the canvas.
inline Pixels Painted(const RasterCanvas& canvas) {
  Pixels out;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y) == kRed) out.insert({x, y});
  return out;
}

// What one red segment paints on a fresh w x h canvas.
inline Pixels Draw(int w, int h, double x0, double y0, double x1, double y1, PenStyle style) {
  RasterCanvas canvas(w, h);
  canvas.SetPenColor(kRed);
  canvas.SetPenStyle(style);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  return Painted(canvas);
}

}  // namespace plotter::testing
