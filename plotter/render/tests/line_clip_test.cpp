// SPDX-License-Identifier: GPL-3.0-or-later
// A line that leaves the canvas keeps inside exactly the pixels of its whole
// walk: the same pixels as on a canvas large enough to hold all of it.

#include "plotter/toolkit/raster_canvas.h"
#include "plotter/toolkit/tests/painted_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plotter {
namespace {

using std::int64_t;
using testing::Draw;
using testing::kRed;
using testing::Pixels;

// The platform's Bresenham stepped over the whole path, end pixel excluded,
// keeping what falls inside w x h; `on` is the dot state of the first pixel.
void PlainWalk(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int w, int h, bool dotted, bool on,
               Pixels& out) {
  const int64_t dx = std::abs(x1 - x0);
  const int64_t dy = -std::abs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1;
  const int64_t sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    if ((on || !dotted) && x0 >= 0 && y0 >= 0 && x0 < w && y0 < h) out.insert({x0, y0});
    on = !on;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

Pixels PlainWalk(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int w, int h, bool dotted) {
  Pixels out;
  PlainWalk(x0, y0, x1, y1, w, h, dotted, true, out);
  return out;
}

struct Segment {
  const char* name;
  int64_t x0, y0, x1, y1;
};

void PrintTo(const Segment& s, std::ostream* os) {
  *os << s.name << " (" << s.x0 << "," << s.y0 << ")->(" << s.x1 << "," << s.y1 << ")";
}

constexpr int kW = 23;
constexpr int kH = 17;

// The segment drawn on a canvas just large enough for it (and for the small
// canvas), shifted so that every coordinate is positive, then cropped back.
Pixels CropOfWholeLine(const Segment& s, PenStyle style) {
  const int64_t left = std::min({s.x0, s.x1, int64_t{0}});
  const int64_t top = std::min({s.y0, s.y1, int64_t{0}});
  const int64_t right = std::max({s.x0, s.x1, int64_t{kW - 1}});
  const int64_t bottom = std::max({s.y0, s.y1, int64_t{kH - 1}});
  RasterCanvas whole(static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1));
  whole.SetPenColor(kRed);
  whole.SetPenStyle(style);
  whole.MoveTo(static_cast<double>(s.x0 - left), static_cast<double>(s.y0 - top));
  whole.LineTo(static_cast<double>(s.x1 - left), static_cast<double>(s.y1 - top));
  Pixels out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (whole.PixelAt(static_cast<int>(x - left), static_cast<int>(y - top)) == kRed)
        out.insert({x, y});
  return out;
}

// Each segment is tried in every octant: mirrored left-right, top-bottom, both,
// and each of those walked backwards.
std::vector<Segment> EveryOctant(const Segment& s) {
  std::vector<Segment> out;
  for (int flips = 0; flips < 8; ++flips) {
    Segment t = s;
    if (flips & 1) {
      t.x0 = kW - 1 - t.x0;
      t.x1 = kW - 1 - t.x1;
    }
    if (flips & 2) {
      t.y0 = kH - 1 - t.y0;
      t.y1 = kH - 1 - t.y1;
    }
    if (flips & 4) {
      std::swap(t.x0, t.x1);
      std::swap(t.y0, t.y1);
    }
    out.push_back(t);
  }
  return out;
}

class ClippedSegmentTest : public ::testing::TestWithParam<Segment> {};

TEST_P(ClippedSegmentTest, PaintsACropOfTheWholeLine) {
  for (const Segment& s : EveryOctant(GetParam())) {
    for (const PenStyle style : {PenStyle::Solid, PenStyle::Dotted}) {
      const Pixels small = Draw(kW, kH, static_cast<double>(s.x0), static_cast<double>(s.y0),
                                static_cast<double>(s.x1), static_cast<double>(s.y1), style);
      EXPECT_EQ(small, CropOfWholeLine(s, style))
          << ::testing::PrintToString(s) << (style == PenStyle::Dotted ? " dotted" : " solid");
    }
  }
}

// On a 23 x 17 canvas: columns 0 to 22, rows 0 to 16.
INSTANTIATE_TEST_SUITE_P(
    Table, ClippedSegmentTest,
    ::testing::Values(
        Segment{"InsideShallow", 2, 3, 19, 9}, Segment{"InsideSteep", 4, 1, 9, 15},
        Segment{"InsideHalfSlope", 1, 2, 21, 12},  // ties at every other column
        Segment{"StartOnEdge", 0, 5, 22, 11}, Segment{"EndOnEdge", 3, 16, 9, 0},
        Segment{"EndJustOutside", 3, 4, 23, 13}, Segment{"StartJustOutside", -1, 2, 20, 7},
        Segment{"AlongTheEdgeRow", -4, 0, 30, 0}, Segment{"AlongTheEdgeColumn", 22, -6, 22, 25},
        Segment{"JustOutsideRow", -4, -1, 30, -1}, Segment{"CrossesACorner", -3, 4, 5, -4},
        Segment{"MissesACorner", -4, 3, 3, -4}, Segment{"EntersAndLeavesShallow", -9, 2, 40, 14},
        Segment{"EntersAndLeavesSteep", 3, -8, 18, 30}, Segment{"Diagonal", -5, -5, 30, 30},
        Segment{"OnlyItsEndInside", -30, -20, 5, 6}, Segment{"FarShallow", -2900, -300, 3100, 320},
        Segment{"FarSteep", -250, -3000, 270, 2900},
        Segment{"FarNearDiagonal", -700, -690, 710, 705}, Segment{"FarEndOnly", 11, 8, 700, 2001},
        Segment{"FarAndOutside", -3000, 40, 3000, 41},
        Segment{"FarAlmostFlat", -3001, 3, 2999, 12}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineClipTest, PoleSegmentKeepsTheColumnOfItsWholeWalk) {
  // y = 1/x on the 389 x 407 view: the sample after the pole runs off the bottom.
  const Pixels small = Draw(389, 407, 191, 383, 192, 421, PenStyle::Solid);
  const Pixels tall = Draw(389, 450, 191, 383, 192, 421, PenStyle::Solid);
  for (int64_t row = 383; row <= 406; ++row) {
    const int64_t column = row <= 401 ? 191 : 192;
    EXPECT_TRUE(small.count({column, row})) << "row " << row;
    EXPECT_TRUE(tall.count({column, row})) << "row " << row;
  }
  EXPECT_EQ(small.size(), 406u - 383u + 1u);
}

// Lines of every slope through a small canvas from up to a few thousand pixels
// away, and a few from millions of pixels away, against the plain walk.
TEST(LineClipTest, RandomLinesMatchThePlainWalkOfTheirWholePath) {
  std::mt19937_64 random(20240611);
  struct Spread {
    int64_t reach;  // endpoints within this many pixels of the canvas
    int count;
  };
  // Short reaches give many exact ties and many endpoints on or next to the edges.
  for (const Spread spread : {Spread{40, 4000}, Spread{3000, 1500}, Spread{1 << 22, 12}}) {
    std::uniform_int_distribution<int64_t> coordinate(-spread.reach, spread.reach);
    std::uniform_int_distribution<int> size(1, 40);
    for (int i = 0; i < spread.count; ++i) {
      const int w = size(random), h = size(random);
      const int64_t x0 = coordinate(random), y0 = coordinate(random);
      int64_t x1 = coordinate(random), y1 = coordinate(random);
      if (spread.reach > 10000) {
        // Aim the far line at the canvas, or nearly all of them would miss it.
        x1 = w / 2 + (w / 2 - x0);
        y1 = h / 2 + (h / 2 - y0) + coordinate(random) % 32;
      }
      const bool dotted = i % 3 == 0;
      const Pixels drawn =
          Draw(w, h, static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
               static_cast<double>(y1), dotted ? PenStyle::Dotted : PenStyle::Solid);
      ASSERT_EQ(drawn, PlainWalk(x0, y0, x1, y1, w, h, dotted))
          << w << "x" << h << " (" << x0 << "," << y0 << ")->(" << x1 << "," << y1 << ")"
          << (dotted ? " dotted" : "");
    }
  }
}

// A walk repeats itself every n / gcd(n, m) steps, so a line billions of pixels
// long is its short periods laid end to end: each period is walked plainly.
Pixels PeriodicWalk(int64_t x0, int64_t y0, int64_t px, int64_t py, int64_t periods, int w, int h,
                    bool dotted) {
  const int64_t steps = std::max(std::abs(px), std::abs(py));
  // Only the periods that can reach the canvas: those near its own periods.
  const int64_t major = std::abs(px) >= std::abs(py) ? (px > 0 ? -x0 : x0) : (py > 0 ? -y0 : y0);
  const int64_t span = std::max(w, h) + 2;
  const int64_t base = major / steps;
  Pixels out;
  for (int64_t j = std::max<int64_t>(0, base - span); j <= std::min(periods - 1, base + span); ++j)
    PlainWalk(x0 + j * px, y0 + j * py, x0 + (j + 1) * px, y0 + (j + 1) * py, w, h, dotted,
              (j * steps) % 2 == 0, out);
  return out;
}

TEST(LineClipTest, LinesAcrossTheWholeIntRangeMatchTheirPeriodicWalk) {
  struct Long {
    int64_t x0, y0, px, py, periods;
  };
  const int w = 37, h = 29;
  const int64_t big = int64_t{1} << 31;
  for (const Long l : {
           // slope 3/7 from the far left to the far right, through the middle of the canvas
           Long{18 - 7 * (big / 7), 14 - 3 * (big / 7), 7, 3, 2 * (big / 7)},
           // steep, walked upwards, ties at every other row
           Long{20 + 1 * (big / 2), 30 + 2 * (big / 2) - 1, -1, -2, big - 1},
           // shallow from far off the top left, steps of 5 by 2
           Long{-5 * (big / 5) + 11, -2 * (big / 5) + 3, 5, 2, 2 * (big / 5)},
           // nearly diagonal, 13 by 12, walked to the left
           Long{13 * (big / 13) + 30, 12 * (big / 13) + 2, -13, -12, 2 * (big / 13)},
           // along the bottom row over the whole width, a row off at either side
           Long{-22 - 41 * (big / 41), 27 - (big / 41), 41, 1, 2 * (big / 41)},
       }) {
    for (const bool dotted : {false, true}) {
      const int64_t x1 = l.x0 + l.periods * l.px, y1 = l.y0 + l.periods * l.py;
      ASSERT_LE(std::max({std::abs(l.x0), std::abs(l.y0), std::abs(x1), std::abs(y1)}),
                int64_t{1} << 32);
      const Pixels expected = PeriodicWalk(l.x0, l.y0, l.px, l.py, l.periods, w, h, dotted);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(
          Draw(w, h, static_cast<double>(l.x0), static_cast<double>(l.y0), static_cast<double>(x1),
               static_cast<double>(y1), dotted ? PenStyle::Dotted : PenStyle::Solid),
          expected)
          << "(" << l.x0 << "," << l.y0 << ")->(" << x1 << "," << y1 << ")"
          << (dotted ? " dotted" : "");
    }
  }
}

// Endpoints beyond 2^60 are cut first, interpolated from the other end: what
// is left stays within a pixel of the true line. These are the shapes a curve
// gives near a pole or far off the view.
TEST(LineClipTest, EndpointsBeyondTheExactRangeStayOnTheirLine) {
  struct Far {
    double x0, y0, x1, y1;
  };
  for (const Far f :
       {Far{5, 7, 1e300, 1e300 / 2}, Far{1e20, 1e20, 0, 0}, Far{30, 3.4e38, 31, -3.4e38},
        Far{-3.4e38, 20, 3.4e38, 21}, Far{-1.7e308, 40, 30, 10}, Far{25, -1e19, 26, 1e30}}) {
    const Pixels drawn = Draw(60, 50, f.x0, f.y0, f.x1, f.y1, PenStyle::Solid);
    ASSERT_FALSE(drawn.empty());
    const bool xMajor = std::fabs(f.x1 - f.x0) >= std::fabs(f.y1 - f.y0);
    // The true line, interpolated from the end that lies nearer the canvas.
    const bool fromStart = std::fabs(f.x0) + std::fabs(f.y0) < std::fabs(f.x1) + std::fabs(f.y1);
    const double ax = fromStart ? f.x0 : f.x1, ay = fromStart ? f.y0 : f.y1;
    const double bx = fromStart ? f.x1 : f.x0, by = fromStart ? f.y1 : f.y0;
    std::set<int64_t> majors;
    for (const auto& [x, y] : drawn) {
      const double t = xMajor ? (static_cast<double>(x) - ax) / (bx - ax)
                              : (static_cast<double>(y) - ay) / (by - ay);
      const double minor = xMajor ? ay + t * (by - ay) : ax + t * (bx - ax);
      EXPECT_LE(std::fabs(static_cast<double>(xMajor ? y : x) - minor), 1.0) << x << "," << y;
      majors.insert(xMajor ? x : y);
    }
    EXPECT_EQ(majors.size(), drawn.size());  // one pixel per step
  }
}

// Two opposite points near the double limit: their difference would overflow
// a double, and the cut must not turn into NaN (an out-of-range conversion).
TEST(LineClipTest, OppositePointsNearTheDoubleLimitDrawAtMostALine) {
  for (const double s : {1.0, -1.0}) {
    const Pixels drawn = Draw(60, 50, -1e308, -s * 1e308, 1e308, s * 1e308, PenStyle::Solid);
    std::set<int64_t> columns;
    for (const auto& [x, y] : drawn) columns.insert(x);
    EXPECT_EQ(columns.size(), drawn.size());
  }
}

}  // namespace
}  // namespace plotter
