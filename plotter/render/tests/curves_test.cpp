// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plotter/formula/number_text.h"
#include "plotter/render/render.h"
#include "plotter/render/tests/recording_canvas.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {
namespace {

using testing::RecordingCanvas;

constexpr Color kRed{255, 0, 0};
constexpr Color kBlue{0, 0, 255};
constexpr Color kRoyalBlue{65, 105, 225};
constexpr Color kPaleVioletRed{219, 112, 147};
constexpr Color kMarkerGreen{0, 128, 0};

// A canvas, the state, and one Redraw (ClearGraph, then PlotCurves).
class CurvesTest : public ::testing::Test {
 protected:
  PlotOutcome Redraw(int w = 400, int h = 400) {
    if (canvas.Width() != w || canvas.Height() != h) canvas.Resize(w, h);
    ClearGraph(state, render, canvas, ',');
    return PlotCurves(state, render, canvas, precision, ',');
  }
  void Build(std::vector<std::string> formulas) {
    for (std::size_t i = 0; i < formulas.size(); ++i) state.Formulas[i] = formulas[i];
    state.Plotted = true;
  }
  // Rows in the column holding the colour.
  std::vector<int> RowsOf(int column, Color c) const {
    std::vector<int> rows;
    for (int y = 0; y < canvas.Height(); ++y)
      if (canvas.PixelAt(column, y) == c) rows.push_back(y);
    return rows;
  }
  // Whether the colour lies at (x, y) or next to it.
  bool Near(int x, int y, Color c) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (canvas.PixelAt(x + dx, y + dy) == c) return true;
    return false;
  }
  int Count(Color c) const {
    int n = 0;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) n += canvas.PixelAt(x, y) == c;
    return n;
  }
  // Whether the colour lies within one row of the line y = x in this column.
  bool OnDiagonal(int column, Color c) const {
    const int row = static_cast<int>(state.OriginY) - (column - static_cast<int>(state.OriginX));
    for (int y = row - 1; y <= row + 1; ++y)
      if (canvas.PixelAt(column, y) == c) return true;
    return false;
  }

  PlotState state;
  RenderState render;
  RasterCanvas canvas{400, 400};
  std::string precision;
};

TEST_F(CurvesTest, LineThroughTheOriginInRed) {
  Build({"x"});
  const PlotOutcome out = Redraw();
  EXPECT_FALSE(out.Abandoned);
  EXPECT_TRUE(state.Plotted);
  for (int c = 1; c < 399; ++c) EXPECT_TRUE(OnDiagonal(c, kRed)) << "column " << c;
  EXPECT_EQ(canvas.PixelAt(200, 200), kRed);
  ASSERT_TRUE(out.InfoLabel);
  EXPECT_EQ(*out.InfoLabel, "Масштаб - 1:1\nТочность:1000");
  EXPECT_EQ(precision, "1000");
  EXPECT_TRUE(render.PenUp);
  EXPECT_EQ(state.Precision, 1000);
}

TEST_F(CurvesTest, NothingIsPlottedUntilBuilt) {
  state.Formulas[0] = "x";
  const PlotOutcome out = Redraw();
  EXPECT_EQ(Count(kRed), 0);
  ASSERT_TRUE(out.InfoLabel);  // the label is written all the same
  EXPECT_EQ(precision, "1000");
}

TEST_F(CurvesTest, LabelFollowsTheScale) {
  Build({"x"});
  state.ScaleX = state.ScaleY = 40;
  precision = "0500";
  const PlotOutcome out = Redraw();
  ASSERT_TRUE(out.InfoLabel);
  EXPECT_EQ(*out.InfoLabel, "Масштаб - 2:1\nТочность:500");
}

