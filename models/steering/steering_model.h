// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

#include "models/forms/random_source.h"
#include "models/forms/surface.h"

namespace steering {

// The point steered to the target. X and Y start unset; an unset coordinate
// counts as 0 in arithmetic and drawing.
class SteeringModel {
 public:
  SteeringModel(forms::Surface& picture, forms::RandomSource& random);

  void Point();   // "Точка": field, new random place, red dot
  void Up();      // "^"
  void Down();    // "v"
  void Left();    // "<"
  void Right();   // ">"
  void Target();  // "Мишень": circle, then a black dot over the point

  std::optional<float> X() const { return x_; }
  std::optional<float> Y() const { return y_; }

 private:
  void Move(std::optional<float>& coordinate, float delta);
  void Mark(const QColor& colour);

  forms::Surface& picture_;
  forms::RandomSource& random_;
  std::optional<float> x_;
  std::optional<float> y_;
};

// The whole part of 20 r in single precision, 0 to 19 for 0 <= r < 1.
float FieldPlace(double r);

// A coordinate as the closed-loop read-out shows it; empty while unset.
QString CoordinateText(std::optional<float> coordinate);

}  // namespace steering
