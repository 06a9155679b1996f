// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "plotter/formula/compiled_formula.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"
#include "plotter/render/render.h"
#include "plotter/render/single.h"
#include "plotter/render/single_sum.h"

namespace plotter {

namespace {

using detail::Single;
using detail::SingleOfSum;
using detail::TruncSingle;

struct SlotColors {
  RgbColor curve;
  RgbColor shade;
};

constexpr std::array<SlotColors, kSlotCount> kSlotColors{{
    {{255, 0, 0}, {219, 112, 147}},
    {{0, 0, 255}, {65, 105, 225}},
    {{0, 255, 0}, {124, 252, 0}},
    {{165, 42, 42}, {210, 105, 30}},
    {{0, 0, 0}, {160, 160, 164}},
    {{255, 165, 0}, {255, 215, 0}},
    {{128, 0, 128}, {238, 130, 238}},
    {{255, 0, 255}, {255, 105, 180}},
    {{0, 255, 255}, {175, 238, 238}},
    {{220, 20, 60}, {255, 160, 122}},  // y10 shades in light salmon
}};

constexpr Color kMarkerGreen{0, 128, 0};
constexpr std::int32_t kDefaultPrecision = 1000;

Color PenColor(const RgbColor& c) {
  return Color{static_cast<std::uint8_t>(c.Red & 0xFF), static_cast<std::uint8_t>(c.Green & 0xFF),
               static_cast<std::uint8_t>(c.Blue & 0xFF)};
}

// The relations with a meaning; any other run of signs draws like "=".
enum class RelationKind { Plain, NotEqual, Below, AtMostBelow, Above, AtLeastAbove };

RelationKind Classify(const std::string& r) {
  if (r.size() == 1) {
    if (r[0] == '<') return RelationKind::Below;
    if (r[0] == '>') return RelationKind::Above;
  } else if (r.size() == 2 && r[1] == '=') {
    if (r[0] == '<') return RelationKind::AtMostBelow;
    if (r[0] == '>') return RelationKind::AtLeastAbove;
  } else if (r.size() == 2 && r[0] == '<' && r[1] == '>') {
    return RelationKind::NotEqual;
  }
  return RelationKind::Plain;
}

// The precision box holds a whole decimal number; anything else, and 0 or
// below, falls back to the default; a larger one than the renderer can draw
// in reasonable time is clamped.
std::int32_t ReadPrecision(std::string_view text) {
  if (text.empty()) return kDefaultPrecision;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return kDefaultPrecision;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return kDefaultPrecision;
    // Stop growing once past the maximum: the digits still have to be checked.
    if (value <= kMaxPrecision) value = value * 10 + (c - '0');
  }
  if (negative || value <= 0) return kDefaultPrecision;
  return value > kMaxPrecision ? kMaxPrecision : static_cast<std::int32_t>(value);
}

// Whether x in the general number format needs the exponent form, which the
// formula engine cannot read back.
bool NeedsExponent(float x) {
  const double a = std::fabs(static_cast<double>(x));
  return std::isfinite(a) && ((a > 0 && a < 1e-4) || a >= 1e15);
}

// The work texts as the three stages leave them after the sample at x.
void LeaveWorkTexts(PlotState& state, RenderState& render, float x) {
  PrepareFormula(render.FormulaBody, x, render.PreparedText);
  try {
    InfixToPostfix(render.PreparedText, state.WorkText);
  } catch (const EngineError&) {
    state.WorkText = render.PreparedText;
  }
}

PlotOutcome Abandon(PlotState& state, RenderState& render) {
  state.Plotted = false;
  render.PenUp = true;
  state.Asymptote = false;
  return PlotOutcome{true, std::nullopt};
}

}  // namespace

std::int32_t PrecisionFromText(std::string_view text) { return ReadPrecision(text); }

bool HasFormulaBody(std::string_view formula) {
  return formula.find_first_not_of("<>=") != std::string_view::npos;
}

std::string SplitRelation(RenderState& render, const std::string& formula) {
  const std::size_t n = formula.find_first_not_of("<>=");
  const std::size_t cut = n == std::string::npos ? formula.size() : n;
  render.FormulaBody = formula.substr(cut);
  return formula.substr(0, cut);
}