// A wide canvas: at the default precision a sample every 4 pixels, so the
// dashes (10 samples) are 40 pixels and a shading line comes every 84.
TEST_F(CurvesTest, StrictAboveIsDashedWithShadingUpToTheTop) {
  Build({"", ">x"});
  Redraw(4000, 400);
  std::vector<bool> on;
  for (int c = 1800; c < 2200; ++c) on.push_back(OnDiagonal(c, kBlue));
  std::vector<int> runs;  // lengths of alternating runs, starting with the first change
  std::size_t i = 0;
  while (i < on.size() && on[i] == on[0]) ++i;
  while (i < on.size()) {
    std::size_t j = i;
    while (j < on.size() && on[j] == on[i]) ++j;
    if (j < on.size()) runs.push_back(static_cast<int>(j - i));
    i = j;
  }
  ASSERT_GE(runs.size(), 6u);
  for (int r : runs) EXPECT_NEAR(r, 40, 2);

  std::vector<int> shaded;
  for (int c = 1800; c < 2200; ++c) {
    const std::vector<int> rows = RowsOf(c, kRoyalBlue);
    if (rows.empty()) continue;
    shaded.push_back(c);
    EXPECT_EQ(rows.front(), 1) << "shading reaches the top edge, column " << c;
    const int curveRow = 200 - (c - 2000);
    EXPECT_GE(rows.back(), curveRow - 2) << c;
    EXPECT_LE(rows.back(), curveRow + 1) << c;
    EXPECT_TRUE(RowsOf(c, kRoyalBlue).size() + 3 >= static_cast<std::size_t>(curveRow)) << c;
  }
  ASSERT_GE(shaded.size(), 4u);
  for (std::size_t k = 1; k < shaded.size(); ++k) EXPECT_NEAR(shaded[k] - shaded[k - 1], 84, 1);
}

TEST_F(CurvesTest, AtMostBelowIsSolidWithShadingDownToTheBottom) {
  Build({"<=x"});
  Redraw(4000, 400);
  for (int c = 1802; c < 2198; ++c) EXPECT_TRUE(OnDiagonal(c, kRed)) << c;
  std::vector<int> shaded;
  for (int c = 1800; c < 2200; ++c) {
    const std::vector<int> rows = RowsOf(c, kPaleVioletRed);
    if (rows.empty()) continue;
    shaded.push_back(c);
    EXPECT_EQ(rows.back(), 398) << "down to the row above the frame, column " << c;
    EXPECT_EQ(canvas.PixelAt(c, 399), kBlack);
  }
  ASSERT_GE(shaded.size(), 4u);
  for (std::size_t k = 1; k < shaded.size(); ++k) EXPECT_NEAR(shaded[k] - shaded[k - 1], 84, 1);
}

struct RelationCase {
  const char* formula;
  bool dashed;
  bool shaded;
};

void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.formula; }

class RelationTest : public CurvesTest, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(RelationTest, BorderAndShading) {
  Build({GetParam().formula});
  Redraw(4000, 400);
  int gaps = 0;
  for (int c = 1802; c < 2198; ++c) gaps += !OnDiagonal(c, kRed);
  EXPECT_EQ(gaps > 100, GetParam().dashed) << gaps;
  EXPECT_EQ(Count(kPaleVioletRed) > 0, GetParam().shaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, RelationTest,
                         ::testing::Values(RelationCase{"x", false, false},
                                           RelationCase{"=x", false, false},
                                           RelationCase{"=>x", false, false},
                                           RelationCase{"<>x", true, false},
                                           RelationCase{"<x", true, true},
                                           RelationCase{">=x", false, true}));

TEST(SplitRelationTest, TakesTheWholeLeadingRunOfRelationSigns) {
  struct Case {
    std::string formula, relation, body;
  };
  const std::vector<Case> cases{{"x", "", "x"},         {"<=x", "<=", "x"},
                                {"=>x", "=>", "x"},     {"<>x<2", "<>", "x<2"},
                                {"<<==>", "<<==>", ""}, {"sin(x)=", "", "sin(x)="}};
  for (const Case& c : cases) {
    RenderState render;
    EXPECT_EQ(SplitRelation(render, c.formula), c.relation) << c.formula;
    EXPECT_EQ(render.FormulaBody, c.body) << c.formula;
  }
}

TEST_F(CurvesTest, PoleGetsADottedGreenMarkerAndBreaksTheCurve) {
  Build({"1/x"});
  Redraw();
  int markerColumn = -1;
  for (int c = 195; c < 206; ++c)
    if (RowsOf(c, kMarkerGreen).size() > 150) markerColumn = c;
  ASSERT_GE(markerColumn, 200) << "marker right of the pole";
  const std::vector<int> rows = RowsOf(markerColumn, kMarkerGreen);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    const int gap = rows[k] - rows[k - 1];
    EXPECT_TRUE(gap == 2 || gap > 2) << "dotted, row " << rows[k];
  }
  EXPECT_LE(rows.front(), 2);
  EXPECT_GE(rows.back(), 396);
  // No red joins the two branches across the middle.
  for (int c = 197; c < 203; ++c)
    for (int r = 150; r < 250; ++r) EXPECT_NE(canvas.PixelAt(c, r), kRed) << c << "," << r;
  EXPECT_TRUE(Near(220, 180, kRed));
  EXPECT_TRUE(Near(180, 220, kRed));
}

