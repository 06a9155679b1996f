// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "plotter/formula/number_text.h"
#include "plotter/render/render.h"
#include "plotter/render/single.h"

namespace plotter {

namespace {

using detail::Single;
using detail::Trunc;

constexpr Color kGridGrey{211, 211, 211};
constexpr double kGridStep = 20;
constexpr long double kPi = 3.141592653589793L;

// A label that starts this far left of the box cannot reach it: the longest
// label ("1,23456789012346E15п") is far narrower in the window font.
constexpr float kLabelMargin = 256;

// Grid lines every 20 pixels from the origin, both ways, as the plain loops
// would draw them; a far origin starts at the first line near the box
// (positions are whole numbers, fmod is exact) instead of walking up to it.
template <class Draw>
void GridLines(double origin, int extent, Draw draw) {
  if (!std::isfinite(origin)) return;
  const double r = std::fmod(origin, kGridStep);
  for (double p = origin < 0 ? r : origin; p < extent; p += kGridStep) {
    if (p < extent - 1) draw(p);
  }
  double p = origin;
  if (origin > extent) {
    p = std::min(origin, r + kGridStep * std::ceil((extent - r) / kGridStep));
  }
  for (; p > 0; p -= kGridStep) {
    if (p > 1) draw(p);
  }
}

// Visits t = start, trunc(t + step), ... while t < end, each position a whole
// number, the way the tick loop runs. Where t + step < 0 every step is the same
// whole number ceil(step); that stretch below `from` is invisible and is jumped
// over in one go.
template <class Visit>
void WalkTicks(double start, float step, double end, double from, Visit visit) {
  if (!std::isfinite(start) || !(step >= 1) || !std::isfinite(step)) return;
  const double up = std::ceil(static_cast<double>(step));
  const double limit = std::min(from, -static_cast<double>(step)) - up;
  double t = start;
  if (t < limit) {
    const double r = std::fmod(t, up);  // in (-up, 0], same class as t
    t = std::max(start, r - up * std::ceil((r - limit) / up));
  }
  while (t < end) {
    visit(t);
    const double next = Trunc(static_cast<long double>(t) + step);
    if (!(next > t)) break;
    t = next;
  }
}

float AdvanceLabel(float a, float step) { return Single(static_cast<long double>(a) + step); }

// The label position runs a := a + step in 32-bit floats, with the rounding of
// every step. Left of the box (a < bound) nothing is drawn, so this skips ahead
// to where the accumulation reaches `bound`, landing on the very float the
// step-by-step loop would: within a binade the float grid is fixed, so once two
// steps in a row add the same amount, all further steps there do too.
// Empty when the accumulation stops advancing before it gets there.
std::optional<float> SkipToBound(float a, float step, float bound) {
  while (a < bound) {
    const float next = AdvanceLabel(a, step);
    if (!(next > a)) return std::nullopt;
    int exponent = 0;
    std::frexp(static_cast<double>(a), &exponent);  // |a| in [2^(e-1), 2^e)
    const long double binadeLow = std::ldexp(1.0L, exponent - 1);
    // A step that starts at or below this ends on the same grid.
    const long double sameGrid = std::min<long double>(-binadeLow - step, bound);
    if (a <= sameGrid && next <= sameGrid) {
      const float after = AdvanceLabel(next, step);
      if (!(after > next)) return std::nullopt;
      const long double d1 = static_cast<long double>(next) - a;
      const long double d2 = static_cast<long double>(after) - next;
      if (d1 == d2 && after <= sameGrid) {
        const long double n = std::floor((sameGrid - after) / d2);
        long double target = after + n * d2;
        if (target > sameGrid) target -= d2;
        a = std::max(after, Single(target));
        continue;
      }
      a = after;
      continue;
    }
    a = next;
  }
  return a;
}

std::string LabelText(float origin, float step, float a, bool trig, char separator) {
  float v = Single((static_cast<long double>(a) - origin) / step);
  const long double i = std::trunc(static_cast<long double>(v));
  if (!trig) {
    if (std::fabs(v - i) <= 0.0001L) v = Single(i);
    return FormatGeneral(v, separator);
  }
  if (std::fabs(v - i - 0.999999L) <= 0.0001L) v = Single(i + 1);
  if (v == 0) return FormatGeneral(v, separator);
  if (std::fabs(v) == 1) return "п";
  return FormatGeneral(v, separator) + "п";
}

void Line(Canvas& canvas, double x0, double y0, double x1, double y1) {
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
}

}  // namespace

void DrawGrid(PlotState& state, RenderState& render, Canvas& canvas, char decimalSeparator) {
  const int w = canvas.Width();
  const int h = canvas.Height();
  canvas.SetPenStyle(PenStyle::Solid);

  canvas.SetBrushColor(kWhite);
  canvas.FillRect(0, 0, w, h);
  canvas.SetBrushColor(kBlack);
  canvas.FillRect(0, 0, w, 1);
  canvas.FillRect(0, h - 1, w, h);
  canvas.FillRect(0, 0, 1, h);
  canvas.FillRect(w - 1, 0, w, h);

  state.OriginX = Single(static_cast<long double>(w / 2) + state.ShiftX);
  state.OriginY = Single(static_cast<long double>(h / 2) + state.ShiftY);
  const float ox = state.OriginX;
  const float oy = state.OriginY;
  const double tox = std::trunc(static_cast<double>(ox));
  const double toy = std::trunc(static_cast<double>(oy));

  canvas.SetPenColor(kGridGrey);
  GridLines(tox, w, [&](double c) { Line(canvas, c, 1, c, h - 1); });
  GridLines(toy, h, [&](double r) { Line(canvas, 1, r, w - 1, r); });

  canvas.SetPenColor(kBlack);
  Line(canvas, tox, 0, tox, h);
  Line(canvas, 0, toy, w, toy);

  canvas.SetBrushColor(kWhite);
  render.TickStep = state.TrigMarks ? Single(kPi * state.ScaleX) : state.ScaleX;
  const float step = render.TickStep;

  const double markTop = Trunc(static_cast<long double>(oy) - 3);
  const double markBottom = Trunc(static_cast<long double>(oy) + 3);
  const double markLeft = Trunc(static_cast<long double>(ox) - 3);
  const double markRight = Trunc(static_cast<long double>(ox) + 3);
  const auto xMark = [&](double t) { Line(canvas, t, markTop, t, markBottom); };
  const auto yMark = [&](double t) { Line(canvas, markLeft, t, markRight, t); };
  // Leftwards and upwards run on the negated positions: trunc(t - s) = -trunc(-t + s).
  WalkTicks(tox, step, w, 0, xMark);
  WalkTicks(-tox, step, 0, -w, [&](double u) { xMark(-u); });
  WalkTicks(toy, step, h, 0, yMark);
  WalkTicks(-toy, step, 0, -h, [&](double u) { yMark(-u); });

  Line(canvas, w, toy, w - 10, Trunc(static_cast<long double>(oy) - 2));
  Line(canvas, w, toy, w - 10, Trunc(static_cast<long double>(oy) + 2));
  canvas.TextOut(w - 10, Trunc(static_cast<long double>(oy) - 13), "x");
  Line(canvas, tox, 0, Trunc(static_cast<long double>(ox) - 2), 10);
  Line(canvas, tox, 0, Trunc(static_cast<long double>(ox) + 2), 10);
  canvas.TextOut(Trunc(static_cast<long double>(ox) + 5), 1, "y");

  if (!(step > 0)) return;
  const std::optional<float> first = SkipToBound(ox, step, -kLabelMargin);
  if (!first) return;
  const double labelTop = Trunc(static_cast<long double>(oy) + 3);
  for (float a = *first; static_cast<long double>(w) > a;) {
    canvas.TextOut(Trunc(static_cast<long double>(a) - 2), labelTop,
                   LabelText(ox, step, a, state.TrigMarks, decimalSeparator));
    const float next = AdvanceLabel(a, step);
    if (!(next > a)) break;
    a = next;
  }
}

void ClearGraph(PlotState& state, RenderState& render, Canvas& canvas, char decimalSeparator) {
  canvas.SetBrushColor(kWhite);
  canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
  DrawGrid(state, render, canvas, decimalSeparator);
}

}  // namespace plotter