namespace {

// The pen as the curve code sets it, passed on to the canvas only when a line
// is drawn and at the end: every point sets the pen three times, and as
// virtual calls those cost about a tenth of a redraw. The canvas's pen is the
// same at every line and at the end as with each call passed on at once.
class PenOnDemand {
 public:
  explicit PenOnDemand(Canvas& canvas) : canvas_(canvas) {}
  PenOnDemand(const PenOnDemand&) = delete;
  PenOnDemand& operator=(const PenOnDemand&) = delete;
  ~PenOnDemand() { Flush(); }

  int Height() const { return canvas_.Height(); }
  void SetPenColor(Color c) {
    color_ = c;
    colorSet_ = true;
  }
  void SetPenStyle(PenStyle s) {
    style_ = s;
    styleSet_ = true;
  }
  void MoveTo(double x, double y) { canvas_.MoveTo(x, y); }
  void LineTo(double x, double y) {
    Flush();
    canvas_.LineTo(x, y);
  }

 private:
  // What the canvas's pen is, once passed on: before that it is unknown.
  void Flush() {
    if (colorSet_ && !(colorSent_ && sentColor_ == color_)) {
      canvas_.SetPenColor(color_);
      sentColor_ = color_;
      colorSent_ = true;
    }
    if (styleSet_ && !(styleSent_ && sentStyle_ == style_)) {
      canvas_.SetPenStyle(style_);
      sentStyle_ = style_;
      styleSent_ = true;
    }
  }

  Canvas& canvas_;
  Color color_ = kBlack;
  Color sentColor_ = kBlack;
  PenStyle style_ = PenStyle::Solid;
  PenStyle sentStyle_ = PenStyle::Solid;
  bool colorSet_ = false;
  bool colorSent_ = false;
  bool styleSet_ = false;
  bool styleSent_ = false;
};

template <class CanvasT>
void PlotPointOn(PlotState& state, RenderState& render, CanvasT& canvas, float x, float y) {
  const std::int32_t d = state.Precision / 100;
  const RelationKind rel = Classify(render.Relation);

  canvas.SetPenColor(PenColor(state.CurveColor));
  // Products of two floats are exact in double.
  render.PointX = SingleOfSum(static_cast<double>(state.ScaleX) * x, state.OriginX);
  render.PointY = SingleOfSum(-static_cast<double>(state.ScaleY) * y, state.OriginY);
  const double px = TruncSingle(render.PointX);
  const double py = TruncSingle(render.PointY);

  const bool strict = rel == RelationKind::NotEqual || rel == RelationKind::Below ||
                      rel == RelationKind::Above;
  if (strict && render.DashCounter < 0) {
    ++render.DashCounter;
    canvas.MoveTo(px, py);
  }
  if (render.DashCounter >= 0 && d > render.DashCounter) {
    ++render.DashCounter;
  } else if (render.DashCounter == d) {
    render.DashCounter = -d;
  }

  if (render.PenUp) {
    if (state.Asymptote) {
      canvas.SetPenStyle(PenStyle::Dotted);
      canvas.SetPenColor(kMarkerGreen);
      canvas.MoveTo(px, 0);
      canvas.LineTo(px, canvas.Height());
      canvas.SetPenColor(kBlack);
      canvas.SetPenStyle(PenStyle::Solid);
    }
    canvas.MoveTo(px, py);
    render.PenUp = false;
    state.Asymptote = false;
    return;
  }
  canvas.LineTo(px, py);

  const bool up = rel == RelationKind::Above || rel == RelationKind::AtLeastAbove;
  const bool down = rel == RelationKind::Below || rel == RelationKind::AtMostBelow;
  if ((up || down) && render.ShadeCounter == 0) {
    canvas.SetPenColor(PenColor(state.ShadeColor));
    canvas.LineTo(px, up ? 0 : canvas.Height() - 1);
    canvas.MoveTo(px, py);
    render.ShadeCounter = 1;
    canvas.SetPenColor(PenColor(state.CurveColor));
  } else if (d > render.ShadeCounter && render.ShadeCounter != 0) {
    ++render.ShadeCounter;
  } else if (render.ShadeCounter == d) {
    render.ShadeCounter = -d;
  }

  canvas.SetPenColor(kBlack);
  canvas.SetPenStyle(PenStyle::Solid);
}

}  // namespace

void PlotPoint(PlotState& state, RenderState& render, Canvas& canvas, float x, float y) {
  PlotPointOn(state, render, canvas, x, y);
}