TEST_F(CurvesTest, SquareRootStartsAtTheOriginWithoutAMarker) {
  Build({"sqrt(x)"});
  Redraw();
  for (int c = 1; c < 199; ++c) EXPECT_TRUE(RowsOf(c, kRed).empty()) << c;
  EXPECT_FALSE(RowsOf(201, kRed).empty());
  EXPECT_TRUE(Near(280, 160, kRed));  // x = 4, y = 2
  EXPECT_EQ(Count(kMarkerGreen), 0);
}

TEST_F(CurvesTest, BadFormulaAbandonsThePlotAfterTheGoodOnes) {
  Build({"x", "0-x", "abc", "x^2"});
  const PlotOutcome out = Redraw();
  EXPECT_TRUE(out.Abandoned);
  EXPECT_FALSE(out.InfoLabel);
  EXPECT_FALSE(state.Plotted);
  EXPECT_TRUE(render.PenUp);
  EXPECT_FALSE(state.Asymptote);
  EXPECT_TRUE(OnDiagonal(230, kRed));
  EXPECT_TRUE(Near(230, 230, kBlue));
  EXPECT_EQ(Count(Color{165, 42, 42}), 0) << "y4 is not plotted";

  // The next drawing shows the grid only and reports nothing.
  const PlotOutcome again = Redraw();
  EXPECT_FALSE(again.Abandoned);
  EXPECT_EQ(Count(kRed), 0);
}

struct EngineErrorCase {
  const char* formula;
  bool abandoned;
  bool drawsAtOrigin;  // the curve passes (or is joined) through the origin
};

void PrintTo(const EngineErrorCase& c, std::ostream* os) { *os << c.formula; }

class EngineErrorTest : public CurvesTest,
                        public ::testing::WithParamInterface<EngineErrorCase> {};

