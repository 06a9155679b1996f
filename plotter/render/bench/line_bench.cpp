// SPDX-License-Identifier: GPL-3.0-or-later
// LineTo on the window's canvas, for the segments a curve is made of: short
// ones inside, ones that leave through an edge towards a pole, ones to points
// far beyond the int range, and ones that pass the canvas by.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <array>
#include <random>

#include "plotter/toolkit/raster_canvas.h"

namespace {

constexpr int kW = 389;
constexpr int kH = 407;
constexpr int kSegments = 1024;

struct Segment {
  double x0, y0, x1, y1;
};

template <typename Make>
std::array<Segment, kSegments> Segments(Make make) {
  std::mt19937 random(7);
  std::array<Segment, kSegments> out{};
  for (Segment& s : out) s = make(random);
  return out;
}

void Run(benchmark::State& st, const std::array<Segment, kSegments>& segments) {
  plotter::RasterCanvas canvas(kW, kH);
  canvas.SetPenColor(plotter::Color{255, 0, 0});
  for (auto _ : st) {
    for (const Segment& s : segments) {
      canvas.MoveTo(s.x0, s.y0);
      canvas.LineTo(s.x1, s.y1);
    }
    benchmark::DoNotOptimize(canvas.Image().constBits());
  }
  st.SetItemsProcessed(st.iterations() * kSegments);
}

int Uniform(std::mt19937& random, int from, int to) {
  return std::uniform_int_distribution<int>(from, to)(random);
}

// A sample step of a curve: a pixel or two across, a few up or down.
void BM_LineInside(benchmark::State& st) {
  static const auto segments = Segments([](std::mt19937& r) {
    const int x = Uniform(r, 0, kW - 3), y = Uniform(r, 5, kH - 6);
    return Segment{double(x), double(y), double(x + Uniform(r, 0, 2)),
                   double(y + Uniform(r, -5, 5))};
  });
  Run(st, segments);
}
BENCHMARK(BM_LineInside);

// From inside to a few thousand pixels beyond the top or the bottom edge.
void BM_LineLeaving(benchmark::State& st) {
  static const auto segments = Segments([](std::mt19937& r) {
    const int x = Uniform(r, 0, kW - 3), y = Uniform(r, 0, kH - 1);
    const int far = Uniform(r, 0, 1) ? -Uniform(r, 10, 5000) : kH + Uniform(r, 10, 5000);
    return Segment{double(x), double(y), double(x + Uniform(r, 0, 2)), double(far)};
  });
  Run(st, segments);
}
BENCHMARK(BM_LineLeaving);

// From inside to a point near a pole, far beyond the int range.
void BM_LineToFarPoint(benchmark::State& st) {
  static const auto segments = Segments([](std::mt19937& r) {
    const int x = Uniform(r, 0, kW - 3), y = Uniform(r, 0, kH - 1);
    return Segment{double(x), double(y), double(x + 1), Uniform(r, 0, 1) ? 3e38 : -3e38};
  });
  Run(st, segments);
}
BENCHMARK(BM_LineToFarPoint);

// Wholly outside, above, below, or across a corner without touching it.
void BM_LineOutside(benchmark::State& st) {
  static const auto segments = Segments([](std::mt19937& r) {
    const int x = Uniform(r, -50, kW + 50);
    if (Uniform(r, 0, 1))
      return Segment{double(x), -10, double(x + 2), double(-Uniform(r, 20, 900))};
    return Segment{-30, double(Uniform(r, 5, 25)), double(Uniform(r, 5, 25)), -30};
  });
  Run(st, segments);
}
BENCHMARK(BM_LineOutside);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
