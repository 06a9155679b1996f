// SPDX-License-Identifier: GPL-3.0-or-later
// Redraw (ClearGraph, then PlotCurves) of ten slots on the window's canvas.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <array>
#include <utility>
#include <string>

#include "common/wine_fonts.h"
#include "plotter/render/render.h"
#include "plotter/toolkit/raster_canvas.h"

namespace {

constexpr int kW = 389;
constexpr int kH = 407;

const std::array<std::string, plotter::kSlotCount> kTypicalSlots{
    "sin(x)",  "x^2/4-3", ">cos(x)",   "<=x^3/20", "1/x",
    "sqrt(x)", "ln(x)",   "abs(x)-2", "tg(x)",    "<>2*sin(x)+cos(2*x)"};

struct Scene {
  plotter::PlotState state;
  plotter::RenderState render;
  plotter::RasterCanvas canvas{kW, kH};
  std::string precision;

  explicit Scene(std::string precisionText) : precision(std::move(precisionText)) {
    state.Formulas = kTypicalSlots;
    state.Plotted = true;
  }
  void Redraw() {
    plotter::ClearGraph(state, render, canvas, ',');
    const plotter::PlotOutcome out = plotter::PlotCurves(state, render, canvas, precision, ',');
    benchmark::DoNotOptimize(out);
  }
};

void BM_ClearGraph(benchmark::State& st) {
  Scene scene("");
  for (auto _ : st) plotter::ClearGraph(scene.state, scene.render, scene.canvas, ',');
}
BENCHMARK(BM_ClearGraph)->Unit(benchmark::kMicrosecond);

// How often the text stages stood in for the compiled form, per redraw.
void ReportFallbacks(benchmark::State& st, const plotter::RenderState& render) {
  const double redraws = static_cast<double>(st.iterations());
  if (redraws == 0) return;
  st.counters["fallback_samples"] = static_cast<double>(render.EngineStats.fallbackSamples) / redraws;
  st.counters["fallback_classes"] = static_cast<double>(render.EngineStats.fallbackFormulas) / redraws;
}

void BM_Redraw(benchmark::State& st) {
  Scene scene(std::to_string(st.range(0)));
  for (auto _ : st) scene.Redraw();
  ReportFallbacks(st, scene.render);
}
BENCHMARK(BM_Redraw)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(plotter::kMaxPrecision)
    ->Unit(benchmark::kMillisecond);

// One slot of the typical set alone at precision 1000: where the redraw's time goes.
void BM_RedrawOneSlot(benchmark::State& st) {
  Scene scene("1000");
  const auto slot = static_cast<std::size_t>(st.range(0));
  scene.state.Formulas = {};
  scene.state.Formulas[slot] = kTypicalSlots[slot];
  st.SetLabel(kTypicalSlots[slot]);
  for (auto _ : st) scene.Redraw();
  ReportFallbacks(st, scene.render);
}
BENCHMARK(BM_RedrawOneSlot)->DenseRange(0, plotter::kSlotCount - 1)->Unit(benchmark::kMicrosecond);

// Zoomed in to 20 * 5000 pixels per unit and panned 1e8 pixels either way.
void BM_RedrawExtremeView(benchmark::State& st) {
  Scene scene("1000");
  scene.state.ScaleX = scene.state.ScaleY = 20 * 5000;
  scene.state.ShiftX = static_cast<float>(st.range(0)) * 1e8f;
  scene.state.ShiftY = static_cast<float>(st.range(1)) * 1e8f;
  scene.state.TrigMarks = true;
  for (auto _ : st) scene.Redraw();
  ReportFallbacks(st, scene.render);
}
BENCHMARK(BM_RedrawExtremeView)
    ->Args({1, 1})
    ->Args({-1, -1})
    ->Args({-1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// Panned so far that float x cannot resolve the samples any more.
void BM_RedrawFarPan(benchmark::State& st) {
  Scene scene("10000");
  scene.state.ShiftX = -1e30f;
  scene.state.ShiftY = 1e30f;
  for (auto _ : st) scene.Redraw();
  ReportFallbacks(st, scene.render);
}
BENCHMARK(BM_RedrawFarPan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RegisterWineFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