TEST_P(EngineErrorTest, IsHandledAsItsKindRequires) {
  const EngineErrorCase c = GetParam();
  Build({c.formula});
  const PlotOutcome out = Redraw();
  EXPECT_EQ(out.Abandoned, c.abandoned);
  EXPECT_EQ(state.Plotted, !c.abandoned);
  EXPECT_EQ(out.InfoLabel.has_value(), !c.abandoned);
  if (!c.abandoned) {
    bool origin = false;
    for (int y = 198; y <= 202; ++y) origin |= canvas.PixelAt(200, y) == kRed;
    EXPECT_EQ(origin, c.drawsAtOrigin);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineErrorTest,
    ::testing::Values(
        // Division by zero for |x| < 1: skipped, the curve joins across.
        EngineErrorCase{"x+0*cth(x\\1)", false, true},
        // 0 \ 0 for |x| < 1: an undefined point, the curve breaks.
        EngineErrorCase{"x+0*((x\\1)\\(x\\1))", false, false},
        // Too large beyond |x| of about 0.9: undefined there, drawn near 0.
        EngineErrorCase{"sh(x*100)", false, true},
        EngineErrorCase{"sin()", true, false},     // range error while evaluating
        EngineErrorCase{"1,2,3", true, false},     // not one number
        EngineErrorCase{"2;3", true, false},       // two values left
        EngineErrorCase{"<=", false, false}));     // relation signs only: nothing

TEST_F(CurvesTest, PrecisionTextIsReadAndShownBack) {
  struct Case {
    std::string text, shown;
  };
  const std::string max = std::to_string(kMaxPrecision);
  const std::vector<Case> cases{{"", "1000"},        {"0500", "500"},   {"abc", "1000"},
                                {"12.5", "1000"},    {"0", "1000"},     {"-300", "1000"},
                                {"+250", "250"},     {"100", "100"},    {max, max},
                                {std::to_string(kMaxPrecision + 1), max},
                                {"99999999999999999999", max}};
  Build({"x"});
  for (const Case& c : cases) {
    precision = c.text;
    const PlotOutcome out = Redraw(50, 50);
    EXPECT_EQ(precision, c.shown) << c.text;
    ASSERT_TRUE(out.InfoLabel);
    EXPECT_EQ(*out.InfoLabel, "Масштаб - 1:1\nТочность:" + c.shown);
  }
}

// Views where float x can no longer advance, or where the step falls below
// 0.0001 around x = 0: every redraw must end.
struct ExtremeView {
  float scale, shiftX;
  const char* precision;
};

void PrintTo(const ExtremeView& c, std::ostream* os) { *os << "scale " << c.scale << " shift " << c.shiftX << " precision " << c.precision; }

class ExtremeViewTest : public CurvesTest, public ::testing::WithParamInterface<ExtremeView> {};

TEST_P(ExtremeViewTest, RedrawEnds) {
  const ExtremeView v = GetParam();
  Build({"x", ">sin(x)", "1/x", "<=x^2", "ln(x)", "tg(x)", "sqrt(x)", "abs(x)", "<>x", "cos(x)"});
  state.ScaleX = state.ScaleY = v.scale;
  state.ShiftX = v.shiftX;
  precision = v.precision;
  const PlotOutcome out = Redraw(389, 407);
  EXPECT_FALSE(out.Abandoned);
  EXPECT_TRUE(state.Plotted);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeViewTest,
                         ::testing::Values(ExtremeView{20 * 5000, 1e8f, "1000"},
                                           ExtremeView{20 * 5000, -1e8f, "100000"},
                                           ExtremeView{20, -1e8f, "100000"},
                                           ExtremeView{20, 1e9f, "1000"},
                                           ExtremeView{20, -1e30f, "1000"},
                                           ExtremeView{20, 1e30f, "1000"},
                                           ExtremeView{4000, 0, "1000"},
                                           ExtremeView{20 * 5000, 0, "20000"},
                                           ExtremeView{1e9f, 0, "200000"}));

TEST_F(CurvesTest, DeepZoomStillDrawsTheCurve) {
  // A step below 0.0001: the samples just right of 0 cannot go to the engine
  // (their x needs the exponent form), so the curve joins 0 to x = 0.0001.
  Build({"x"});
  state.ScaleX = state.ScaleY = 20 * 5000;
  precision = "10000";
  Redraw();
  for (int c = 5; c < 395; c += 5) EXPECT_TRUE(OnDiagonal(c, kRed)) << c;
}

TEST(ExponentFormTest, SampleResetMatchesTheNumberFormat) {
  // The plotter tests the sample x numerically; it must agree with the text.
  const std::vector<float> xs{0,       1e-4f,   9.99999e-5f, 1.0001e-4f, -5e-5f, 3e-20f,
                              1e15f,   9.99e14f, -1e15f,     -2e16f,     1.5f,   -0.25f,
                              1e-38f,  123456.7f};
  for (const float x : xs) {
    const bool exponent = FormatGeneral(x, ',').find('E') != std::string::npos;
    const double a = std::fabs(static_cast<double>(x));
    EXPECT_EQ(exponent, (a > 0 && a < 1e-4) || a >= 1e15) << x;
  }
}

// The counters of the dash and shading rhythms, fed point by point.
TEST(PlotPointTest, DashAndShadingCountersRunTheirRhythms) {
  PlotState state;
  state.Precision = 1000;  // d = 10
  state.ShadeColor = {65, 105, 225};
  state.OriginX = state.OriginY = 50;
  RenderState render;
  render.Relation = ">";
  RecordingCanvas canvas(100, 100);
  std::vector<std::int32_t> dash, shade;
  for (int k = 0; k < 84; ++k) {
    PlotPoint(state, render, canvas, 0.1f * static_cast<float>(k), 0);
    dash.push_back(render.DashCounter);
    shade.push_back(render.ShadeCounter);
  }
  for (std::size_t k = 20; k < dash.size(); ++k) EXPECT_EQ(dash[k], dash[k - 20]) << k;
  for (std::size_t k = 21; k < shade.size(); ++k) EXPECT_EQ(shade[k], shade[k - 21]) << k;
  int lines = 0;
  for (const auto& l : canvas.lines) lines += l.color == kRoyalBlue;
  EXPECT_EQ(lines, 4);  // shading lines at every 21st point after the first
  EXPECT_EQ(canvas.pen(), kBlack);
  EXPECT_EQ(canvas.style(), PenStyle::Solid);
}

TEST(PlotPointTest, LowPrecisionDrawsAStrictBorderSolidAndShadesOnce) {
  PlotState state;
  state.Precision = 50;  // d = 0
  state.ShadeColor = {65, 105, 225};
  RenderState render;
  render.Relation = "<";
  RecordingCanvas canvas(100, 100);
  for (int k = 0; k < 200; ++k) PlotPoint(state, render, canvas, 0.1f * static_cast<float>(k), 0);
  EXPECT_EQ(render.DashCounter, 0);
  EXPECT_EQ(render.ShadeCounter, 1);
  int shading = 0;
  for (const auto& l : canvas.lines) shading += l.color == kRoyalBlue;
  EXPECT_EQ(shading, 1);
}


// The curve code hands the pen to the canvas only when a line needs it; the
// canvas still ends with the pen the last point left, and a drawing that
// reaches no point leaves the pen alone.
class PlotCurvesPenTest : public ::testing::Test {
 protected:
  void Draw(const std::string& formula) {
    state.Formulas = {};
    state.Formulas[0] = formula;
    state.Plotted = true;
    ClearGraph(state, render, canvas, ',');
    canvas.lines.clear();  // the grid's
    canvas.SetPenColor(kBlue);
    canvas.SetPenStyle(PenStyle::Dotted);
    PlotCurves(state, render, canvas, precision, ',');
  }
  PlotState state;
  RenderState render;
  RecordingCanvas canvas{389, 407};
  std::string precision;
};

TEST_F(PlotCurvesPenTest, ADrawnLastPointLeavesTheBlackSolidPen) {
  Draw("x");
  EXPECT_EQ(canvas.pen(), kBlack);
  EXPECT_EQ(canvas.style(), PenStyle::Solid);
  ASSERT_GT(canvas.lines.size(), 2u);
  // The first point sets only the colour: the first line keeps the style the
  // canvas had; every point that draws resets it to solid after its line.
  EXPECT_EQ(canvas.lines[0].style, PenStyle::Dotted);
  for (std::size_t k = 0; k < canvas.lines.size(); ++k) {
    EXPECT_EQ(canvas.lines[k].color, kRed) << k;
    if (k > 0) {
      EXPECT_EQ(canvas.lines[k].style, PenStyle::Solid) << k;
    }
  }
}

TEST_F(PlotCurvesPenTest, NoPointLeavesThePenAlone) {
  Draw("sqrt(0-x*x-1)");
  EXPECT_TRUE(canvas.lines.empty());
  EXPECT_EQ(canvas.pen(), kBlue);
  EXPECT_EQ(canvas.style(), PenStyle::Dotted);
}

TEST_F(PlotCurvesPenTest, ALastPointAfterAGapLeavesTheCurveColourAndTheStyle) {
  // Every x of the view positive, so the samples are plain steps from XFrom.
  state.ShiftX = -300;
  Draw("x");
  ASSERT_GT(render.XFrom, 0);
  float previous = render.XFrom;
  float last = render.XFrom;
  for (float x = render.XFrom; x <= render.XTo; x += state.StepX) {
    previous = last;
    last = x;
  }
  // Defined at the last sample only: that point only moves the pen there.
  char cut[32];
  std::snprintf(cut, sizeof cut, "%.4f", (static_cast<double>(previous) + last) / 2);
  std::string formula = std::string("sqrt(x-") + cut + ")";
  std::replace(formula.begin(), formula.end(), '.', ',');
  Draw(formula);
  EXPECT_TRUE(canvas.lines.empty()) << formula;
  EXPECT_EQ(canvas.pen(), kRed) << formula;
  EXPECT_EQ(canvas.style(), PenStyle::Dotted) << formula;
}

}  // namespace
}  // namespace plotter
