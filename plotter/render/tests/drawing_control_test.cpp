// SPDX-License-Identifier: GPL-3.0-or-later
// PlotCurves with a control, run on a thread of its own: it draws exactly what
// the plain call draws, counts its samples, and stops when asked.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <atomic>
#include <string>
#include <thread>

#include "plotter/formula/compiled_formula.h"
#include "plotter/render/render.h"
#include "plotter/render/tests/long_formula.h"
#include "plotter/render/tests/state_equality.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {
namespace {

using testing::ExpectSameRender;
using testing::ExpectSameState;
using testing::LongIdentity;

struct Drawing {
  PlotState state;
  RenderState render;
  RasterCanvas canvas{300, 200};
  std::string precision;
  PlotOutcome outcome;
};

// The grid drawn, the curves not yet; `drawnBefore` draws them once first, so
// that the counters come in at some phase.
Drawing Prepared(const std::array<std::string, kSlotCount>& formulas, const std::string& precision,
                 bool drawnBefore = true, float scale = 20) {
  Drawing d;
  d.state.ScaleX = d.state.ScaleY = scale;
  d.state.Formulas = formulas;
  d.state.Plotted = true;
  d.precision = precision;
  if (drawnBefore) {
    ClearGraph(d.state, d.render, d.canvas, ',');
    PlotCurves(d.state, d.render, d.canvas, d.precision, ',');
  }
  ClearGraph(d.state, d.render, d.canvas, ',');
  d.state.Plotted = true;  // as "Строить!" sets it, after an abandoned plot too
  return d;
}

struct ControlCase {
  const char* name;
  std::array<std::string, kSlotCount> formulas;
  const char* precision;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class OnAWorkerTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(OnAWorkerTest, DrawsWhatThePlainCallDraws) {
  const ControlCase& c = GetParam();
  Drawing plain = Prepared(c.formulas, c.precision);
  Drawing worker = plain;
  plain.outcome = PlotCurves(plain.state, plain.render, plain.canvas, plain.precision, ',');

  DrawControl control;
  std::thread([&] {
    worker.outcome = PlotCurves(worker.state, worker.render, worker.canvas, worker.precision, ',', &control);
  }).join();

  EXPECT_TRUE(plain.canvas.Image() == worker.canvas.Image()) << "pixel for pixel";
  ExpectSameState(plain.state, worker.state);
  ExpectSameRender(plain.render, worker.render);
  EXPECT_EQ(plain.precision, worker.precision);
  EXPECT_EQ(plain.outcome.Abandoned, worker.outcome.Abandoned);
  EXPECT_EQ(plain.outcome.InfoLabel, worker.outcome.InfoLabel);
  EXPECT_FALSE(worker.outcome.Cancelled);

  // Planned counts Precision + 1 samples per slot with a body; the float
  // walk may drop the last one, and an abandoned plot stops early.
  int drawn = 0;
  for (const std::string& f : c.formulas) drawn += f.find_first_not_of("<>=") != std::string::npos;
  EXPECT_EQ(control.Planned.load(), drawn * (static_cast<std::int64_t>(plain.state.Precision) + 1));
  EXPECT_LE(control.Done.load(), control.Planned.load());
  if (!plain.outcome.Abandoned) {
    EXPECT_GE(control.Done.load(), control.Planned.load() - drawn);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnAWorkerTest,
    ::testing::Values(ControlCase{"Line", {"x"}, ""},
                      ControlCase{"Relations", {">x", "<=x*2", "<>x-1", "=>x+3", "<x/2", ">=x^2-4"}, ""},
                      ControlCase{"PoleAndRoot", {"1/x", "sqrt(x)", "tan(x)"}, "700"},
                      ControlCase{"BadAfterGoodOnes", {"x", "x^2", "abc", "x+1"}, ""},
                      ControlCase{"LowPrecision", {"<x", ">x^2"}, "50"},
                      ControlCase{"OnlyRelationSigns", {"<=", "x"}, "0500"},
                      ControlCase{"AllTenSlots", {"x", "-x", "x^2", "<x", ">x", "1/x", "sin(x)", "cos(x)", "<>x", "x^3"},
                                  "333"}),
    [](const ::testing::TestParamInfo<ControlCase>& param) { return std::string(param.param.name); });

TEST(DrawControlTest, CancelledBeforeTheFirstSampleDrawsNothing) {
  Drawing d = Prepared({"x", ">x"}, "");
  const QImage grid = d.canvas.Image().copy();
  DrawControl control;
  control.Cancel = true;
  const PlotOutcome outcome = PlotCurves(d.state, d.render, d.canvas, d.precision, ',', &control);
  EXPECT_TRUE(outcome.Cancelled);
  EXPECT_FALSE(outcome.Abandoned);
  EXPECT_FALSE(outcome.InfoLabel) << "the label keeps its text";
  EXPECT_TRUE(d.state.Plotted);
  EXPECT_EQ(control.Done.load(), 0);
  EXPECT_TRUE(d.canvas.Image() == grid);
}

TEST(DrawControlTest, ALongDrawingStopsSoonAfterTheCancel) {
  // Thousands of samples of a formula that takes a while at each: seconds in all.
  Drawing d = Prepared({LongIdentity(20000)}, "100000", false);
  DrawControl control;
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    d.outcome = PlotCurves(d.state, d.render, d.canvas, d.precision, ',', &control);
    ended = true;
  });
  while (control.Done.load() < 3) std::this_thread::yield();
  EXPECT_FALSE(ended.load()) << "the drawing is far from its end";
  control.Cancel = true;
  worker.join();
  EXPECT_TRUE(d.outcome.Cancelled);
  EXPECT_LT(control.Done.load(), control.Planned.load());
}

}  // namespace
}  // namespace plotter

