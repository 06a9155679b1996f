// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's shortcuts (row and column lines, a skipped repeat fill, the kept
// pixel pointer) against what they stand in for.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "plotter/toolkit/raster_canvas.h"

namespace plotter {
namespace {

constexpr Color kRed{255, 0, 0};
constexpr Color kBlue{0, 0, 255};

// The line rule written out step by step: step k of n lies at a0 + k along the
// major axis and b0 + floor((2mk + n) / 2n) along the minor one; a dotted pen
// that starts on a whole pixel paints the even steps.
QImage Reference(int w, int h, int x0, int y0, int x1, int y1, bool dotted) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  const bool xMajor = dx >= dy;
  const std::int64_t n = xMajor ? dx : dy;
  const std::int64_t m = xMajor ? dy : dx;
  const int sx = x1 > x0 ? 1 : -1;
  const int sy = y1 > y0 ? 1 : -1;
  for (std::int64_t k = 0; k < n; ++k) {
    if (dotted && k % 2 != 0) continue;
    const std::int64_t q = (2 * m * k + n) / (2 * n);
    const std::int64_t x = xMajor ? x0 + sx * k : x0 + sx * q;
    const std::int64_t y = xMajor ? y0 + sy * q : y0 + sy * k;
    if (x >= 0 && y >= 0 && x < w && y < h) image.setPixel(static_cast<int>(x), static_cast<int>(y), qRgb(255, 0, 0));
  }
  return image;
}

TEST(RasterCanvasPaths, RandomLinesMatchTheStepByStepRule) {
  constexpr int kW = 40;
  constexpr int kH = 30;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coord(-25, 65);
  for (int k = 0; k < 20000; ++k) {
    int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    // Many rows and columns, the shortcut paths.
    if (k % 3 == 0) y1 = y0;
    if (k % 3 == 1) x1 = x0;
    const bool dotted = k % 2 == 0;
    RasterCanvas canvas(kW, kH);
    canvas.SetPenColor(kRed);
    canvas.SetPenStyle(dotted ? PenStyle::Dotted : PenStyle::Solid);
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
    ASSERT_EQ(canvas.Image(), Reference(kW, kH, x0, y0, x1, y1, dotted))
        << x0 << ',' << y0 << " -> " << x1 << ',' << y1 << (dotted ? " dotted" : " solid");
  }
}

TEST(RasterCanvasPaths, FillOfTheWholeImageAfterAnyDrawingRepaintsIt) {
  // A whole white fill is skipped only while the image is still all white.
  const auto draws = {
      +[](RasterCanvas& c) { c.MoveTo(2, 3); c.LineTo(12, 3); },
      +[](RasterCanvas& c) { c.MoveTo(4, 0); c.LineTo(4, 9); },
      +[](RasterCanvas& c) { c.MoveTo(0, 0); c.LineTo(15, 9); },
      +[](RasterCanvas& c) { c.SetBrushColor(kBlue); c.FillRect(1, 1, 3, 3); c.SetBrushColor(kWhite); },
      +[](RasterCanvas& c) { c.TextOut(1, 1, "x"); },
  };
  for (const auto& draw : draws) {
    RasterCanvas canvas(16, 10);
    canvas.SetPenColor(kRed);
    canvas.SetBrushColor(kWhite);
    canvas.FillRect(0, 0, 16, 10);
    draw(canvas);
    canvas.FillRect(0, 0, 16, 10);
    RasterCanvas blank(16, 10);
    EXPECT_EQ(canvas.Image(), blank.Image());
  }
  // A whole fill in another colour, then a white one.
  RasterCanvas canvas(16, 10);
  canvas.SetBrushColor(kBlue);
  canvas.FillRect(0, 0, 16, 10);
  EXPECT_EQ(canvas.PixelAt(7, 7), kBlue);
  canvas.SetBrushColor(kWhite);
  canvas.FillRect(0, 0, 16, 10);
  EXPECT_EQ(canvas.PixelAt(7, 7), kWhite);
}

TEST(RasterCanvasPaths, DrawingNeverReachesACopyTakenBefore) {
  RasterCanvas canvas(16, 10);
  canvas.SetPenColor(kRed);
  canvas.MoveTo(0, 5);
  canvas.LineTo(16, 5);  // the pixel pointer is now kept
  const QImage before = canvas.Image();
  const QImage snapshot = canvas.Image();  // shares the buffer
  RasterCanvas copy = canvas;
  canvas.MoveTo(3, 0);
  canvas.LineTo(3, 10);
  canvas.SetBrushColor(kBlue);
  canvas.FillRect(0, 0, 2, 2);
  EXPECT_EQ(snapshot, before.copy());
  EXPECT_EQ(copy.Image(), before.copy());
  EXPECT_EQ(canvas.PixelAt(3, 1), kRed);
  // And the other way round: the copy draws, the original keeps its pixels.
  const QImage now = canvas.Image().copy();
  copy.MoveTo(8, 0);
  copy.LineTo(8, 10);
  EXPECT_EQ(canvas.Image(), now);
  EXPECT_EQ(copy.PixelAt(8, 1), kRed);
  // Text detaches through its painter; the lines after it must follow.
  const QImage shared = canvas.Image();
  const QImage kept = shared.copy();
  canvas.TextOut(9, 1, "y");
  canvas.MoveTo(12, 0);
  canvas.LineTo(12, 10);
  EXPECT_EQ(shared, kept);
  EXPECT_EQ(canvas.PixelAt(12, 9), kRed);
}

}  // namespace
}  // namespace plotter
