// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <qdrawutil.h>

#include "models/forms/twips.h"

namespace forms {

namespace {

// Points farther than this outside the box are not drawn at all, so pixel
// positions always fit an int whatever the user coordinates are.
constexpr double kMargin = 64.0;

QPen ForegroundPen(const QColor& colour) {
  QPen pen(colour, PictureBox::kPenWidth);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

bool Finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Liang-Barsky: clips the segment to [lo, hi] on both axes; false when
// nothing of it is left. A cut end is put on the boundary itself and the other
// coordinate taken from the slope, so even ends 1e300 pixels away give an
// exact cut for the upright and level lines the models draw.
bool ClipSegment(QPointF& a, QPointF& b, QPointF lo, QPointF hi) {
  double t0 = 0.0;
  double t1 = 1.0;
  int side0 = -1;
  int side1 = -1;
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - lo.x(), hi.x() - a.x(), a.y() - lo.y(), hi.y() - a.y()};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0.0) {
      if (r > t1) return false;
      if (r > t0) {
        t0 = r;
        side0 = k;
      }
    } else {
      if (r < t0) return false;
      if (r < t1) {
        t1 = r;
        side1 = k;
      }
    }
  }
  const double bounds[4] = {lo.x(), hi.x(), lo.y(), hi.y()};
  const QPointF start = a;
  auto cut = [&](int side) {
    if (side < 2) {
      const double x = bounds[side];
      return QPointF(x, start.y() + (x - start.x()) * (dy / dx));
    }
    const double y = bounds[side];
    return QPointF(start.x() + (y - start.y()) * (dx / dy), y);
  };
  if (side0 >= 0) a = cut(side0);
  if (side1 >= 0) b = cut(side1);
  return Finite(a) && Finite(b);
}

}  // namespace

PictureBox::PictureBox(const QColor& background, QWidget* parent)
    : QWidget(parent), background_(background) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  ResetScaleToTwips();
}

void PictureBox::ResetScaleToTwips() {
  userScale_ = false;
  scaleLeft_ = 0;
  scaleTop_ = 0;
  scaleWidth_ = std::max(1, image_.width()) * double{kTwipsPerPixel};
  scaleHeight_ = std::max(1, image_.height()) * double{kTwipsPerPixel};
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  Fit();
  QWidget::resizeEvent(event);
}

// The image follows the inner size at once, also while the box is hidden.
void PictureBox::Fit() {
  const QSize inner(std::max(1, width() - 2 * kBorder), std::max(1, height() - 2 * kBorder));
  if (image_.size() != inner) {
    QImage next(inner, QImage::Format_RGB32);
    next.fill(background_);
    if (!image_.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    if (!userScale_) ResetScaleToTwips();
  }
}

const QImage& PictureBox::Image() {
  Fit();
  return image_;
}

void PictureBox::paintEvent(QPaintEvent*) {
  Fit();
  QPainter p(this);
  p.drawImage(kBorder, kBorder, image_);
  qDrawWinPanel(&p, rect(), palette(), /*sunken=*/true);
}

void PictureBox::SetScale(double left, double top, double right, double bottom) {
  Fit();
  const double w = right - left;
  const double h = bottom - top;
  // A degenerate or non-finite system would divide by zero; keep the old one.
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(w) || !std::isfinite(h) ||
      w == 0.0 || h == 0.0)
    return;
  userScale_ = true;
  scaleLeft_ = left;
  scaleTop_ = top;
  scaleWidth_ = w;
  scaleHeight_ = h;
}

QPointF PictureBox::ToPixel(double x, double y) {
  Fit();
  // Multiply before dividing, so that whole user numbers land on whole pixels.
  return {(x - scaleLeft_) * image_.width() / scaleWidth_,
          (y - scaleTop_) * image_.height() / scaleHeight_};
}

std::optional<QPoint> PictureBox::PixelOf(double x, double y) {
  const QPointF p = ToPixel(x, y);
  if (!Finite(p)) return std::nullopt;
  if (p.x() < -kMargin || p.x() > image_.width() + kMargin || p.y() < -kMargin ||
      p.y() > image_.height() + kMargin)
    return std::nullopt;
  return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

void PictureBox::SetDot(double x, double y, const QColor& colour) {
  Fit();
  currentX_ = x;
  currentY_ = y;
  if (const auto px = PixelOf(x, y)) {
    QPainter p(&image_);
    p.fillRect(px->x() - kPenWidth / 2, px->y() - kPenWidth / 2, kPenWidth, kPenWidth, colour);
    update();
  }
}

void PictureBox::DrawLine(double x1, double y1, double x2, double y2) {
  Fit();
  currentX_ = x2;
  currentY_ = y2;
  QPointF a = ToPixel(x1, y1);
  QPointF b = ToPixel(x2, y2);
  if (!Finite(a) || !Finite(b)) return;
  const QPointF lo(-kMargin, -kMargin);
  const QPointF hi(image_.width() + kMargin, image_.height() + kMargin);
  if (!ClipSegment(a, b, lo, hi)) return;
  QPainter p(&image_);
  p.setPen(ForegroundPen(foreground_));
  p.drawLine(QPoint(static_cast<int>(std::floor(a.x())), static_cast<int>(std::floor(a.y()))),
             QPoint(static_cast<int>(std::floor(b.x())), static_cast<int>(std::floor(b.y()))));
  update();
}

void PictureBox::DrawCircle(double cx, double cy, double radius) {
  Fit();
  const auto centre = PixelOf(cx, cy);
  const double r = std::abs(radius * image_.width() / scaleWidth_);
  // A circle far larger than the box would show as no more than stray arcs.
  if (!centre || !std::isfinite(r) || r > 4.0 * (image_.width() + image_.height())) return;
  QPainter p(&image_);
  p.setPen(ForegroundPen(foreground_));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(centre->x(), centre->y()), r, r);
  update();
}

void PictureBox::Print(const QString& text) {
  Fit();
  const auto at = PixelOf(currentX_, currentY_);
  if (!at) return;
  QPainter p(&image_);
  p.setPen(foreground_);
  p.setFont(font());
  p.drawText(at->x(), at->y() + p.fontMetrics().ascent(), text);
  update();
}

}  // namespace forms
