// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>

#include "models/forms/random_source.h"

namespace forms::testing {

// Gives the numbers it was handed, in order (0 once they run out), and
// counts the re-seedings.
class ScriptedRandom : public RandomSource {
 public:
  void ReseedFromClock() override { ++reseeds; }
  double Next() override {
    if (numbers.empty()) return 0.0;
    const double r = numbers.front();
    numbers.pop_front();
    return r;
  }

  std::deque<double> numbers;
  int reseeds = 0;
};

}  // namespace forms::testing
