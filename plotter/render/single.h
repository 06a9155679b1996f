// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

namespace plotter::detail {

// Stores an extended-precision result as a 32-bit float. Beyond the float
// range the result is an infinity of the same sign instead of a conversion
// out of range.
inline float Single(long double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// A pixel position: truncated towards zero, kept as a double (it may lie far
// outside the canvas or beyond the int range; the canvas clips it).
inline double Trunc(long double v) { return static_cast<double>(std::trunc(v)); }

}  // namespace plotter::detail
