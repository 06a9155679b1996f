// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plotter/render/single.h"

namespace plotter::detail {

// Single(p + o) for doubles p and o (a float, or a product of two floats, which
// a double holds exactly), in double instead of long double and with the same
// bits. With s = p + o exact, d = p + o in double and L = the long double sum:
// if d is not halfway between two floats, then neither is L (a float midpoint
// M is a double, so L = M != s would give d = M), and rounding either to float
// gives the float nearest s. |d| < FLT_MAX gives |s| < FLT_MAX, so Single
// would not saturate. Midpoints, float subnormals, infinities and NaN take
// the long double path.
inline float SingleOfSum(double p, double o) {
  const double d = p + o;
  const double a = std::fabs(d);
  if (a >= 0x1p-126 && a < FLT_MAX) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // The 29 bits below a float's 23: exactly a half of its last place.
    constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 28;
    if ((bits & kBelowFloat) != kHalf) return static_cast<float>(d);
  }
  return Single(static_cast<long double>(p) + static_cast<long double>(o));
}

// Trunc of a float: below 2^23 the int conversion is exact and in range, the
// sign of a zero result is kept; at or above it every float is whole already.
inline double TruncSingle(float v) {
  if (std::fabs(v) < 0x1p23f)
    return std::copysign(static_cast<double>(static_cast<std::int32_t>(v)), static_cast<double>(v));
  return static_cast<double>(v);
}

}  // namespace plotter::detail
