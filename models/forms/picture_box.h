// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>

#include "models/forms/surface.h"

namespace forms {

// A picture box that keeps what it has drawn in an image, so an uncovered
// window shows its picture again; nothing but a new drawing changes it.
class PictureBox : public QWidget, public Surface {
  Q_OBJECT

 public:
  static constexpr int kBorder = 2;    // sunken frame, pixels on each side
  static constexpr int kPenWidth = 3;  // pixels, for dots, lines and circles

  PictureBox(const QColor& background, QWidget* parent = nullptr);

  void SetScale(double left, double top, double right, double bottom) override;
  void SetDot(double x, double y, const QColor& colour) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawCircle(double cx, double cy, double radius) override;
  void Print(const QString& text) override;

  // The drawing inside the frame, one image pixel per screen pixel.
  const QImage& Image();
  // Pixel position of a point in user units (unrounded, inner image space).
  QPointF ToPixel(double x, double y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<QPoint> PixelOf(double x, double y);
  void ResetScaleToTwips();
  void Fit();

  QImage image_;
  QColor background_;
  QColor foreground_ = Qt::black;
  bool userScale_ = false;
  double scaleLeft_ = 0, scaleTop_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
  double currentX_ = 0, currentY_ = 0;
};

}  // namespace forms
