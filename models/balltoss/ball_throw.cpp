// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/balltoss/ball_throw.h"

#include <cmath>
#include <limits>

#include "models/forms/number_text.h"

namespace balltoss {

namespace {

// The model's constants are single-precision numbers that enter the double
// arithmetic widened: 3.14 stands for pi, 9.81 for gravity.
constexpr double kPi = static_cast<double>(3.14f);
constexpr double kGravity = static_cast<double>(9.81f);
constexpr double kStep = 0.1;
constexpr double kEndTime = 10.0;
constexpr int kMaxDots = 101;  // the float loop makes exactly this many; also its hard bound

// Rounding to single precision, refused where the value has no float.
std::optional<float> ToSingle(double v) {
  if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return std::nullopt;
  return static_cast<float>(v);
}

}  // namespace

QString VerdictText(Verdict verdict) {
  switch (verdict) {
    case Verdict::Short: return QStringLiteral("Недолет");
    case Verdict::Over: return QStringLiteral("Перелет");
    case Verdict::Hit: return QStringLiteral("Попадание");
  }
  return {};
}

std::optional<Throw> ComputeThrow(double v0, double a, double s, double h) {
  const double theta = (a * kPi) / 180;
  const double cosTheta = std::cos(theta);
  const double l = s * std::tan(theta) - (kGravity * (s * s)) / ((2 * (v0 * v0)) * (cosTheta * cosTheta));
  const auto height = ToSingle(l);
  const auto targetS = ToSingle(s);
  const auto targetH = ToSingle(h);
  if (!height || !targetS || !targetH) return std::nullopt;

  Throw shot{*height, Verdict::Hit, {}, *targetS, *targetH};
  if (*height < 0)
    shot.verdict = Verdict::Short;
  else if (*height > *targetH)
    shot.verdict = Verdict::Over;

  const double vx = v0 * cosTheta;
  const double vy = v0 * std::sin(theta);
  shot.flight.reserve(kMaxDots);
  // The step is added, not multiplied, so t drifts to 9.99999999999998 for the
  // last dot; the count bound makes the end certain whatever the rounding.
  for (double t = 0; t <= kEndTime && shot.flight.size() < kMaxDots; t = t + kStep) {
    const auto y = ToSingle(vy * t - ((kGravity * t) * t) / 2);
    const auto x = ToSingle(vx * t);
    if (!x || !y) return std::nullopt;
    shot.flight.push_back({t, *x, *y});
  }
  return shot;
}

void DrawThrow(const Throw& shot, forms::Surface& picture) {
  picture.SetScale(0, 10, 40, -5);
  for (const FlightDot& dot : shot.flight) picture.SetDot(dot.x, dot.y, Qt::black);

  picture.DrawLine(0, 0, 40, 0);
  for (int i = 0; i <= 40; i += 5) {
    picture.SetDot(i, 0, Qt::black);
    picture.Print(QString::number(i));
  }
  picture.DrawLine(0, -5, 0, 10);
  for (int i = -5; i <= 10; i += 5) {
    picture.SetDot(0, i, Qt::black);
    picture.Print(QString::number(i));
  }
  picture.DrawLine(shot.targetS, 0, shot.targetS, shot.targetH);
}

BallTossModel::BallTossModel(forms::Surface& picture, QLocale locale, forms::TextFits heightFits)
    : picture_(picture), locale_(std::move(locale)), heightFits_(std::move(heightFits)) {}

BallTossModel::Shown BallTossModel::Press(const QString& v0, const QString& a, const QString& s,
                                          const QString& h) {
  const auto shot = ComputeThrow(forms::LeadingNumber(v0), forms::LeadingNumber(a),
                                 forms::LeadingNumber(s), forms::LeadingNumber(h));
  if (!shot) return {};
  DrawThrow(*shot, picture_);
  return {forms::SingleToFittingText(shot->height, locale_, heightFits_), VerdictText(shot->verdict)};
}

}  // namespace balltoss
