// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plotter/render/render.h"
#include "plotter/render/tests/recording_canvas.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {
namespace {

using testing::RecordingCanvas;

// Checks the grid drawing in two ways: ClearGraph paints a raster canvas whose pixels are read
// back, and DrawGrid feeds a recording canvas whose lines and texts are compared as coordinates.
// Both take the shift, scale and trig flag from the plot state and leave the computed origin and
// tick step behind, so the tests set those inputs before drawing and read the results after it.
// The later tests move the origin far off the canvas. There the expected picture comes either from
// arithmetic on the origin or from LiteralGrid, which walks each step from the origin and serves
// as the reference.
constexpr Color kGrey{211, 211, 211};
constexpr int kW = 389;
constexpr int kH = 407;

// The grid's grey of 211 fails this test while black passes, so a label can be told from the grid
// lines behind it.
bool Dark(Color c) { return c.r < 128 && c.g < 128 && c.b < 128; }

// The right and bottom bounds are exclusive. Axes and ticks count as dark too, so a rectangle
// meant to find labels has to keep clear of them.
bool AnyDark(const RasterCanvas& canvas, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Dark(canvas.PixelAt(x, y))) return true;
  return false;
}

std::vector<std::string> TextsOf(const RecordingCanvas& canvas) {
  std::vector<std::string> out;
  for (const auto& t : canvas.texts) out.push_back(t.text);
  return out;
}

class GridTest : public ::testing::Test {
 protected:
  // Both shifts are overwritten on each call, so Draw() recentres the view, while a scale or trig
  // flag set beforehand stays in force.
  RasterCanvas& Draw(float shiftX = 0, float shiftY = 0) {
    state.ShiftX = shiftX;
    state.ShiftY = shiftY;
    ClearGraph(state, render, canvas, ',');
    return canvas;
  }
  // The shift of an earlier Draw is not inherited: a test that wants the same panned view must
  // pass it again.
  RecordingCanvas Record(float shiftX = 0, float shiftY = 0, int w = kW, int h = kH) {
    state.ShiftX = shiftX;
    state.ShiftY = shiftY;
    RecordingCanvas rec(w, h);
    DrawGrid(state, render, rec, ',');
    return rec;
  }

  PlotState state;
  RenderState render;
  RasterCanvas canvas{kW, kH};
};

TEST_F(GridTest, DefaultViewHasItsOriginAtTheCentreAndAGridEvery20Pixels) {
  Draw();
  // Half of 389 and of 407 in integer division gives 194 and 203.
  EXPECT_EQ(state.OriginX, 194);
  EXPECT_EQ(state.OriginY, 203);
  EXPECT_EQ(render.TickStep, 20);
  for (int i = 0; i < kH; i += 7) {
    EXPECT_EQ(canvas.PixelAt(0, i), kBlack);
    EXPECT_EQ(canvas.PixelAt(kW - 1, i), kBlack);
  }
  for (int i = 0; i < kW; i += 7) {
    EXPECT_EQ(canvas.PixelAt(i, 0), kBlack) << i;
    EXPECT_EQ(canvas.PixelAt(i, kH - 1), kBlack) << i;
  }
  // Row 37 and column 37 cross no grid line, tick or label.
  for (int c = 1; c < kW - 1; ++c) {
    // A remainder of zero marks grid columns on both sides of the origin, since -180 % 20 is 0
    // just as 180 % 20 is.
    const Color expected = c == 194 ? kBlack : (c - 194) % 20 == 0 ? kGrey : kWhite;
    EXPECT_EQ(canvas.PixelAt(c, 37), expected) << "column " << c;
  }
  for (int r = 1; r < kH - 1; ++r) {
    const Color expected = r == 203 ? kBlack : (r - 203) % 20 == 0 ? kGrey : kWhite;
    EXPECT_EQ(canvas.PixelAt(37, r), expected) << "row " << r;
  }
}

