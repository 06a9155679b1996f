// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

#include "models/forms/number_text.h"
#include "models/forms/surface.h"

namespace balltoss {

enum class Verdict { Short, Over, Hit };

// "Недолет", "Перелет" or "Попадание".
QString VerdictText(Verdict verdict);

struct FlightDot {
  double t;  // seconds, as the loop reached it
  float x;
  float y;
};

struct Throw {
  float height;  // L, the height at which the ball reaches the wall
  Verdict verdict;
  std::vector<FlightDot> flight;  // 101 dots, t = 0 to 10 by steps of 0.1
  float targetS;
  float targetH;
};

// The throw from speed V0 (m/s), angle A (degrees), distance S and target
// height H (m). Empty when the arithmetic gives no number that single
// precision can hold: a speed of 0, or L, a dot, S or H beyond its range.
std::optional<Throw> ComputeThrow(double v0, double a, double s, double h);

// The flight dots, the two numbered axes and the target line, over whatever
// the picture already shows.
void DrawThrow(const Throw& shot, forms::Surface& picture);

// One press of "Бросок": reads the four texts, computes, draws, and gives the
// texts of the two result labels (both empty when the throw has no number).
// L is written so that it fits its label whole.
class BallTossModel {
 public:
  struct Shown {
    QString height;
    QString verdict;
  };

  BallTossModel(forms::Surface& picture, QLocale locale, forms::TextFits heightFits);
  Shown Press(const QString& v0, const QString& a, const QString& s, const QString& h);

 private:
  forms::Surface& picture_;
  QLocale locale_;
  forms::TextFits heightFits_;
};

}  // namespace balltoss
