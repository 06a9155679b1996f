// SPDX-License-Identifier: GPL-3.0-or-later
// A full ClearGraph + PlotCurves into a small RasterCanvas at a fuzzed view,
// precision text and slots: it ends, leaves the state as a finished or an
// abandoned plot leaves it, writes back a precision it can sample, and a
// second run from the same start, sampled on the drawing's own thread
// alone, draws exactly the same picture and leaves the same state (render
// keeps no state of its own outside RenderState, and the threads that sample
// ahead change nothing of what is drawn).
//
// Input, line by line: "width height scale shiftX shiftY trig", the precision
// text, then up to ten slots. A tab in the precision line starts the precision
// of a second drawing, which goes on from the first one's renderer state, as
// the counters of dashes and shading carry over between drawings.
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "plotter/navigation/navigation.h"
#include "plotter/render/render.h"
#include "plotter/toolkit/raster_canvas.h"

namespace {

using namespace plotter;

constexpr int kMaxSide = 160;

struct Input {
  int width = 64;
  int height = 48;
  float scale = kSmallestScale;
  float shiftX = 0;
  float shiftY = 0;
  bool trig = false;
  std::string precision;
  std::optional<std::string> secondPrecision;
  std::array<std::string, kSlotCount> formulas;
};

std::string_view NextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

template <typename T>
void NextNumber(std::string_view& line, T& value) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  T parsed{};
  const auto res = std::from_chars(line.data(), line.data() + line.size(), parsed);
  if (res.ec == std::errc()) value = parsed;
  line.remove_prefix(static_cast<std::size_t>(res.ptr - line.data()));
  while (!line.empty() && line.front() != ' ') line.remove_prefix(1);
}

float Clamp(float v, float lo, float hi, float otherwise) {
  if (!std::isfinite(v)) return otherwise;
  return std::clamp(v, lo, hi);
}

Input Parse(std::string_view text) {
  Input in;
  std::string_view view = NextLine(text);
  int trig = 0;
  NextNumber(view, in.width);
  NextNumber(view, in.height);
  NextNumber(view, in.scale);
  NextNumber(view, in.shiftX);
  NextNumber(view, in.shiftY);
  NextNumber(view, trig);
  in.width = std::clamp(in.width, 0, kMaxSide);
  in.height = std::clamp(in.height, 0, kMaxSide);
  // The views the navigation can reach.
  in.scale = Clamp(in.scale, kSmallestScale, kLargestScale, kSmallestScale);
  in.shiftX = Clamp(in.shiftX, -kShiftLimit, kShiftLimit, 0);
  in.shiftY = Clamp(in.shiftY, -kShiftLimit, kShiftLimit, 0);
  in.trig = trig != 0;
  const std::string_view precision = NextLine(text);
  const std::size_t tab = precision.find('\t');
  in.precision = std::string(precision.substr(0, tab));
  if (tab != std::string_view::npos) in.secondPrecision = std::string(precision.substr(tab + 1));
  for (std::string& formula : in.formulas) formula = std::string(NextLine(text));
  return in;
}

struct Drawn {
  PlotOutcome outcome;
  PlotState state;
  RenderState render;
  std::string precision;
  QImage image;
  int width = 0;
  int height = 0;
};

// maxThreads as PlotCurves takes it: 0 samples on other threads where that
// pays, 1 on the drawing's own.
Drawn Draw(const Input& in, int maxThreads) {
  Drawn d;
  d.state.ScaleX = d.state.ScaleY = in.scale;
  d.state.ShiftX = in.shiftX;
  d.state.ShiftY = in.shiftY;
  d.state.TrigMarks = in.trig;
  d.state.Formulas = in.formulas;
  d.state.Plotted = true;
  d.precision = in.precision;
  RasterCanvas canvas(in.width, in.height);
  // A canvas without rows or columns is an empty image: 0 x 0.
  d.width = canvas.Width();
  d.height = canvas.Height();
  ClearGraph(d.state, d.render, canvas, ',');
  d.outcome =
      PlotCurves(d.state, d.render, canvas, d.precision, ',', nullptr, nullptr, maxThreads);
  if (in.secondPrecision) {
    // "Строить!" again with another precision.
    d.precision = *in.secondPrecision;
    d.state.Plotted = true;
    ClearGraph(d.state, d.render, canvas, ',');
    d.outcome =
      PlotCurves(d.state, d.render, canvas, d.precision, ',', nullptr, nullptr, maxThreads);
  }
  fuzz::Check(canvas.Width() == d.width && canvas.Height() == d.height, "the canvas changed its size");
  d.image = canvas.Image();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);  // text on the canvas needs the font system
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = Parse(fuzz::AsText(data, size));
  const Drawn first = Draw(in, 0);
  const std::string_view detail = fuzz::AsText(data, size);

  const PlotState& s = first.state;
  fuzz::Check(s.Precision >= 1 && s.Precision <= kMaxPrecision, "a precision that cannot be sampled", detail);
  fuzz::Check(first.precision == std::to_string(s.Precision), "the precision box does not show the precision used",
              detail);
  fuzz::Check(s.OriginX == static_cast<float>(static_cast<long double>(first.width / 2) + in.shiftX) &&
                  s.OriginY == static_cast<float>(static_cast<long double>(first.height / 2) + in.shiftY),
              "the origin is not the centre plus the shift", detail);
  fuzz::Check(first.render.PenUp && !s.Asymptote, "the pen or the pole flag outlived the plot", detail);
  if (first.outcome.Abandoned) {
    fuzz::Check(!s.Plotted && !first.outcome.InfoLabel, "an abandoned plot kept Plotted or wrote the label",
                detail);
  } else {
    fuzz::Check(s.Plotted && first.outcome.InfoLabel.has_value(), "a finished plot has no label", detail);
  }

  // Again, sampled on the drawing's thread alone.
  const Drawn second = Draw(in, 1);
  fuzz::Check(second.image == first.image, "the same input drew another picture", detail);
  fuzz::Check(second.outcome.Abandoned == first.outcome.Abandoned &&
                  second.outcome.InfoLabel == first.outcome.InfoLabel,
              "the same input ended differently", detail);
  const PlotState& t = second.state;
  fuzz::Check(t.WorkText == s.WorkText && t.Undefined == s.Undefined && t.StepX == s.StepX &&
                  t.CurX == s.CurX && t.CurY == s.CurY && t.Plotted == s.Plotted,
              "one sampling thread left another state", detail);
  const RenderState& r = second.render;
  const RenderState& q = first.render;
  fuzz::Check(r.PreparedText == q.PreparedText && r.DashCounter == q.DashCounter &&
                  r.ShadeCounter == q.ShadeCounter && r.PointX == q.PointX && r.PointY == q.PointY,
              "one sampling thread left another renderer state", detail);
  return 0;
}