TEST_F(GridTest, DefaultViewTicksAreSixPixelsCentredOnTheAxes) {
  Draw();
  for (int t = 14; t < kW; t += 20) {
    // A tick runs from 203 - 3 to 203 + 3 and its end pixel is not painted, which leaves rows 200
    // to 205.
    for (int r = 200; r < 206; ++r) EXPECT_EQ(canvas.PixelAt(t, r), kBlack) << t << "," << r;
    // At column 194 the y axis itself is black in row 199, so the check above the tick would fail
    // there.
    if (t != 194) {
      EXPECT_NE(canvas.PixelAt(t, 199), kBlack) << t;
    }
  }
  for (int t = 3; t < kH; t += 20) {
    for (int c = 191; c < 197; ++c) EXPECT_EQ(canvas.PixelAt(c, t), kBlack) << c << "," << t;
    if (t != 203) {
      EXPECT_NE(canvas.PixelAt(197, t), kBlack) << t;
    }
  }
}

TEST_F(GridTest, DefaultViewLabelsRunRightOfTheOriginOnly) {
  Draw();
  for (int a = 194; a < kW - 10; a += 20)
    EXPECT_TRUE(AnyDark(canvas, a - 2, 206, a + 6, 220)) << "label at " << a;
  // The rectangle starts inside the frame and ends before column 191, where the ticks of the y
  // axis begin.
  EXPECT_FALSE(AnyDark(canvas, 2, 206, 190, 222)) << "labels left of the origin";
  // Columns from 197 clear the y axis ticks, rows from 16 clear the letter "y", and stopping at
  // column 376 and row 199 clears the letter "x" and the x axis ticks.
  EXPECT_FALSE(AnyDark(canvas, 197, 16, 376, 199)) << "labels on the y axis";

  const RecordingCanvas rec = Record();
  const std::vector<std::string> expected{"x", "y", "0", "1", "2", "3", "4",
                                          "5", "6", "7", "8", "9"};
  EXPECT_EQ(TextsOf(rec), expected);
  // The first two texts are the axis letters. The numbers follow, each 2 pixels left of its tick:
  // 194 - 2 = 192 for "0".
  for (std::size_t k = 2; k < rec.texts.size(); ++k) {
    EXPECT_EQ(rec.texts[k].x, 192 + 20.0 * static_cast<double>(k - 2));
    EXPECT_EQ(rec.texts[k].y, 206);
  }
  EXPECT_EQ(rec.texts[0], (RecordingCanvas::Text{kW - 10, 190, "x"}));
  EXPECT_EQ(rec.texts[1], (RecordingCanvas::Text{199, 1, "y"}));
}

TEST_F(GridTest, ZoomedInTicksAndLabelsFollowTheScaleWhileTheGridStays) {
  state.ScaleX = state.ScaleY = 40;
  Draw();
  EXPECT_EQ(canvas.PixelAt(214, 37), kGrey);
  // Ticks are now 40 apart, at 194 and 234, so column 214 shows just its grid line in a row where
  // a tick would be black.
  EXPECT_EQ(canvas.PixelAt(214, 200), kGrey);  // no tick between the labels
  EXPECT_EQ(canvas.PixelAt(234, 200), kBlack);
  const RecordingCanvas rec = Record();
  EXPECT_EQ(TextsOf(rec), (std::vector<std::string>{"x", "y", "0", "1", "2", "3", "4"}));
}

TEST_F(GridTest, TrigMarksDriftFromTheLabels) {
  // Tick positions are cut to whole pixels after each step of 62.83, giving 194, 256, 318, 380.
  // Label positions add up unrounded, giving 194, 256.83, 319.66, 382.49, and are cut only after 2
  // is subtracted: 192, 254, 317, 380.
  state.TrigMarks = true;
  Draw();
  EXPECT_FLOAT_EQ(render.TickStep, 62.831852f);
  // Row 204: below the axis and below the cell of the letter "x".
  for (int t : {194, 256, 318, 380, 131, 68, 5}) {
    EXPECT_EQ(canvas.PixelAt(t, 204), kBlack) << "x tick " << t;
  }
  // Rounding 256.83 instead of truncating it would put the tick here.
  EXPECT_NE(canvas.PixelAt(257, 204), kBlack);
  EXPECT_NE(canvas.PixelAt(130, 204), kBlack);
  for (int t : {203, 265, 327, 389, 140, 77, 14}) {
    EXPECT_EQ(canvas.PixelAt(192, t), kBlack) << "y tick " << t;
  }
  EXPECT_NE(canvas.PixelAt(192, 266), kBlack);
  EXPECT_NE(canvas.PixelAt(192, 139), kBlack);

  const RecordingCanvas rec = Record();
  const std::vector<RecordingCanvas::Text> expected{
      {kW - 10, 190, "x"}, {199, 1, "y"}, {192, 206, "0"},
      {254, 206, "п"},     {317, 206, "2п"}, {380, 206, "3п"}};
  EXPECT_EQ(rec.texts, expected);
  for (int a : {192, 254, 317, 380}) EXPECT_TRUE(AnyDark(canvas, a, 206, a + 8, 220)) << a;
}