namespace plotter {
namespace {

// Sampled on several threads, drawn in slot order: the same picture, state
// and counters as on one, the first error in slot order included.
struct ThreadsCase {
  const char* name;
  std::array<std::string, kSlotCount> formulas;
  const char* precision;
  bool abandoned = false;  // the drawing stops at an error
  float scale = 20;
};

void PrintTo(const ThreadsCase& c, std::ostream* os) { *os << c.name; }

class ThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(ThreadsTest, DrawWhatOneThreadDraws) {
  const ThreadsCase& c = GetParam();
  Drawing one = Prepared(c.formulas, c.precision, true, c.scale);
  Drawing many = one;
  KeptFormulas kept;
  one.outcome = PlotCurves(one.state, one.render, one.canvas, one.precision, ',', nullptr, nullptr, 1);
  DrawControl control;
  many.outcome = PlotCurves(many.state, many.render, many.canvas, many.precision, ',', &control, &kept, 4);
  EXPECT_TRUE(control.Parallel.load()) << "sampled on other threads";
  EXPECT_TRUE(one.canvas.Image() == many.canvas.Image()) << "pixel for pixel";
  testing::ExpectSameState(one.state, many.state);
  testing::ExpectSameRender(one.render, many.render);
  EXPECT_EQ(one.outcome.Abandoned, c.abandoned);
  EXPECT_EQ(one.outcome.Abandoned, many.outcome.Abandoned);
  EXPECT_EQ(one.outcome.InfoLabel, many.outcome.InfoLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadsTest,
    ::testing::Values(
        ThreadsCase{"TenSlots", {"sin(x)", "x^2/4-3", ">cos(x)", "<=x^3/20", "1/x", "sqrt(x)", "ln(x)", "abs(x)-2", "tg(x)", "<>2*sin(x)+cos(2*x)"}, "250000"},
        ThreadsCase{"ErrorInTheMiddle", {"x", ">x^2", "1/x", "abc", "x+1", "<x"}, "30000", true},
        ThreadsCase{"ErrorAfterAnEmptySlot", {"", "<>x", "", "", "2;3", "x"}, "60000", true},
        // One slot in many chunks: dashes, shading and poles run on across them.
        ThreadsCase{"OneSlotAcrossChunks", {">=sin(x)*x/3+1/x"}, "250000"},
        // The error comes late in the slot, chunks after it already sampled.
        ThreadsCase{"ErrorLateInASlot", {"x", "<(5-x)^0.5", "x*2"}, "250000", true},
        // Zoomed in to the most: the walk skips the samples past 0.
        ThreadsCase{"SkippedNearZero", {"x", "<1/x"}, "250000", false, 20.0f * 1048576}),
    [](const ::testing::TestParamInfo<ThreadsCase>& param) { return std::string(param.param.name); });

TEST(ThreadsTest, ACancelStopsEveryThreadSoon) {
  Drawing d = Prepared({LongIdentity(20000), LongIdentity(20001), LongIdentity(20002), "x"}, "250000", false);
  DrawControl control;
  std::thread worker([&] { d.outcome = PlotCurves(d.state, d.render, d.canvas, d.precision, ',', &control, nullptr, 4); });
  while (control.Done.load() < 10) std::this_thread::yield();
  const auto asked = std::chrono::steady_clock::now();
  control.Cancel = true;
  worker.join();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  std::printf("the drawing and its threads ended %lld ms after the cancel\n", static_cast<long long>(took.count()));
  EXPECT_TRUE(d.outcome.Cancelled);
  EXPECT_LT(took.count(), 1000) << "the target is 50 ms";
}

// The two steps alone: the walk's samples, and the drawing of given samples.
TEST(SampleSlotTest, TellsPointsPolesAndGapsInTheOrderOfTheWalk) {
  const SlotView view{-1.0f, 1.0f, 0.25f, 20, 20, 100, 100};
  const SlotSamples poles = SampleSlot(view, CompiledFormula("1/x"));
  ASSERT_EQ(poles.samples.size(), 9u);
  EXPECT_EQ(poles.samples[4].kind, SlotSamples::Kind::Pole);  // x = 0
  EXPECT_EQ(poles.samples[0].kind, SlotSamples::Kind::Point);
  EXPECT_EQ(poles.samples[0].pointX, 80.0f);
  EXPECT_EQ(poles.samples[0].pointY, 120.0f);  // y = -1, rows grow downwards
  EXPECT_FALSE(poles.abandoned);
  EXPECT_EQ(poles.curX, 1.25f);
  ASSERT_TRUE(poles.textsX);
  EXPECT_EQ(*poles.textsX, 1.0f);

  const SlotSamples root = SampleSlot(view, CompiledFormula("sqrt(x)"));
  EXPECT_EQ(root.samples[3].kind, SlotSamples::Kind::Gap);
  EXPECT_EQ(root.samples[4].kind, SlotSamples::Kind::Point);

  const SlotSamples bad = SampleSlot(view, CompiledFormula("abc"));
  EXPECT_TRUE(bad.abandoned);
  EXPECT_TRUE(bad.samples.empty());
  EXPECT_EQ(bad.curX, -1.0f);
}

TEST(DrawSlotTest, DrawsTheGivenSamplesWithTheMarkerAfterAPole) {
  PlotState state;
  state.Precision = 1000;
  state.CurveColor = {255, 0, 0};
  RenderState render;
  RasterCanvas canvas(60, 40);
  SlotSamples samples;
  samples.samples = {{SlotSamples::Kind::Point, 5, 10},
                     {SlotSamples::Kind::Point, 20, 10},
                     {SlotSamples::Kind::Pole, 0, 0},
                     {SlotSamples::Kind::Point, 30, 20},
                     {SlotSamples::Kind::Point, 40, 20}};
  DrawSlot(state, render, canvas, samples);
  EXPECT_EQ(canvas.PixelAt(10, 10), (Color{255, 0, 0}));
  EXPECT_NE(canvas.PixelAt(25, 15), (Color{255, 0, 0})) << "the pole breaks the curve";
  EXPECT_EQ(canvas.PixelAt(30, 0), (Color{0, 128, 0})) << "the marker at the first point after it";
  EXPECT_EQ(canvas.PixelAt(35, 20), (Color{255, 0, 0}));
  EXPECT_FALSE(state.Asymptote);
  EXPECT_EQ(render.PointX, 40.0f);
}

}  // namespace
}  // namespace plotter
