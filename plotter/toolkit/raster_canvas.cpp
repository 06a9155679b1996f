// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/toolkit/raster_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace plotter {

namespace {

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] void ZeroUpper() { _mm256_zeroupper(); }
#endif

// Qt's text drawing can leave the upper halves of the vector registers in
// use; every SSE instruction after it then pays a transition penalty, which
// made the curves drawn after the tick labels about half as fast.
void ClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) ZeroUpper();
#endif
}

QRgb ToRgb(Color c) { return qRgb(c.r, c.g, c.b); }

// Endpoints up to this far from 0 are walked exactly: their differences, and
// products of two differences, fit in 64 and 128 bits with room to spare.
constexpr double kExactLimit = 0x1p60;

// Farther endpoints are first cut this far beyond the image, where an error of
// a few pixels in the cut tilts the line near the image by about 2^-53.
constexpr long double kFarMargin = 0x1p59L;

// Text further out than this cannot reach the image; also keeps the int
// conversion in range.
constexpr double kTextLimit = 1e6;

// Products of two differences need 123 bits.
__extension__ typedef __int128 Wide;

// Nearest whole number, halves away from zero; |v| <= kExactLimit.
std::int64_t RoundToPixel(double v) {
  // A whole number stays as it is: adding a half could round a large one up.
  const auto whole = static_cast<std::int64_t>(v);
  if (static_cast<double>(whole) == v) return whole;
  return static_cast<std::int64_t>(v + (v >= 0 ? 0.5 : -0.5));
}

// Whether n fits in 64 bits, where division is several times faster; it does
// for every line that starts and ends within a few million pixels.
bool Narrow(Wide n) { return n >= INT64_MIN && n <= INT64_MAX; }

// Smallest whole number >= n / d, for d > 0.
Wide CeilDiv(Wide n, std::int64_t d) {
  // Division truncates towards zero: that is the ceiling unless a positive n leaves a remainder.
  if (Narrow(n)) {
    const auto a = static_cast<std::int64_t>(n);
    return a / d + (a > 0 && a % d != 0 ? 1 : 0);
  }
  return n / d + (n > 0 && n % d != 0 ? 1 : 0);
}

// Dots are counted from the true start: an odd number of pixels skipped before
// the walk begins shifts them by one.
bool StartsOnDot(long double skipped) { return std::fmod(std::round(skipped), 2.0L) == 0; }

// An end beyond the range along one axis (a row that overflowed to infinity)
// lies farther that way than any finite point: at the largest double it keeps
// the segment's direction across the canvas, where the farther end moves no
// pixel. False for an end without a direction: a NaN, or infinite on both axes.
bool BringInFarEnd(double& x, double& y) {
  if (std::isnan(x) || std::isnan(y) || (std::isinf(x) && std::isinf(y))) return false;
  constexpr double kFarthest = std::numeric_limits<double>::max();
  if (std::isinf(x)) x = std::copysign(kFarthest, x);
  if (std::isinf(y)) y = std::copysign(kFarthest, y);
  return true;
}

