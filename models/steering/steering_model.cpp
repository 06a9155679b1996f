// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/steering/steering_model.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "models/forms/number_text.h"

namespace steering {

namespace {

// Keeps the steered point as two optional coordinates and turns each command into drawing calls on
// the surface. Point sets the scale, reseeds and picks both coordinates, while the arrows change
// one of them through Move. Every command ends in Mark, which sets a dot at the current place.
// Nothing is erased and no move is limited, so the dots form a trail that may leave the field.
constexpr double kFieldSize = 20.0;
const QColor kPointColour(0xFF, 0x00, 0x00);

}  // namespace

float FieldPlace(double r) {
  // The negated test also catches NaN, which fails both comparisons and so becomes 0.
  if (!(r >= 0.0 && r < 1.0)) r = 0.0;
  // An r just below 1 may round to 1 as a float; keep it below so that the
  // place stays within the field.
  const float single = std::min(static_cast<float>(r), std::nextafter(1.0f, 0.0f));
  return std::min(std::floor(20.0f * single), 19.0f);
}

QString CoordinateText(std::optional<float> coordinate) {
  return coordinate ? forms::SingleToText(*coordinate, QLocale()) : QString();
}

SteeringModel::SteeringModel(forms::Surface& picture, forms::RandomSource& random)
    : picture_(picture), random_(random) {}

void SteeringModel::Point() {
  picture_.SetScale(0, kFieldSize, kFieldSize, 0);
  random_.ReseedFromClock();
  // X takes the first number after the reseed and Y the second; swapping the lines swaps the
  // coordinates.
  x_ = FieldPlace(random_.Next());
  y_ = FieldPlace(random_.Next());
  Mark(kPointColour);
}

void SteeringModel::Up() { Move(y_, 1.0f); }
void SteeringModel::Down() { Move(y_, -1.0f); }
void SteeringModel::Left() { Move(x_, -1.0f); }
void SteeringModel::Right() { Move(x_, 1.0f); }

void SteeringModel::Move(std::optional<float>& coordinate, float delta) {
  coordinate = coordinate.value_or(0.0f) + delta;
  Mark(kPointColour);
}

void SteeringModel::Target() {
  // Draws in the scale already in force, which is the 20 by 20 field only once Point has run.
  picture_.DrawCircle(10, 10, 5);
  Mark(Qt::black);
}

void SteeringModel::Mark(const QColor& colour) {
  picture_.SetDot(x_.value_or(0.0f), y_.value_or(0.0f), colour);
}

}  // namespace steering
