// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "models/forms/surface.h"

namespace forms::testing {

// Records every drawing call in order, for tests of what a model draws.
class RecordingSurface : public Surface {
 public:
  enum class Kind { Scale, Dot, Line, Circle, Print };
  // The fields are shared by all kinds: a to d hold the numeric arguments in call order, so a
  // circle's radius is in c and its d stays 0. Only a dot sets colour, and only Print sets text.
  struct Call {
    Kind kind;
    double a = 0, b = 0, c = 0, d = 0;
    QColor colour;
    QString text;
  };

  void SetScale(double left, double top, double right, double bottom) override {
    calls.push_back({Kind::Scale, left, top, right, bottom, {}, {}});
  }
  void SetDot(double x, double y, const QColor& colour) override {
    calls.push_back({Kind::Dot, x, y, 0, 0, colour, {}});
  }
  void DrawLine(double x1, double y1, double x2, double y2) override {
    calls.push_back({Kind::Line, x1, y1, x2, y2, {}, {}});
  }
  void DrawCircle(double cx, double cy, double radius) override {
    calls.push_back({Kind::Circle, cx, cy, radius, 0, {}, {}});
  }
  // Print takes no coordinates, so a to d are 0; where the text lands follows from the Dot or Line
  // recorded before it.
  void Print(const QString& text) override { calls.push_back({Kind::Print, 0, 0, 0, 0, {}, text}); }

  std::vector<Call> calls;
};

}  // namespace forms::testing