TEST_F(GridTest, OriginPannedOffTheLeftEdge) {
  // 194 - 234 puts the origin at -40, so the first label on the canvas belongs to column 0 and
  // reads (0 + 40) / 20 = 2.
  Draw(-194 - 40);
  EXPECT_EQ(state.OriginX, -40);
  for (int c = 1; c < kW - 1; ++c) {
    EXPECT_EQ(canvas.PixelAt(c, 37), c % 20 == 0 ? kGrey : kWhite) << c;
    EXPECT_NE(canvas.PixelAt(c, 100), kBlack) << "no y axis inside, column " << c;
  }
  const RecordingCanvas rec = Record(-194 - 40);
  std::vector<RecordingCanvas::Text> visible;
  // The row test drops the axis letters, and the column test drops labels recorded left of the
  // canvas.
  for (const auto& t : rec.texts)
    if (t.x >= -2 && t.y == 206) visible.push_back(t);
  ASSERT_GE(visible.size(), 3u);
  EXPECT_EQ(visible[0], (RecordingCanvas::Text{-2, 206, "2"}));
  EXPECT_EQ(visible[1], (RecordingCanvas::Text{18, 206, "3"}));
  EXPECT_EQ(visible.back(), (RecordingCanvas::Text{378, 206, "21"}));
  EXPECT_TRUE(AnyDark(canvas, 18, 206, 26, 220));
}

TEST_F(GridTest, OriginBeyondTheRightEdgeHasNoLabels) {
  // The origin lands at 494, past the width of 389, and labels run only to the right of it.
  const RecordingCanvas rec = Record(300);
  EXPECT_EQ(TextsOf(rec), (std::vector<std::string>{"x", "y"}));
}

TEST_F(GridTest, NegativeFractionalOriginIsTruncatedTowardsZero) {
  // The origin -30.5 becomes -30, not -31, so the grid columns are 10, 30, 50 and so on.
  Draw(-194 - 30.5f);
  EXPECT_EQ(state.OriginX, -30.5f);
  for (int c = 1; c < kW - 1; ++c)
    EXPECT_EQ(canvas.PixelAt(c, 37), (c + 30) % 20 == 0 ? kGrey : kWhite) << c;
}

// Views thousands of pans away: the loops must not walk the invisible
// stretch, and what is inside still follows the hidden origin.
struct FarView {
  float shiftX, shiftY;
  bool trig;
};

void PrintTo(const FarView& c, std::ostream* os) { *os << "shift " << c.shiftX << "," << c.shiftY << (c.trig ? " trig" : ""); }

class FarOriginTest : public ::testing::TestWithParam<FarView> {};

