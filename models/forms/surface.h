// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

namespace forms {

// What the models draw on: a picture box with a user coordinate system.
// Coordinates are in the units of the last SetScale (twips until then).
class Surface {
 public:
  virtual ~Surface() = default;

  // The user coordinates of the top-left and bottom-right inner corners.
  virtual void SetScale(double left, double top, double right, double bottom) = 0;
  // A dot as wide as the pen; it becomes the current position.
  virtual void SetDot(double x, double y, const QColor& colour) = 0;
  // A line in the foreground colour; its end becomes the current position.
  virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
  // A circle in the foreground colour; the radius is in horizontal units.
  virtual void DrawCircle(double cx, double cy, double radius) = 0;
  // Text with its top-left corner at the current position.
  virtual void Print(const QString& text) = 0;
};

}  // namespace forms