// Cohen–Sutherland against the rectangle. Each cut is interpolated from the
// other endpoint, the one nearer the rectangle, so a point 1e30 pixels away
// does not swamp the pixels near the canvas; long double, so that even the
// difference of two opposite points near the double limit stays finite.
// False when nothing is left.
bool ClipSegment(long double& x0, long double& y0, long double& x1, long double& y1,
                 long double left, long double top, long double right, long double bottom) {
  enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  const auto code = [&](long double x, long double y) {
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
    long double& ox = first ? x0 : x1;
    long double& oy = first ? y0 : y1;
    const long double ax = first ? x1 : x0;
    const long double ay = first ? y1 : y0;
    const unsigned c = first ? c0 : c1;
    if (c & (kLeft | kRight)) {
      const long double bx = (c & kLeft) ? left : right;
      oy = ay + (oy - ay) * ((bx - ax) / (ox - ax));
      ox = bx;
    } else {
      const long double by = (c & kTop) ? top : bottom;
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
  uniform_ = ToRgb(kWhite);
  bits_ = nullptr;
  stride_ = image_.bytesPerLine();
  width_ = image_.width();
  height_ = image_.height();
}

uchar* RasterCanvas::Pixels() {
  // A copy of the canvas or of Image() shares the buffer: then bits() detaches it.
  if (bits_ == nullptr || !image_.isDetached()) bits_ = image_.bits();
  return bits_;
}

int RasterCanvas::Width() const { return width_; }
int RasterCanvas::Height() const { return height_; }
void RasterCanvas::SetPenColor(Color c) { pen_color_ = c; }
void RasterCanvas::SetPenStyle(PenStyle s) { pen_style_ = s; }
void RasterCanvas::SetBrushColor(Color c) { brush_color_ = c; }
void RasterCanvas::SetFont(const QFont& font) {
  font_ = font;
  metrics_.reset();
  advances_.clear();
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
  if (uniform_ == rgb) return;
  const bool whole = left == 0 && top == 0 && right == width_ && bottom == height_;
  uniform_.reset();
  uchar* bits = Pixels();
  const qsizetype stride = stride_;
  auto* first = reinterpret_cast<QRgb*>(bits + top * stride) + left;
  std::fill(first, first + (right - left), rgb);
  // The other rows are copies of the first: memcpy is much faster than a fill loop.
  const auto bytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
  for (int y = top + 1; y < bottom; ++y)
    std::memcpy(reinterpret_cast<QRgb*>(bits + y * stride) + left, first, bytes);
  if (whole) uniform_ = rgb;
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
  // A line that stays on its pixel paints nothing: most samples of a fine
  // precision fall on the pixel of the one before.
  if (x0 == x1 && y0 == y1) return;
  if (WalkInside(x0, y0, x1, y1)) return;
  if (!BringInFarEnd(x0, y0) || !BringInFarEnd(x1, y1)) return;
  // Wholly beyond one edge, even after rounding: the common case outside, decided at once.
  if (std::max(x0, x1) < -1 || std::min(x0, x1) > width_ || std::max(y0, y1) < -1 ||
      std::min(y0, y1) > height_)
    return;
  const bool xMajor = std::fabs(x1 - x0) >= std::fabs(y1 - y0);
  const double startMajor = xMajor ? x0 : y0;
  std::int64_t p[4];
  if (std::fabs(x0) <= kExactLimit && std::fabs(y0) <= kExactLimit &&
      std::fabs(x1) <= kExactLimit && std::fabs(y1) <= kExactLimit) {
    p[0] = RoundToPixel(x0);
    p[1] = RoundToPixel(y0);
    p[2] = RoundToPixel(x1);
    p[3] = RoundToPixel(y1);
  } else {
    long double c[4] = {x0, y0, x1, y1};
    if (!ClipSegment(c[0], c[1], c[2], c[3], -kFarMargin, -kFarMargin, width_ - 1 + kFarMargin,
                     height_ - 1 + kFarMargin))
      return;
    for (int i = 0; i < 4; ++i) {
      // Also catches a NaN cut, should long double be no wider than double.
      if (!(std::fabs(c[i]) <= kExactLimit)) return;
      p[i] = std::llround(c[i]);
    }
  }
  bool firstOn = true;
  if (pen_style_ == PenStyle::Dotted)
    firstOn = StartsOnDot(std::fabs(static_cast<long double>(p[xMajor ? 0 : 1]) - startMajor));
  Walk(p[0], p[1], p[2], p[3], firstOn);
}

bool RasterCanvas::WalkInside(double x0, double y0, double x1, double y1) {
  if (pen_style_ != PenStyle::Solid) return false;
  // False for a NaN too.
  if (!(x0 >= 0 && x0 < width_ && x1 >= 0 && x1 < width_ && y0 >= 0 && y0 < height_ &&
        y1 >= 0 && y1 < height_))
    return false;
  const int ix0 = static_cast<int>(x0);
  const int iy0 = static_cast<int>(y0);
  const int ix1 = static_cast<int>(x1);
  const int iy1 = static_cast<int>(y1);
  if (ix0 != x0 || iy0 != y0 || ix1 != x1 || iy1 != y1) return false;
  // The whole walk of Walk from its first step: no step can leave the image.
  const int dx = std::abs(ix1 - ix0);
  const int dy = std::abs(iy1 - iy0);
  const bool xMajor = dx >= dy;
  const int n = xMajor ? dx : dy;
  const int m = xMajor ? dy : dx;
  if (n == 0) return true;
  const qsizetype stepX = ix1 > ix0 ? qsizetype{sizeof(QRgb)} : -qsizetype{sizeof(QRgb)};
  const qsizetype stepY = iy1 > iy0 ? stride_ : -stride_;
  const qsizetype aStep = xMajor ? stepX : stepY;
  const qsizetype bStep = xMajor ? stepY : stepX;
  Trace(iy0 * stride_ + ix0 * qsizetype{sizeof(QRgb)}, aStep, bStep, n, n, 2 * m, 2 * n, true);
  return true;
}

void RasterCanvas::Walk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        bool firstOn) {
  // Most lines that miss the image miss its bounding box too.
  if (std::max(x0, x1) < 0 || std::min(x0, x1) >= width_ || std::max(y0, y1) < 0 ||
      std::min(y0, y1) >= height_)
    return;
  const std::int64_t dx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const std::int64_t dy = y1 >= y0 ? y1 - y0 : y0 - y1;
  // Step k of the whole walk, 0 <= k < n, lies at a0 + k along the major axis
  // and b0 + q(k) along the minor one (signs aside), q(k) = floor((2mk + n) / 2n):
  // the error term of the platform's Bresenham, which rounds halves towards the end.
  const bool xMajor = dx >= dy;
  const std::int64_t n = xMajor ? dx : dy;
  const std::int64_t m = xMajor ? dy : dx;
  if (n == 0) return;
  const std::int64_t a0 = xMajor ? x0 : y0;
  const std::int64_t b0 = xMajor ? y0 : x0;
  const bool aUp = xMajor ? x1 > x0 : y1 > y0;
  const bool bUp = xMajor ? y1 > y0 : x1 > x0;
  const std::int64_t aSize = xMajor ? width_ : height_;
  const std::int64_t bSize = xMajor ? height_ : width_;
  // The image holds the steps with k in [aFirst, aFirst + aSize) and q(k) in [bFirst, bLast].
  const std::int64_t aFirst = aUp ? -a0 : a0 - (aSize - 1);
  const std::int64_t bFirst = bUp ? -b0 : b0 - (bSize - 1);
  const std::int64_t bLast = bFirst + bSize - 1;
  Wide kFrom = std::max<std::int64_t>(0, aFirst);
  Wide kTo = std::min(n - 1, aFirst + aSize - 1);
  if (bFirst > 0 || bLast < m) {
    if (m == 0) return;
    // q is monotonic: q(k) >= bFirst from k = ceil(n(2 bFirst - 1) / 2m) on,
    // q(k) <= bLast while k < n(2 bLast + 1) / 2m.
    kFrom = std::max(kFrom, CeilDiv(Wide{n} * (2 * bFirst - 1), 2 * m));
    kTo = std::min(kTo, CeilDiv(Wide{n} * (2 * bLast + 1), 2 * m) - 1);
  }
  if (kFrom > kTo) return;
  const auto first = static_cast<std::int64_t>(kFrom);
  const auto last = static_cast<std::int64_t>(kTo);

  // The error term of the whole walk at its first step inside.
  const std::int64_t twoN = 2 * n;
  const std::int64_t twoM = 2 * m;
  std::int64_t q = 0;
  std::int64_t r = n;
  if (first != 0) {
    const Wide z = Wide{twoM} * first + n;
    const Wide div = Narrow(z) ? static_cast<std::int64_t>(z) / twoN : z / twoN;
    q = static_cast<std::int64_t>(div);
    r = static_cast<std::int64_t>(z - div * twoN);
  }

  const std::int64_t a = aUp ? a0 + first : a0 - first;
  const std::int64_t b = bUp ? b0 + q : b0 - q;
  const qsizetype stride = stride_;
  constexpr qsizetype kPixel = sizeof(QRgb);
  const qsizetype aStep = (xMajor ? kPixel : stride) * (aUp ? 1 : -1);
  const qsizetype bStep = (xMajor ? stride : kPixel) * (bUp ? 1 : -1);
  const qsizetype at = (xMajor ? b : a) * stride + (xMajor ? a : b) * kPixel;
  Trace(at, aStep, bStep, last - first + 1, r, twoM, twoN, ((first & 1) == 0) == firstOn);
}

void RasterCanvas::Trace(qsizetype at, qsizetype aStep, qsizetype bStep, std::int64_t count,
                         std::int64_t r, std::int64_t twoM, std::int64_t twoN, bool on) {
  const bool dotted = pen_style_ == PenStyle::Dotted;
  const QRgb rgb = ToRgb(pen_color_);
  uniform_.reset();
  uchar* bits = Pixels();
  const auto put = [&] { *reinterpret_cast<QRgb*>(bits + at) = rgb; };
  if (twoM == 0) {
    // Along a row or a column: no error term, only every pixel or every other.
    if (dotted && !on) {
      at += aStep;
      --count;
    }
    const std::int64_t every = dotted ? 2 : 1;
    const qsizetype jump = aStep * every;
    for (; count > 0; count -= every, at += jump) put();
    return;
  }
  // r < 2n <= 2^62 and 2m <= 2n: r + 2m stays inside 63 bits.
  const auto advance = [&] {
    at += aStep;
    r += twoM;
    if (r >= twoN) {
      r -= twoN;
      at += bStep;
    }
  };
  if (!dotted) {
    for (;; advance()) {
      put();
      if (--count == 0) break;
    }
    return;
  }
  for (;; advance()) {
    if (on) put();
    if (--count == 0) break;
    on = !on;
  }
}

void RasterCanvas::TextOut(double x, double y, std::string_view utf8) {
  if (!(std::fabs(x) < kTextLimit) || !(std::fabs(y) < kTextLimit)) return;
  const int ix = static_cast<int>(std::trunc(x));
  const int iy = static_cast<int>(std::trunc(y));
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  uniform_.reset();
  // The painter detaches a shared image itself, which moves the pixels.
  bits_ = nullptr;
  QPainter painter(&image_);
  painter.setFont(font_);
  if (!metrics_) {
    metrics_.emplace(font_, &image_);
    text_height_ = metrics_->height();
    text_ascent_ = metrics_->ascent();
  }
  // Labels repeat from one drawing to the next; the bound keeps a far pan from piling them up.
  constexpr std::size_t kMaxAdvances = 512;
  if (advances_.size() >= kMaxAdvances) advances_.clear();
  const auto [it, added] = advances_.try_emplace(std::string(utf8), 0);
  if (added) it->second = metrics_->horizontalAdvance(text);
  // Opaque background: the text cell in the brush colour, as the platform's text out.
  const QRect cell(ix, iy, it->second, text_height_);
  painter.fillRect(cell, ToRgb(brush_color_));
  painter.setPen(QColor(Qt::black));
  painter.drawText(ix, iy + text_ascent_, text);
  painter.end();
  ClearUpperVectorState();
}

}  // namespace plotter