// No time limit is asserted: a loop stepping by 20 from an origin near 1e30 would show up as a
// test that does not finish.
TEST_P(FarOriginTest, DrawsPromptlyWithTheGridAnchoredAtTheHiddenOrigin) {
  const FarView v = GetParam();
  PlotState state;
  state.ShiftX = v.shiftX;
  state.ShiftY = v.shiftY;
  state.TrigMarks = v.trig;
  RenderState render;
  RasterCanvas canvas(kW, kH);
  ClearGraph(state, render, canvas, ',');
  // Works in double because origins up to FLT_MAX do not fit a 64-bit integer. fmod keeps the sign
  // of its operand, so a negative result is moved up by 20: -30.5 gives -30, then -10, then 10.
  const auto residue = [](float origin) {
    const double r = std::fmod(std::trunc(static_cast<double>(origin)), 20.0);
    return static_cast<int>(r < 0 ? r + 20 : r);
  };
  const int cx = residue(state.OriginX), cy = residue(state.OriginY);
  // A row and a column away from the grid lines, the axes and the labels.
  const int row = (cy + 7) % 20 + 40, col = (cx + 7) % 20 + 40;
  for (int c = 2; c < kW - 2; ++c)
    EXPECT_EQ(canvas.PixelAt(c, row), (c - cx) % 20 == 0 ? kGrey : kWhite) << c;
  for (int r = 2; r < kH - 2; ++r)
    EXPECT_EQ(canvas.PixelAt(col, r), (r - cy) % 20 == 0 ? kGrey : kWhite) << r;
  // (The column-0 and row-0 frame may carry a grid line, as the loops draw it.)
  EXPECT_EQ(canvas.PixelAt(kW - 1, kH - 5), kBlack);
  EXPECT_EQ(canvas.PixelAt(kW - 5, kH - 1), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Cases, FarOriginTest,
                         ::testing::Values(FarView{1e9f, 5e8f, false}, FarView{-1e9f, -3e8f, true},
                                           FarView{1e9f + 123, -1e9f, true},
                                           FarView{-1e30f, 1e30f, false},
                                           FarView{1e30f, -3e37f, true},
                                           FarView{FLT_MAX, -FLT_MAX, true},
                                           FarView{-FLT_MAX, FLT_MAX, false}));

// Tests the bounding box, so a line with both ends outside still counts when it spans the canvas,
// as an axis does.
bool Visible(const RecordingCanvas::Line& l, int w, int h) {
  return std::min(l.x0, l.x1) < w && std::max(l.x0, l.x1) >= 0 && std::min(l.y0, l.y1) < h &&
         std::max(l.y0, l.y1) >= 0;
}

// The plain loops of the grid, written out step by step: the drawing must show
// exactly what they would wherever they reach the canvas.
class LiteralGrid {
 public:
  // Keeps a reference to the state and reads it in Run, so the state must outlive this object. Run
  // appends to the lists and is meant to be called once per object.
  LiteralGrid(const PlotState& s, int w, int h) : s_(s), w_(w), h_(h) {}

  void Run() {
    const float ox = static_cast<float>(w_ / 2 + static_cast<long double>(s_.ShiftX));
    const float oy = static_cast<float>(h_ / 2 + static_cast<long double>(s_.ShiftY));
    // The cast needs an origin within the 64-bit range, which limits the views this class can
    // replay.
    const auto tox = static_cast<std::int64_t>(ox), toy = static_cast<std::int64_t>(oy);
    const auto tr = [](long double v) { return static_cast<double>(std::trunc(v)); };
    // The order of these loops matters, because the test compares the line lists element by
    // element. Both directions start at the origin, so an origin inside the canvas yields its grid
    // line twice.
    for (auto c = tox; c < w_; c += 20)
      if (c < w_ - 1) Line(c, 1, c, h_ - 1);
    for (auto c = tox; c > 0; c -= 20)
      if (c > 1) Line(c, 1, c, h_ - 1);
    for (auto r = toy; r < h_; r += 20)
      if (r < h_ - 1) Line(1, r, w_ - 1, r);
    for (auto r = toy; r > 0; r -= 20)
      if (r > 1) Line(1, r, w_ - 1, r);
    Line(tox, 0, tox, h_);
    Line(0, toy, w_, toy);
    const float step =
        s_.TrigMarks ? static_cast<float>(3.141592653589793L * s_.ScaleX) : s_.ScaleX;
    const double y0 = tr(oy - 3.0L), y1 = tr(oy + 3.0L), x0 = tr(ox - 3.0L), x1 = tr(ox + 3.0L);
    for (auto t = tox; t < w_; t = Next(t, step)) Line(t, y0, t, y1);
    for (auto t = tox; t > 0; t = Next(t, -step)) Line(t, y0, t, y1);
    for (auto t = toy; t < h_; t = Next(t, step)) Line(x0, t, x1, t);
    for (auto t = toy; t > 0; t = Next(t, -step)) Line(x0, t, x1, t);
    Line(w_, toy, w_ - 10, tr(oy - 2.0L));
    Line(w_, toy, w_ - 10, tr(oy + 2.0L));
    Line(tox, 0, tr(ox - 2.0L), 10);
    Line(tox, 0, tr(ox + 2.0L), 10);
    // The sum is narrowed to float at each step on purpose, since the rounding shifts far labels.
    // Near -1e8 floats are 8 apart, so adding 20 really moves by 16 or 24.
    for (float a = ox; static_cast<long double>(w_) > a; a = static_cast<float>(static_cast<long double>(a) + step))
      if (a > -200) labels.push_back(tr(a - 2.0L));
  }

  std::vector<RecordingCanvas::Line> lines;
  std::vector<double> labels;

 private:
  // Truncating after each step makes the fractions vanish one by one instead of adding up. A
  // forward step below 1 would leave a positive t unchanged and its loop would not end.
  static std::int64_t Next(std::int64_t t, float step) {
    return static_cast<std::int64_t>(std::trunc(static_cast<long double>(t) + step));
  }
  // Colour and style are fixed, as the reference is about positions; lines wholly off the canvas
  // are dropped here.
  void Line(long double ax, long double ay, long double bx, long double by) {
    const auto d = [](long double v) { return static_cast<double>(v); };
    const RecordingCanvas::Line l{d(ax), d(ay), d(bx), d(by), kBlack, PenStyle::Solid};
    if (Visible(l, w_, h_)) lines.push_back(l);
  }
  const PlotState& s_;
  int w_, h_;
};

// Unlike FarView, these shifts stay around 1e8 or below, because LiteralGrid really takes each
// step: 1e8 pixels at 20 each is five million steps per loop.
struct LiteralView {
  float shiftX, shiftY, scale;
  bool trig;
};

void PrintTo(const LiteralView& c, std::ostream* os) { *os << "shift " << c.shiftX << "," << c.shiftY << " scale " << c.scale << (c.trig ? " trig" : ""); }

class SkippingTest : public ::testing::TestWithParam<LiteralView> {};

TEST_P(SkippingTest, DrawsWhatTheStepByStepLoopsDraw) {
  const LiteralView v = GetParam();
  PlotState state;
  state.ShiftX = v.shiftX;
  state.ShiftY = v.shiftY;
  state.ScaleX = state.ScaleY = v.scale;
  state.TrigMarks = v.trig;
  RenderState render;
  RecordingCanvas rec(kW, kH);
  DrawGrid(state, render, rec, ',');
  // The reference derives the origin from the shifts rather than from what DrawGrid stored, so a
  // wrong origin shows up as a difference too.
  LiteralGrid literal(state, kW, kH);
  literal.Run();

  std::vector<RecordingCanvas::Line> drawn, expected;
  for (auto l : rec.lines) {
    // Grey grid lines are recoloured to match the all-black reference; the recorded style is left
    // as it is.
    l.color = kBlack;
    if (Visible(l, kW, kH)) drawn.push_back(l);
  }
  for (const auto& l : literal.lines)
    if (Visible(l, kW, kH)) expected.push_back(l);
  EXPECT_EQ(drawn, expected);

  // Labels far to the left are cut from both lists, since a drawing that skips the hidden stretch
  // need not emit them.
  std::vector<double> drawnLabels, expectedLabels;
  for (std::size_t k = 2; k < rec.texts.size(); ++k)
    if (rec.texts[k].x > -200) drawnLabels.push_back(rec.texts[k].x);
  for (const double x : literal.labels)
    if (x > -200) expectedLabels.push_back(x);
  EXPECT_EQ(drawnLabels, expectedLabels);
  // Without this, two empty lists would compare equal and the label check would prove nothing.
  EXPECT_FALSE(expectedLabels.empty());
}

// Each shiftX is negative, so the labels run into the canvas from the left. With -6911400 at scale
// 100000 a trig step is about 314159 pixels, and the 22nd one from the origin lands near column
// 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkippingTest,
    ::testing::Values(LiteralView{-1e6f - 0.5f, 3e5f, 20, false},
                      LiteralView{-3.3e7f, -2e6f, 20, true}, LiteralView{-1e8f, 0, 20, false},
                      LiteralView{-1e8f + 40, 1e8f, 40, true},
                      LiteralView{-4.4e7f, -5e7f, 100, true},
                      LiteralView{-6911400, 7e6f, 20 * 5000, true},
                      LiteralView{-123456.75f, 654321, 60, false}));

}  // namespace
}  // namespace plotter
