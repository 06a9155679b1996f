// SPDX-License-Identifier: GPL-3.0-or-later
// Redraw (ClearGraph, then PlotCurves) of ten slots on the window's canvas,
// sampled on one thread and on every core; the closing table sets the two
// side by side.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <array>
#include <cstdio>
#include <map>
#include <vector>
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
  // The window keeps the compiled forms between redraws.
  plotter::KeptFormulas kept;
  int threads = 0;
  void Redraw() {
    plotter::ClearGraph(state, render, canvas, ',');
    const plotter::PlotOutcome out =
        plotter::PlotCurves(state, render, canvas, precision, ',', nullptr, &kept, threads);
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

// Arguments: the precision, and 1 for one thread or 0 for every core.
void BM_Redraw(benchmark::State& st) {
  Scene scene(std::to_string(st.range(0)));
  scene.threads = static_cast<int>(st.range(1));
  for (auto _ : st) scene.Redraw();
  ReportFallbacks(st, scene.render);
}
BENCHMARK(BM_Redraw)
    ->ArgsProduct({{1000, 10000, plotter::kMaxPrecision}, {1, 0}})
    ->ArgNames({"precision", "threads"})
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

// Keeps the redraw times and prints one thread against every core at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      ms_[run.benchmark_name()] = run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations);
    }
  }
  void PrintSummary() const {
    std::printf("\n%-9s  %11s  %12s  %6s\n", "precision", "1 thread ms", "all cores ms", "ratio");
    for (const int precision : {1000, 10000, static_cast<int>(plotter::kMaxPrecision)}) {
      const std::string name = "BM_Redraw/precision:" + std::to_string(precision) + "/threads:";
      const auto one = ms_.find(name + "1");
      const auto all = ms_.find(name + "0");
      if (one == ms_.end() || all == ms_.end()) continue;
      std::printf("%-9d  %11.3f  %12.3f  %6.2f\n", precision, one->second, all->second,
                  all->second / one->second);
    }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RegisterWineFonts();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
