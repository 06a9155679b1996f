// SPDX-License-Identifier: GPL-3.0-or-later
// A segment with an end at infinity on one axis, where a row overflowed, is
// drawn as the same segment with a very far finite end: inside the canvas the
// far end moves no pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "plotter/render/render.h"
#include "plotter/state/plot_state.h"
#include "plotter/toolkit/raster_canvas.h"
#include "plotter/toolkit/tests/painted_pixels.h"

namespace plotter {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

using testing::kRed;
using testing::Painted;
using testing::Pixels;

Pixels Segment(double x0, double y0, double x1, double y1, PenStyle style) {
  return testing::Draw(60, 50, x0, y0, x1, y1, style);
}

// The coordinate with every infinity replaced by a large finite value of its sign.
double Finite(double v, double large) { return std::isinf(v) ? std::copysign(large, v) : v; }

TEST(FarEnd, AnEndAtInfinityIsDrawnAsAVeryFarFiniteEnd) {
  const struct {
    const char* what;
    double x, y;  // the far end; the near one is (20, 30) on a 60 x 50 canvas
    std::size_t atLeast;  // pixels from the near end to the canvas's edge that way
  } ends[] = {
      {"row +inf", 25, kInf, 20}, {"row -inf", 25, -kInf, 31},
      {"column +inf", kInf, 33, 40}, {"column -inf", -kInf, 33, 21},
  };
  for (const auto& e : ends) {
    for (const double large : {1e30, 3.4e38, 1e300}) {
      for (const PenStyle style : {PenStyle::Solid, PenStyle::Dotted}) {
        const std::string what = std::string(e.what) + (style == PenStyle::Dotted ? ", dotted" : "") +
                                 ", against " + std::to_string(large);
        const Pixels toFar = Segment(20, 30, e.x, e.y, style);
        EXPECT_EQ(toFar, Segment(20, 30, Finite(e.x, large), Finite(e.y, large), style)) << what;
        EXPECT_GE(toFar.size() * (style == PenStyle::Dotted ? 2 : 1), e.atLeast) << what;
        EXPECT_TRUE(toFar.count({20, 30})) << what << ": the walk starts at the near end";
        if (style == PenStyle::Dotted) continue;  // the dots count from a start that has no place
        const Pixels fromFar = Segment(e.x, e.y, 20, 30, style);
        EXPECT_EQ(fromFar, Segment(Finite(e.x, large), Finite(e.y, large), 20, 30, style)) << what << ", reversed";
        EXPECT_FALSE(fromFar.count({20, 30})) << what << ": the end pixel stays out";
        EXPECT_GE(fromFar.size() + 1, e.atLeast) << what << ", reversed";
      }
    }
  }
  // Two far ends in opposite directions: the segment crosses the whole canvas.
  EXPECT_EQ(Segment(25, -kInf, 25, kInf, PenStyle::Solid).size(), 50u);
  EXPECT_EQ(Segment(-kInf, 7, kInf, 7, PenStyle::Solid).size(), 60u);
}

TEST(FarEnd, AnEndWithoutADirectionStillDrawsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x, y;
  } ends[] = {{kInf, kInf}, {kInf, -kInf}, {-kInf, kInf}, {nan, 5}, {5, nan}, {nan, kInf}};
  for (const auto& e : ends) {
    RasterCanvas canvas(60, 50);
    canvas.SetPenColor(kRed);
    canvas.MoveTo(20, 30);
    canvas.LineTo(e.x, e.y);
    canvas.LineTo(40, 10);
    EXPECT_TRUE(Painted(canvas).empty()) << e.x << ", " << e.y;
    canvas.LineTo(40, 20);  // from a finite point on, the lines are drawn again
    EXPECT_EQ(Painted(canvas).size(), 10u) << e.x << ", " << e.y;
  }
}

// The curves that made the case: at precision 3 the samples jump from near the
// x axis to a value whose row lies beyond the single-precision range.
class FarCurveTest : public ::testing::Test {
 protected:
  Pixels Draw(const std::string& formula) {
    PlotState state;
    RenderState render;
    RasterCanvas canvas(389, 407);
    std::string precision = "3";
    state.Formulas[0] = formula;
    state.Plotted = true;
    ClearGraph(state, render, canvas, ',');
    const PlotOutcome outcome = PlotCurves(state, render, canvas, precision, ',');
    EXPECT_FALSE(outcome.Abandoned) << formula;
    return Painted(canvas);
  }
  static std::vector<std::int64_t> RowsIn(const Pixels& pixels, int column) {
    std::vector<std::int64_t> rows;
    for (const auto& [x, y] : pixels)
      if (x == column) rows.push_back(y);
    return rows;
  }
};

TEST_F(FarCurveTest, TheRiseBeyondTheRangeIsDrawnLikeTheOneWithin) {
  const Pixels within = Draw("10^(11.3*x)");
  const std::vector<std::int64_t> rise = RowsIn(within, 129);
  ASSERT_GT(rise.size(), 190u) << "the steep rise of the row that stays finite";
  EXPECT_LE(rise.front(), 1);
  const Pixels beyond = Draw("10^(11.5*x)");
  EXPECT_EQ(beyond, within) << "the same picture as the rise whose row stays finite";

  // Falling beyond the range: from the x axis down to the bottom edge.
  const Pixels falling = Draw("-10^(11.5*x)");
  const std::vector<std::int64_t> fall = RowsIn(falling, 129);
  ASSERT_FALSE(fall.empty());
  EXPECT_EQ(fall.back(), 406);
  EXPECT_EQ(fall.size(), static_cast<std::size_t>(406 - fall.front() + 1)) << "one unbroken column";
  EXPECT_EQ(falling, Draw("-10^(11.3*x)"));
}

}  // namespace
}  // namespace plotter