PlotOutcome PlotCurves(PlotState& state, RenderState& render, Canvas& canvas,
                       std::string& precisionText, char decimalSeparator,
                       DrawControl* control) {
  state.Precision = ReadPrecision(precisionText);
  precisionText = std::to_string(state.Precision);
  const int w = canvas.Width();
  PenOnDemand pen(canvas);
  if (control) {
    // Every slot with a body is sampled about Precision + 1 times.
    std::int64_t slots = 0;
    for (const std::string& formula : state.Formulas)
      slots += state.Plotted && HasFormulaBody(formula);
    control->Planned.store(slots * (static_cast<std::int64_t>(state.Precision) + 1),
                           std::memory_order_relaxed);
  }

  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string& formula = state.Formulas[slot];
    if (formula.empty()) continue;
    state.CurveColor = kSlotColors[slot].curve;
    state.ShadeColor = kSlotColors[slot].shade;
    render.Relation = SplitRelation(render, formula);
    state.WorkText = render.FormulaBody;
    if (state.WorkText.empty() || !state.Plotted) continue;

    render.XFrom = Single(-static_cast<long double>(state.OriginX) / state.ScaleX);
    render.XTo = Single((static_cast<long double>(w) - state.OriginX) / state.ScaleX);
    state.StepX = Single((static_cast<long double>(render.XTo) - render.XFrom) / state.Precision);
    state.CurX = render.XFrom;

    // Translated once for the whole slot; the texts it spares are made only
    // for the last sample computed.
    const CompiledFormula compiled(render.FormulaBody);
    CompiledScratch scratch;
    bool textsOwed = false;
    float textsX = 0;
    // Once x = 0 or a later point has been sampled, x is not sent back to 0
    // again: with a step below 0.0001 that would repeat the same samples forever.
    bool pastZero = false;
    while (state.CurX <= render.XTo) {
      if (control) {
        // Checked at every sample: one sample of a long formula can take a while.
        if (control->Cancel.load(std::memory_order_relaxed)) return PlotOutcome{false, std::nullopt, true};
        control->Done.fetch_add(1, std::memory_order_relaxed);
      }
      state.Undefined = false;
      bool skip = false;
      if (NeedsExponent(state.CurX)) {
        if (textsOwed) LeaveWorkTexts(state, render, textsX);
        textsOwed = false;
        // A sample that is not computed leaves the formula in the work text.
        state.WorkText = render.FormulaBody;
        // Past 1e15 the return to 0 would walk back across millions of
        // invisible samples; nothing of this slot can be seen any more.
        if (state.CurX > 0 && !(state.CurX < 1e15f)) break;
        if (state.CurX > 0 && pastZero) {
          skip = true;
        } else {
          state.CurX = 0;
        }
      }
      if (!skip) {
        if (state.CurX >= 0) pastZero = true;
        textsOwed = true;
        textsX = state.CurX;
        bool drop = false;
        try {
          state.CurY = compiled.Evaluate(state.CurX, state.StepX, state.Undefined, state.Asymptote, scratch);
        } catch (const EZeroDivide&) {
          drop = true;  // skipped: the curve joins the samples on both sides
        } catch (const EMathError&) {
          state.Undefined = true;  // overflow or invalid operation: no value here
        } catch (const EngineError&) {
          // A formula that cannot be translated fails here as well.
          LeaveWorkTexts(state, render, state.CurX);
          scratch.stats.fallbackFormulas = compiled.FallbackClasses();
          render.EngineStats += scratch.stats;
          return Abandon(state, render);
        }
        if (!drop) {
          if (state.Undefined) {
            render.PenUp = true;
          } else {
            PlotPointOn(state, render, pen, state.CurX, state.CurY);
          }
        }
      }
      const float next = SingleOfSum(state.CurX, state.StepX);
      // A step too small to move x any more ends the slot.
      if (!(next > state.CurX)) break;
      state.CurX = next;
    }
    if (textsOwed) LeaveWorkTexts(state, render, textsX);
    scratch.stats.fallbackFormulas = compiled.FallbackClasses();
    render.EngineStats += scratch.stats;
    render.PenUp = true;
    state.Asymptote = false;
  }

  std::string label = "Масштаб - ";
  label += FormatGeneral(static_cast<double>(static_cast<long double>(state.ScaleX) * 0.05L),
                         decimalSeparator);
  label += ":1\nТочность:";
  label += FormatGeneral(state.Precision, decimalSeparator);
  return PlotOutcome{false, std::move(label)};
}

}  // namespace plotter
