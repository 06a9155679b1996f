// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/toolkit/raster_canvas.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace plotter {
namespace {

// Draws lines, rectangles and text on small canvases and reads the pixels back, so that the exact
// set of painted pixels is what gets compared. The pen carries state from call to call: colour and
// style are set first, MoveTo places the pen, and LineTo draws from there and leaves the pen at
// its end. Short lines are checked against pixel sets written by hand, while far ones are checked
// against the ideal line or the same line on a larger canvas.
constexpr Color kRed{255, 0, 0};

using Pixels = std::set<std::pair<int, int>>;

// The match is on the exact colour, so a blended shade would not count. The result is a set
// ordered by x, then y, which lets two drawings be compared whatever order they were painted in.
Pixels PaintedPixels(const RasterCanvas& canvas, Color color) {
  Pixels out;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.PixelAt(x, y) == color) out.insert({x, y});
  return out;
}

struct LineCase {
  const char* name;
  double x0, y0, x1, y1;
  Pixels expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name on
// failure.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineRuleTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRuleTest, PaintsStartAndStopsBeforeEnd) {
  const LineCase& c = GetParam();
  RasterCanvas canvas(10, 10);
  canvas.SetPenColor(kRed);
  canvas.MoveTo(c.x0, c.y0);
  canvas.LineTo(c.x1, c.y1);
  EXPECT_EQ(PaintedPixels(canvas, kRed), c.expected);
  // The pen must land on the end as given, although that pixel is not painted. In ToEdge it even
  // lies at x = 10, one past the last column, and the next LineTo would start there.
  EXPECT_EQ(canvas.PenX(), c.x1);
  EXPECT_EQ(canvas.PenY(), c.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRuleTest,
    ::testing::Values(
        LineCase{"Right", 1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        LineCase{"Left", 5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        LineCase{"Down", 2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}}},
        LineCase{"Up", 2, 4, 2, 1, {{2, 4}, {2, 3}, {2, 2}}},
        LineCase{"Diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        LineCase{"ZeroLength", 3, 3, 3, 3, {}},
        LineCase{"OneStep", 3, 3, 4, 3, {{3, 3}}},
        // Starts off the canvas: only the part inside is painted.
        LineCase{"FromOutside", -5, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}}},
        LineCase{"ToEdge", 7, 9, 10, 9, {{7, 9}, {8, 9}, {9, 9}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RasterCanvasTest, DottedPenPaintsEveryOtherPixelFromTheStart) {
  RasterCanvas canvas(12, 5);
  canvas.SetPenColor(kRed);
  canvas.SetPenStyle(PenStyle::Dotted);
  canvas.MoveTo(1, 2);
  canvas.LineTo(9, 2);
  // The line has 8 steps, 0 to 7, and the even ones are painted: 1 + 0, 1 + 2, 1 + 4 and 1 + 6.
  // Column 9 is the end, so it stays blank.
  EXPECT_EQ(PaintedPixels(canvas, kRed), (Pixels{{1, 2}, {3, 2}, {5, 2}, {7, 2}}));
}

TEST(RasterCanvasTest, DottedLineKeepsItsPhaseWhenTheStartIsClipped) {
  // Both lines start on an even and an odd offset far above the canvas.
  for (const double start : {-1e6, -1e6 - 1}) {
    RasterCanvas canvas(3, 20);
    canvas.SetPenColor(kRed);
    canvas.SetPenStyle(PenStyle::Dotted);
    canvas.MoveTo(1, start);
    canvas.LineTo(1, 20);
    for (int y = 0; y < 20; ++y) {
      // The dots count from the true start, not from the first visible row. From -1000000 row 0 is
      // an even step and is painted; from -1000001 it is step 1000001, so row 1 is the first one
      // painted.
      const bool on = std::fmod(y - start, 2.0) == 0;
      EXPECT_EQ(canvas.PixelAt(1, y) == kRed, on) << "start " << start << " row " << y;
    }
  }
}

TEST(RasterCanvasTest, FillRectExcludesRightAndBottomAndClampsToTheImage) {
  RasterCanvas canvas(6, 6);
  canvas.SetBrushColor(kRed);
  canvas.FillRect(1, 2, 3, 4);
  EXPECT_EQ(PaintedPixels(canvas, kRed), (Pixels{{1, 2}, {2, 2}, {1, 3}, {2, 3}}));
  canvas.FillRect(-100000, -5, 100000, 1);
  // Clamped, this fill covers row 0 across all 6 columns. It does not touch the 4 pixels in rows 2
  // and 3, so the counts simply add up.
  EXPECT_EQ(PaintedPixels(canvas, kRed).size(), 4u + 6u);
  canvas.FillRect(4, 4, 2, 2);  // empty
  // Right and bottom lie before left and top here. Swapping them instead of painting nothing would
  // add (3, 2) and (3, 3) and give 12.
  EXPECT_EQ(PaintedPixels(canvas, kRed).size(), 10u);
}

// A line to a far point, clipped, paints in every column it crosses the pixel
// nearest to the true line, give or take one.
struct FarCase {
  double dx, dy;  // direction from the start
  double reach;   // multiple of the direction
};

void PrintTo(const FarCase& c, std::ostream* os) { *os << "(" << c.dx << "," << c.dy << ")x" << c.reach; }

class FarEndpointTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarEndpointTest, PaintsTheUnclippedLineInside) {
  const FarCase c = GetParam();
  const double x0 = 60, y0 = 40;
  const double x1 = x0 + c.dx * c.reach, y1 = y0 + c.dy * c.reach;
  RasterCanvas canvas(200, 150);
  canvas.SetPenColor(kRed);
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  const Pixels painted = PaintedPixels(canvas, kRed);
  ASSERT_FALSE(painted.empty());
  // The larger component is the major axis, with ties going to x, so the division below never has
  // a zero divisor, even for the vertical case (0, 1).
  const bool xMajor = std::fabs(c.dx) >= std::fabs(c.dy);
  std::set<int> majors;
  for (const auto& [x, y] : painted) {
    if (xMajor) {
      // The slope comes from the direction, not from x1 and y1, because at 1e38 adding 60 or 40 is
      // lost to rounding. For (1, 0.3), column 70 gives 40 + 10 * 0.3 = 43.
      const double ideal = y0 + (x - x0) * c.dy / c.dx;
      EXPECT_LE(std::fabs(y - ideal), 1.0) << "column " << x;
      majors.insert(x);
    } else {
      const double ideal = x0 + (y - y0) * c.dx / c.dy;
      EXPECT_LE(std::fabs(x - ideal), 1.0) << "row " << y;
      majors.insert(y);
    }
  }
  // One pixel per step of the major axis, from the start to the edge.
  EXPECT_EQ(painted.size(), majors.size());
  EXPECT_TRUE(painted.count({60, 40}));
  const int first = *majors.begin(), last = *majors.rbegin();
  // Equal counts mean there is no gap between the first and the last step.
  EXPECT_EQ(static_cast<std::size_t>(last - first + 1), majors.size());
  // The far end of the painted run lies at the edge the line leaves by.
  const int farMajor = (xMajor ? c.dx : c.dy) > 0 ? last : first;
  bool atEdge = false;
  for (const auto& [x, y] : painted)
    if ((xMajor ? x : y) == farMajor) atEdge = x <= 1 || y <= 1 || x >= 198 || y >= 148;
  // A run that stopped early would pass the checks above; this one requires its last pixel to be
  // within two pixels of a border.
  EXPECT_TRUE(atEdge);
}

// The directions cover both major axes, a vertical and an exact diagonal. The reaches run from 1e3
// to 3e38, far past what a 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(Cases, FarEndpointTest,
                         ::testing::Values(FarCase{1, 0.3, 1e3}, FarCase{1, 0.3, 1e8},
                                           FarCase{-1, 0.45, 1e8}, FarCase{0.2, -1, 1e8},
                                           FarCase{0.37, 1, 1e38}, FarCase{-1, -0.01, 1e38},
                                           FarCase{0, 1, 1e38}, FarCase{1, 1, 3e38}));

TEST(RasterCanvasTest, ClippedLineMatchesTheSameLineDrawnWhole) {
  // Drawn once on a canvas that holds the whole line, once clipped by a small one.
  const double x0 = 20, y0 = 30, x1 = 2900, y1 = 1033;
  RasterCanvas whole(3000, 1100), small(100, 80);
  for (RasterCanvas* c : {&whole, &small}) {
    c->SetPenColor(kRed);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
  }
  for (int x = 20; x < 100; ++x) {
    // A column the small canvas missed stays at -1, and since the line starts at row 30 and
    // descends, the comparison below then fails. At column 99 the line is only near row 57, so it
    // leaves by the right side and crosses each column tested.
    int wholeRow = -1, smallRow = -1;
    for (int y = 0; y < 80; ++y) {
      if (whole.PixelAt(x, y) == kRed) wholeRow = y;
      if (small.PixelAt(x, y) == kRed) smallRow = y;
    }
    ASSERT_GE(wholeRow, 0);
    EXPECT_LE(std::abs(wholeRow - smallRow), 1) << "column " << x;
  }
}

TEST(RasterCanvasTest, PenPositionStaysUnclipped) {
  RasterCanvas canvas(50, 50);
  canvas.SetPenColor(kRed);
  canvas.MoveTo(1e30, 10);
  canvas.LineTo(1e30, 1e30);  // entirely outside
  EXPECT_TRUE(PaintedPixels(canvas, kRed).empty());
  // This starts from (1e30, 1e30), where the previous line left the pen. Had that end been cut to
  // the canvas, the slope would differ and the diagonal pixels below would be missed.
  canvas.LineTo(20, 20);
  EXPECT_EQ(canvas.PenX(), 20);
  // The far point lies on the diagonal through (20, 20): that diagonal is painted.
  const Pixels painted = PaintedPixels(canvas, kRed);
  EXPECT_TRUE(painted.count({21, 21}));
  EXPECT_TRUE(painted.count({49, 49}));
  EXPECT_FALSE(painted.count({20, 20}));
}

TEST(RasterCanvasTest, NonFiniteCoordinatesDrawNothing) {
  RasterCanvas canvas(20, 20);
  canvas.SetPenColor(kRed);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  canvas.MoveTo(5, 5);
  canvas.LineTo(nan, 5);
  // Were the pen still at (5, 5), this would paint rows 5 to 7, so the NaN end has to be kept as
  // the pen position.
  canvas.LineTo(5, 8);
  canvas.MoveTo(5, 5);
  canvas.LineTo(inf, -inf);
  canvas.TextOut(nan, inf, "x");
  canvas.TextOut(1e300, 3, "x");
  EXPECT_TRUE(PaintedPixels(canvas, kRed).empty());
}

TEST(RasterCanvasTest, TextIsDarkOnAnOpaqueBrushCell) {
  RasterCanvas canvas(60, 40);
  EXPECT_EQ(canvas.Font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(canvas.Font().pixelSize(), 11);
  canvas.SetBrushColor(kRed);
  canvas.FillRect(0, 0, 60, 40);
  const Color yellow{255, 255, 0};
  canvas.SetBrushColor(yellow);
  canvas.TextOut(10, 12, "42п");
  int dark = 0, cell = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      const Color c = canvas.PixelAt(x, y);
      // The cell's real size depends on the font, so this 30 x 16 box is only an outer limit;
      // beyond it the red fill must be untouched.
      const bool inBox = x >= 10 && y >= 12 && x < 40 && y < 28;
      if (!inBox) {
        EXPECT_EQ(c, kRed) << x << "," << y;
        continue;
      }
      // Glyph edges may be blended with the cell colour, so dark is a threshold, while the
      // background must be exactly yellow.
      if (c.r < 100 && c.g < 100 && c.b < 100) ++dark;
      if (c == yellow) ++cell;
    }
  }
  EXPECT_GT(dark, 10);
  EXPECT_GT(cell, 50);
  EXPECT_EQ(canvas.PixelAt(10, 12), yellow);  // top-left corner of the cell
}

}  // namespace
}  // namespace plotter
