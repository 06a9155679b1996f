// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace plotter::testing {

// A formula of 4 * terms + 1 characters whose value is x itself: slow at
// every sample, and still the diagonal y = x on the screen.
inline std::string LongIdentity(int terms) {
  std::string f = "x";
  f.reserve(static_cast<std::size_t>(terms) * 4 + 1);
  for (int i = 0; i < terms; ++i) f += "-x+x";
  return f;
}

}  // namespace plotter::testing
