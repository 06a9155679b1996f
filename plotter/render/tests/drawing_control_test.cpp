// SPDX-License-Identifier: GPL-3.0-or-later
// PlotCurves with a control, run on a thread of its own: it draws exactly what
// the plain call draws, counts its samples, and stops when asked.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <atomic>
#include <string>
#include <thread>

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
                 bool drawnBefore = true) {
  Drawing d;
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
