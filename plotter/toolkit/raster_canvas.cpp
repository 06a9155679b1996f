#include "plotter/toolkit/raster_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace plotter {

namespace {

QRgb ToRgb(Color c) { return qRgb(c.r, c.g, c.b); }

// Nearest whole number, halves away from zero; only for values near the image.
int RoundToInt(double v) { return static_cast<int>(v + (v >= 0 ? 0.5 : -0.5)); }

// Far enough beyond the edges that rounding the clipped endpoint cannot move a
// visible pixel by more than one.
constexpr double kClipMargin = 2;

// Text further out than this cannot reach the image; also keeps the int
// conversion in range.
constexpr double kTextLimit = 1e6;

// Cohen–Sutherland against the rectangle. Each cut is interpolated from the
// other endpoint, the one nearer the rectangle, so a point 1e30 pixels away
// does not swamp the pixels near the canvas. False when nothing is left.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top,
                 double right, double bottom) {
  enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  const auto code = [&](double x, double y) {
    return (x < left ? kLeft : 0u) | (x > right ? kRight : 0u) | (y < top ? kTop : 0u) |
           (y > bottom ? kBottom : 0u);
  };
  // Two cuts per endpoint at most; the bound only guards against rounding.
  for (int round = 0; round < 8; ++round) {
    const unsigned c0 = code(x0, y0);
    const unsigned c1 = code(x1, y1);
    if ((c0 | c1) == 0) return true;
    if ((c0 & c1) != 0) return false;
    const bool first = c0 != 0;
    double& ox = first ? x0 : x1;
    double& oy = first ? y0 : y1;
    const double ax = first ? x1 : x0;
    const double ay = first ? y1 : y0;
    const unsigned c = first ? c0 : c1;
    if (c & (kLeft | kRight)) {
      const double bx = (c & kLeft) ? left : right;
      oy = ay + (oy - ay) * ((bx - ax) / (ox - ax));
      ox = bx;
    } else {
      const double by = (c & kTop) ? top : bottom;
      ox = ax + (ox - ax) * ((by - ay) / (oy - ay));
      oy = by;
    }
  }
  return code(x0, y0) == 0 && code(x1, y1) == 0;
}

}  // namespace

RasterCanvas::RasterCanvas(int width, int height) : font_(WindowFont()) { Resize(width, height); }

QFont RasterCanvas::WindowFont() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  return font;
}

void RasterCanvas::Resize(int width, int height) {
  image_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image_.fill(ToRgb(kWhite));
  width_ = image_.width();
  height_ = image_.height();
}

int RasterCanvas::Width() const { return width_; }
int RasterCanvas::Height() const { return height_; }
void RasterCanvas::SetPenColor(Color c) { pen_color_ = c; }
void RasterCanvas::SetPenStyle(PenStyle s) { pen_style_ = s; }
void RasterCanvas::SetBrushColor(Color c) { brush_color_ = c; }
void RasterCanvas::SetFont(const QFont& font) {
  font_ = font;
  metrics_.reset();
}

Color RasterCanvas::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return kWhite;
  const QRgb rgb = image_.pixel(x, y);
  return Color{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
               static_cast<std::uint8_t>(qBlue(rgb))};
}

void RasterCanvas::FillRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  const QRgb rgb = ToRgb(brush_color_);
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
    std::fill(row + left, row + right, rgb);
  }
}

void RasterCanvas::MoveTo(double x, double y) {
  pen_x_ = x;
  pen_y_ = y;
}

void RasterCanvas::LineTo(double x, double y) {
  Rasterise(pen_x_, pen_y_, x, y);
  pen_x_ = x;
  pen_y_ = y;
}

void RasterCanvas::Rasterise(double x0, double y0, double x1, double y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  const double ox = x0;
  const double oy = y0;
  const bool xMajor = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
  if (!ClipSegment(x0, y0, x1, y1, -kClipMargin, -kClipMargin, Width() - 1 + kClipMargin,
                   Height() - 1 + kClipMargin))
    return;
  // Clipped coordinates lie within a few pixels of the image: safe to convert.
  int ix = RoundToInt(x0);
  int iy = RoundToInt(y0);
  const int ex = RoundToInt(x1);
  const int ey = RoundToInt(y1);
  // Dots are counted from the true start, so a clipped line keeps its phase.
  const double skipped = xMajor ? std::fabs(ix - ox) : std::fabs(iy - oy);
  bool on = std::fmod(std::round(skipped), 2.0) == 0;
  const bool dotted = pen_style_ == PenStyle::Dotted;
  const QRgb rgb = ToRgb(pen_color_);
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();

  const int dx = std::abs(ex - ix);
  const int dy = -std::abs(ey - iy);
  const int sx = ix < ex ? 1 : -1;
  const int sy = iy < ey ? 1 : -1;
  int err = dx + dy;
  while (ix != ex || iy != ey) {
    if ((on || !dotted) && ix >= 0 && iy >= 0 && ix < width_ && iy < height_)
      reinterpret_cast<QRgb*>(bits + iy * stride)[ix] = rgb;
    on = !on;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      ix += sx;
    }
    if (e2 <= dx) {
      err += dx;
      iy += sy;
    }
  }
}

void RasterCanvas::TextOut(double x, double y, std::string_view utf8) {
  if (!(std::fabs(x) < kTextLimit) || !(std::fabs(y) < kTextLimit)) return;
  const int ix = static_cast<int>(std::trunc(x));
  const int iy = static_cast<int>(std::trunc(y));
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  QPainter painter(&image_);
  painter.setFont(font_);
  if (!metrics_) metrics_.emplace(font_, &image_);
  const QFontMetrics& metrics = *metrics_;
  // Opaque background: the text cell in the brush colour, as the platform's text out.
  const QRect cell(ix, iy, metrics.horizontalAdvance(text), metrics.height());
  painter.fillRect(cell, ToRgb(brush_color_));
  painter.setPen(QColor(Qt::black));
  painter.drawText(ix, iy + metrics.ascent(), text);
}

}  // namespace plotter
