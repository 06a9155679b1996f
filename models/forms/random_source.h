// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRandomGenerator>

namespace forms {

// The pseudo-random numbers of the steering models.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void ReseedFromClock() = 0;
  // The next number r with 0 <= r < 1.
  virtual double Next() = 0;
};

class ClockRandomSource : public RandomSource {
 public:
  ClockRandomSource();
  void ReseedFromClock() override;
  double Next() override;

 private:
  QRandomGenerator generator_;
};

}  // namespace forms
