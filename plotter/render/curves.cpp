// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// The length of the formula's leading run of relation signs.
std::size_t RelationLength(std::string_view formula) {
  return std::min(formula.find_first_not_of("<>="), formula.size());
}

PlotOutcome Abandon(PlotState& state, RenderState& render) {
  state.Plotted = false;
  render.PenUp = true;
  state.Asymptote = false;
  return PlotOutcome{true, std::nullopt};
}

}  // namespace

std::int32_t PrecisionFromText(std::string_view text) { return ReadPrecision(text); }

bool HasFormulaBody(std::string_view formula) { return RelationLength(formula) < formula.size(); }

std::string SplitRelation(RenderState& render, const std::string& formula) {
  const std::size_t cut = RelationLength(formula);
  render.FormulaBody = formula.substr(cut);
  return formula.substr(0, cut);
}

namespace {

// A point before truncation.
struct PointAt {
  float x;
  float y;
};

// A sample as it is drawn: for a point, the pixel it truncates to, which a
// float holds exactly (below 2^23 a whole number, above it the value itself).
struct Dot {
  SlotSamples::Kind kind;
  float px;
  float py;
};

// Leaves the elements a vector grows by as they are: the dots of a chunk
// are all written before they are read, and zeroing them first took about a
// twentieth of the processor time of a drawing on every core.
template <class T>
struct UninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Dots = std::vector<Dot, UninitAllocator<Dot>>;

// TruncSingle as a float, in float.
[[gnu::always_inline]] inline float TruncToFloat(float v) {
  if (std::fabs(v) < 0x1p23f) {
    return std::copysign(static_cast<float>(static_cast<std::int32_t>(v)), v);
  }
  return v;
}

[[gnu::always_inline]] inline Dot DotOf(SlotSamples::Kind kind, float pointX, float pointY) {
  return Dot{kind, TruncToFloat(pointX), TruncToFloat(pointY)};
}

// Draws samples as PlotPoint draws them one by one: pen, dashes, shading and
// pole markers, the renderer's counters and flags moving the same way. Two
// savings leave the picture and the canvas's pen at every line exactly as
// they are: the pen is handed to the canvas only when a line is drawn and at
// the end (every point sets it three times), and a move or a line to where
// the pen already stands, which paints nothing, is not passed on at all (at
// a fine precision most samples fall on the pixel of the one before).
class CurveDrawer {
 public:
  CurveDrawer(PlotState& state, RenderState& render, Canvas& canvas)
      : state_(state), render_(render), canvas_(canvas), height_(canvas.Height()) {}
  CurveDrawer(const CurveDrawer&) = delete;
  CurveDrawer& operator=(const CurveDrawer&) = delete;
  ~CurveDrawer() { FlushPen(pen_); }

  // The slot whose colours and relation the state and the renderer hold now.
  void BeginSlot() {
    const RelationKind rel = Classify(render_.Relation);
    strict_ = rel == RelationKind::NotEqual || rel == RelationKind::Below ||
              rel == RelationKind::Above;
    up_ = rel == RelationKind::Above || rel == RelationKind::AtLeastAbove;
    shades_ = up_ || rel == RelationKind::Below || rel == RelationKind::AtMostBelow;
    d_ = state_.Precision / 100;
    // A pen left in a colour of the slot before keeps that colour.
    pen_.color = Real(pen_.color);
    colors_[static_cast<std::size_t>(Ink::Curve)] = PenColor(state_.CurveColor);
    colors_[static_cast<std::size_t>(Ink::Shade)] = PenColor(state_.ShadeColor);
  }

  // The dots of samples whose last point, if any, lay at last before truncation.
  void Draw(const Dot* dots, std::size_t n, const std::optional<PointAt>& last) {
    // The branches of the relation are settled once for all the samples.
    if (strict_) {
      shades_ ? DrawAll<true, true>(dots, n) : DrawAll<true, false>(dots, n);
    } else {
      shades_ ? DrawAll<false, true>(dots, n) : DrawAll<false, false>(dots, n);
    }
    if (last) {
      render_.PointX = last->x;
      render_.PointY = last->y;
    }
  }

 private:
  // The colours the curve code sets, named so that a point sets a byte.
  enum class Ink : std::uint8_t { None, Curve, Shade, Green, Black, Other };
  enum class Style : std::uint8_t { None, Solid, Dotted };

  // The pen the curve code has set, what the canvas has of it, and where the
  // canvas's pen stands once this drawer has placed it.
  struct Pen {
    Ink color = Ink::None;
    Style style = Style::None;
    Color sentColor = kBlack;
    Style sentStyle = Style::None;
    bool colorSent = false;
    bool placed = false;
    float x = 0;  // pixels, as the dots hold them
    float y = 0;
  };
  struct Counters {
    bool penUp;
    bool asymptote;
    std::int32_t dash;
    std::int32_t shade;
  };

  // A colour of the slot before as it is: Other, which otherColor_ holds.
  Ink Real(Ink ink) {
    if (ink == Ink::Curve || ink == Ink::Shade) {
      otherColor_ = colors_[static_cast<std::size_t>(ink)];
      return Ink::Other;
    }
    return ink;
  }

  Color ColorOf(Ink ink) const {
    switch (ink) {
      case Ink::Green: return kMarkerGreen;
      case Ink::Black: return kBlack;
      case Ink::Other: return otherColor_;
      default: return colors_[static_cast<std::size_t>(ink)];
    }
  }

  // The counters, flags and pen live in registers while the samples are drawn.
  template <bool kStrict, bool kShades>
  void DrawAll(const Dot* dots, std::size_t n) {
    Counters c{render_.PenUp, state_.Asymptote, render_.DashCounter, render_.ShadeCounter};
    Pen pen = pen_;
    for (std::size_t k = 0; k < n; ++k) {
      const Dot& dot = dots[k];
      switch (dot.kind) {
        case SlotSamples::Kind::Point:
          Point<kStrict, kShades>(c, pen, dot.px, dot.py);
          break;
        case SlotSamples::Kind::Pole:
          c.asymptote = true;
          c.penUp = true;
          break;
        case SlotSamples::Kind::Gap:
          c.penUp = true;
          break;
      }
    }
    pen_ = pen;
    render_.PenUp = c.penUp;
    state_.Asymptote = c.asymptote;
    render_.DashCounter = c.dash;
    render_.ShadeCounter = c.shade;
  }

  // One point at its pixel.
  template <bool kStrict, bool kShades>
  [[gnu::always_inline]] void Point(Counters& c, Pen& pen, float px, float py) {
    pen.color = Ink::Curve;
    if (kStrict && c.dash < 0) {
      ++c.dash;
      MoveTo(pen, px, py);
    }
    if (c.dash >= 0 && d_ > c.dash) {
      ++c.dash;
    } else if (c.dash == d_) {
      c.dash = -d_;
    }

    if (c.penUp) [[unlikely]] {
      if (c.asymptote) {
        pen.style = Style::Dotted;
        pen.color = Ink::Green;
        MoveTo(pen, px, 0);
        LineTo(pen, px, static_cast<float>(height_));
        pen.color = Ink::Black;
        pen.style = Style::Solid;
      }
      MoveTo(pen, px, py);
      c.penUp = false;
      c.asymptote = false;
      return;
    }
    LineTo(pen, px, py);

    if (kShades && c.shade == 0) {
      pen.color = Ink::Shade;
      LineTo(pen, px, up_ ? 0.0f : static_cast<float>(height_ - 1));
      MoveTo(pen, px, py);
      c.shade = 1;
      pen.color = Ink::Curve;
    } else if (d_ > c.shade && c.shade != 0) {
      ++c.shade;
    } else if (c.shade == d_) {
      c.shade = -d_;
    }
    pen.color = Ink::Black;
    pen.style = Style::Solid;
  }

  static bool At(const Pen& pen, float x, float y) {
    return pen.placed && x == pen.x && y == pen.y;
  }
  [[gnu::always_inline]] void MoveTo(Pen& pen, float x, float y) {
    if (At(pen, x, y)) return;
    canvas_.MoveTo(x, y);
    Place(pen, x, y);
  }
  [[gnu::always_inline]] void LineTo(Pen& pen, float x, float y) {
    if (At(pen, x, y)) return;
    FlushPen(pen);
    canvas_.LineTo(x, y);
    Place(pen, x, y);
  }
  static void Place(Pen& pen, float x, float y) {
    pen.x = x;
    pen.y = y;
    pen.placed = true;
  }
  // The pen as the canvas has it, once handed on: before that it is unknown.
  [[gnu::noinline]] void FlushPen(Pen& pen) {
    if (pen.color != Ink::None) {
      const Color color = ColorOf(pen.color);
      if (!(pen.colorSent && pen.sentColor == color)) {
        canvas_.SetPenColor(color);
        pen.sentColor = color;
        pen.colorSent = true;
      }
    }
    if (pen.style != Style::None && pen.sentStyle != pen.style) {
      canvas_.SetPenStyle(pen.style == Style::Dotted ? PenStyle::Dotted : PenStyle::Solid);
      pen.sentStyle = pen.style;
    }
  }

  PlotState& state_;
  RenderState& render_;
  Canvas& canvas_;
  const int height_;
  // The slot's.
  bool strict_ = false;
  bool up_ = false;
  bool shades_ = false;
  std::int32_t d_ = 0;
  std::array<Color, 3> colors_{};  // by Ink: none, curve, shade
  Color otherColor_ = kBlack;
  Pen pen_;
};

// The walk over x, the same for every slot of a drawing: the x of every
// sample in order, a NaN standing for a sample that is begun but not computed
// (its x needs the exponent form and lies past 0), and where the walk ends.
struct Walk {
  std::vector<float> xs;
  std::vector<float> pointXs;  // the column of each sample in pixels, before truncation
  bool skips = false;          // some sample is not computed
  float end = 0;
};

constexpr float kNotComputed = std::numeric_limits<float>::quiet_NaN();
// A cancel is looked for this often while the walk is made.
constexpr std::size_t kWalkCancelEvery = std::size_t{1} << 16;

bool Asked(const std::atomic<bool>* flag) {
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

// x + step stored as a float. The float sum is the exact sum rounded once,
// as the extended one rounded to float is (the sum of two floats needs more
// than 64 bits only when one is too small to reach a halfway point of the
// other), except that the stored one is infinite beyond FLT_MAX.
float NextX(float x, float step) {
  const float next = x + step;
  if (std::fabs(next) == std::numeric_limits<float>::max()) [[unlikely]] return SingleOfSum(x, step);
  return next;
}

// The walk of the view; false when a cancel came first.
bool WalkOver(const SlotView& view, std::int32_t precision, Walk& walk,
              const std::atomic<bool>* cancel, const std::atomic<bool>* stop) {
  walk.xs.clear();
  walk.pointXs.clear();
  walk.xs.reserve(static_cast<std::size_t>(precision) + 2);
  walk.pointXs.reserve(static_cast<std::size_t>(precision) + 2);
  walk.skips = false;
  const double scaleX = view.scaleX;
  float curX = view.xFrom;
  // Once x = 0 or a later point has been sampled, x is not sent back to 0
  // again: with a step below 0.0001 that would repeat the same samples forever.
  bool pastZero = false;
  for (std::size_t k = 1;; ++k) {
    if (k % kWalkCancelEvery == 0 && (Asked(cancel) || Asked(stop))) return false;
    if (!(curX <= view.xTo)) break;
    bool computed = true;
    if (NeedsExponent(curX)) {
      // Past 1e15 the return to 0 would walk back across millions of
      // invisible samples; nothing of this slot can be seen any more.
      if (curX > 0 && !(curX < 1e15f)) {
        walk.xs.push_back(kNotComputed);
        walk.pointXs.push_back(kNotComputed);
        walk.skips = true;
        break;
      }
      if (curX > 0 && pastZero) {
        computed = false;
      } else {
        curX = 0;
      }
    }
    if (computed) {
      if (curX >= 0) pastZero = true;
      walk.xs.push_back(curX);
      // Products of two floats are exact in double.
      walk.pointXs.push_back(SingleOfSum(scaleX * curX, view.originX));
    } else {
      walk.xs.push_back(kNotComputed);
      walk.pointXs.push_back(kNotComputed);
      walk.skips = true;
    }
    const float next = NextX(curX, view.stepX);
    // A step too small to move x any more ends the slot.
    if (!(next > curX)) break;
    curX = next;
  }
  walk.end = curX;
  return true;
}

// Samples of a chunk at most: enough for the block path to pay, few enough
// that a cancel is seen soon and the picture and the progress move.
constexpr std::size_t kChunkSamples = 16384;
// Bytes of formula times samples of one chunk at most, so that a long
// formula's chunk ends soon too.
constexpr std::size_t kChunkWork = std::size_t{1} << 20;

std::size_t ChunkSize(std::string_view body) {
  return std::clamp<std::size_t>(kChunkWork / std::max<std::size_t>(body.size(), 1), 1,
                                 kChunkSamples);
}

// What a thread computes with, kept from one chunk to the next.
struct ChunkScratch {
  CompiledScratch compiled;
  std::vector<float> xs;
  std::vector<SampleResult> results;
};

// The samples of one slot over the walk's samples [from, to), and how they
// leave the slot's end: `end` is changed only by what these samples change.
struct Chunk {
  Dots dots;
  std::optional<PointAt> last;  // the last point
  SlotSamples end;  // textsX, workTextIsBody, curY, undefined, abandoned, curX, stats
  bool begun = false;
};

// With exact, the samples before truncation are appended there as well.
void SampleChunk(const Walk& walk, std::size_t from, std::size_t to, const SlotView& view,
                 const CompiledFormula& compiled, ChunkScratch& scratch, Chunk& out,
                 std::vector<SlotSamples::Sample>* exact = nullptr) {
  out.begun = from < to;
  const float* xs = walk.xs.data() + from;
  std::size_t count = to - from;
  if (walk.skips) {
    scratch.xs.clear();
    for (std::size_t k = from; k < to; ++k) {
      if (!std::isnan(walk.xs[k])) scratch.xs.push_back(walk.xs[k]);
    }
    xs = scratch.xs.data();
    count = scratch.xs.size();
  }
  if (scratch.results.size() < count) scratch.results.resize(count);
  const CompiledStats before = scratch.compiled.stats;
  compiled.EvaluateBlock(xs, count, view.stepX, scratch.results.data(), scratch.compiled);
  out.end.stats.compiledSamples = scratch.compiled.stats.compiledSamples - before.compiledSamples;
  out.end.stats.fallbackSamples = scratch.compiled.stats.fallbackSamples - before.fallbackSamples;

  // The ends as locals, the dots by place: this loop runs for every sample.
  out.dots.resize(count);
  Dot* dot = out.dots.data();
  const SampleResult* r = scratch.results.data();
  std::optional<PointAt> last;
  SlotSamples& end = out.end;
  std::optional<float> textsX;
  std::optional<float> curY;
  bool workTextIsBody = false;
  bool undefined = false;
  const double scaleY = -static_cast<double>(view.scaleY);
  for (std::size_t k = from; k < to; ++k) {
    undefined = false;
    const float x = walk.xs[k];
    if (std::isnan(x)) [[unlikely]] {
      // A sample that is not computed leaves the formula in the work text.
      workTextIsBody = true;
      continue;
    }
    textsX = x;
    workTextIsBody = false;
    const SampleResult& result = *r++;
    switch (result.verdict) {
      case SampleVerdict::Value: {
        curY = result.value;
        // A product of two floats is exact in double.
        last = PointAt{walk.pointXs[k], SingleOfSum(scaleY * result.value, view.originY)};
        *dot++ = DotOf(SlotSamples::Kind::Point, last->x, last->y);
        if (exact) exact->push_back(SlotSamples::Sample{SlotSamples::Kind::Point, last->x, last->y});
        break;
      }
      case SampleVerdict::Gap:
      case SampleVerdict::Pole: {
        curY = 0;
        undefined = true;
        const SlotSamples::Kind kind =
            result.verdict == SampleVerdict::Pole ? SlotSamples::Kind::Pole : SlotSamples::Kind::Gap;
        *dot++ = Dot{kind, 0, 0};
        if (exact) exact->push_back(SlotSamples::Sample{kind, 0, 0});
        break;
      }
      case SampleVerdict::ZeroDivide:
        break;  // skipped: the curve joins the samples on both sides
      case SampleVerdict::Overflow:
      case SampleVerdict::InvalidOp:
        undefined = true;  // overflow or invalid operation: no value here
        *dot++ = Dot{SlotSamples::Kind::Gap, 0, 0};
        if (exact) exact->push_back(SlotSamples::Sample{SlotSamples::Kind::Gap, 0, 0});
        break;
      case SampleVerdict::RangeError:
      case SampleVerdict::ConvertError:
        // A formula that cannot be translated fails here as well.
        end.abandoned = true;
        end.curX = x;
        undefined = false;
        break;
    }
    if (end.abandoned) [[unlikely]] break;  // the slot ends here
  }
  out.dots.resize(static_cast<std::size_t>(dot - out.dots.data()));
  out.last = last;
  end.textsX = textsX;
  end.curY = curY;
  end.workTextIsBody = workTextIsBody;
  if (out.begun) end.undefined = undefined;
}

// Carries the end of a slot on by the next chunk of it.
void Follow(SlotSamples& end, const Chunk& chunk) {
  const SlotSamples& e = chunk.end;
  if (e.textsX) end.textsX = e.textsX;
  if (chunk.begun) end.workTextIsBody = e.workTextIsBody;
  if (e.curY) end.curY = e.curY;
  if (chunk.begun) end.undefined = e.undefined;
  end.stats += e.stats;
  if (e.abandoned) {
    end.abandoned = true;
    end.curX = e.curX;
  }
}

}  // namespace

SlotSamples SampleSlot(const SlotView& view, const CompiledFormula& compiled, DrawControl* control,
                       const std::atomic<bool>* stop) {
  const std::atomic<bool>* cancel = control ? &control->Cancel : nullptr;
  SlotSamples out;
  out.curX = view.xFrom;
  Walk walk;
  // The walk is at most about one sample for every step of x between the ends.
  const double steps = (static_cast<double>(view.xTo) - view.xFrom) / view.stepX;
  const auto precision = static_cast<std::int32_t>(
      std::isfinite(steps) ? std::clamp(steps, 1.0, static_cast<double>(kMaxPrecision)) : 1.0);
  if (!WalkOver(view, precision, walk, cancel, stop)) {
    out.cancelled = true;
    return out;
  }
  out.curX = walk.end;
  ChunkScratch scratch;
  Chunk chunk;
  const std::size_t size = ChunkSize(compiled.Formula());
  for (std::size_t from = 0; from < walk.xs.size(); from += size) {
    if (Asked(cancel) || Asked(stop)) {
      out.cancelled = true;
      return out;
    }
    const std::size_t to = std::min(walk.xs.size(), from + size);
    if (control) {
      control->Done.fetch_add(static_cast<std::int64_t>(to - from), std::memory_order_relaxed);
    }
    chunk.end = SlotSamples{};
    SampleChunk(walk, from, to, view, compiled, scratch, chunk, &out.samples);
    Follow(out, chunk);
    if (out.abandoned) break;
  }
  return out;
}

void DrawSlot(PlotState& state, RenderState& render, Canvas& canvas, const SlotSamples& samples) {
  CurveDrawer drawer(state, render, canvas);
  drawer.BeginSlot();
  Dots dots;
  std::optional<PointAt> last;
  for (const SlotSamples::Sample& sample : samples.samples) {
    dots.push_back(DotOf(sample.kind, sample.pointX, sample.pointY));
    if (sample.kind == SlotSamples::Kind::Point) last = PointAt{sample.pointX, sample.pointY};
  }
  drawer.Draw(dots.data(), dots.size(), last);
}

void PlotPoint(PlotState& state, RenderState& render, Canvas& canvas, float x, float y) {
  // Products of two floats are exact in double.
  const PointAt at{SingleOfSum(static_cast<double>(state.ScaleX) * x, state.OriginX),
                   SingleOfSum(-static_cast<double>(state.ScaleY) * y, state.OriginY)};
  const Dot dot = DotOf(SlotSamples::Kind::Point, at.x, at.y);
  CurveDrawer drawer(state, render, canvas);
  drawer.BeginSlot();
  drawer.Draw(&dot, 1, at);
}

std::shared_ptr<const CompiledFormula> KeptFormulas::Find(int slot, std::string_view body) const {
  std::lock_guard lock(mutex_);
  const std::shared_ptr<const CompiledFormula>& form = forms_[static_cast<std::size_t>(slot)];
  if (form && form->Formula() == body) return form;
  return nullptr;
}

void KeptFormulas::Keep(int slot, std::shared_ptr<const CompiledFormula> form) {
  std::shared_ptr<const CompiledFormula> dropped;  // freed outside the lock
  std::lock_guard lock(mutex_);
  dropped = std::exchange(forms_[static_cast<std::size_t>(slot)], std::move(form));
}

void KeptFormulas::Forget(int slot, std::string_view body) {
  std::shared_ptr<const CompiledFormula> dropped;
  std::lock_guard lock(mutex_);
  std::shared_ptr<const CompiledFormula>& form = forms_[static_cast<std::size_t>(slot)];
  if (form && form->Formula() != body) dropped = std::move(form);
}

namespace {

// The work texts the last slots leave: decided slot by slot, made once at the end.
class WorkTexts {
 public:
  // A slot with a formula: the work text starts as its body.
  void Slot(std::string_view body) {
    body_ = body;
    hasBody_ = true;
    postfix_ = false;
  }
  // Its samples: the texts of the last one computed, unless a sample whose
  // x needs the exponent form followed it.
  void Sampled(const SlotSamples& samples) {
    if (!samples.textsX) return;
    preparedBody_ = body_;
    prepared_ = true;
    preparedX_ = *samples.textsX;
    postfix_ = !samples.workTextIsBody;
  }
  void Leave(PlotState& state, RenderState& render) const {
    if (prepared_) PrepareFormula(preparedBody_, preparedX_, render.PreparedText);
    if (!hasBody_) return;
    if (!postfix_) {
      state.WorkText.assign(body_);
      return;
    }
    try {
      InfixToPostfix(render.PreparedText, state.WorkText);
    } catch (const EngineError&) {
      state.WorkText = render.PreparedText;
    }
  }

 private:
  std::string_view body_;
  std::string_view preparedBody_;
  bool hasBody_ = false;
  bool prepared_ = false;
  float preparedX_ = 0;
  bool postfix_ = false;
};

// Below this many samples in all, one thread samples every slot: starting
// others would cost more than they save.
constexpr std::int64_t kParallelFrom = 40000;
// How often a drawing waiting for a chunk looks for a cancel.
constexpr auto kCancelPoll = std::chrono::milliseconds(2);
// Chunks of a drawing for each sampling thread started, at least.
constexpr std::int64_t kChunksPerThread = 3;
// Chunks made ahead of the drawing at most, for each sampling thread.
constexpr std::size_t kAheadPerThread = 4;

// One sampled slot of a drawing: its form, once found or built, and its
// chunks in the drawing's list.
struct SlotJob {
  int slot = 0;
  std::string_view body;
  std::size_t firstChunk = 0;
  std::size_t chunks = 0;
  std::size_t chunkSize = 0;
  enum class Form : std::uint8_t { Wanted, Building, Ready, Missing };
  Form form = Form::Wanted;
  std::shared_ptr<const CompiledFormula> compiled;
  bool cancelled = false;      // the build was stopped
  std::exception_ptr failure;  // the build failed
};

// Finds or builds the form of the slot, with stop able to stop the build.
SlotJob::Form Prepare(SlotJob& job, KeptFormulas* kept, const std::atomic<bool>* stop) {
  try {
    if (kept) job.compiled = kept->Find(job.slot, job.body);
    if (!job.compiled) {
      job.compiled = std::make_shared<const CompiledFormula>(job.body, stop);
      // Kept at once: a drawing cancelled while it samples has still built it.
      if (kept) kept->Keep(job.slot, job.compiled);
    }
    return SlotJob::Form::Ready;
  } catch (const CompileCancelled&) {
    job.cancelled = true;
  } catch (...) {
    job.failure = std::current_exception();
  }
  return SlotJob::Form::Missing;
}

// The chunks of every sampled slot, in slot order, made on the drawing's own
// thread as they are drawn or ahead of it by a few threads, each taking the
// next chunk not yet taken. Either way they are drawn in their order, so the
// picture is the same.
class Sampling {
 public:
  // The threads start at once; they sample once the walk is laid out.
  Sampling(std::vector<SlotJob>& jobs, const Walk& walk, const SlotView& view, KeptFormulas* kept,
           DrawControl* control, int threads)
      : jobs_(jobs), walk_(walk), view_(view), kept_(kept), control_(control) {
    ahead_ = static_cast<std::size_t>(threads) * kAheadPerThread;
    // A thread the system refuses leaves the work to those it gave, or to
    // the drawing's own thread.
    for (int t = 0; t < threads; ++t) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  // The chunks of the walk, now that it is there.
  void LayOut() {
    std::vector<std::size_t> owner;
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
      SlotJob& job = jobs_[j];
      // One chunk at least, empty if need be: the slot's form is made all the same.
      job.chunks = std::max<std::size_t>(1, (walk_.xs.size() + job.chunkSize - 1) / job.chunkSize);
      job.firstChunk = owner.size();
      owner.insert(owner.end(), job.chunks, j);
    }
    {
      std::lock_guard lock(mutex_);
      owner_ = std::move(owner);
      chunks_.resize(owner_.size());
      ready_.assign(owner_.size(), 0);
      laidOut_ = true;
    }
    workable_.notify_all();
  }

  ~Sampling() { Stop(); }
  Sampling(const Sampling&) = delete;
  Sampling& operator=(const Sampling&) = delete;

  // Whether the job's form is there, found or built here when no other
  // thread does it, or waited for; false when it is missing (the job says
  // why) or the drawing was cancelled first.
  bool FormOf(SlotJob& job) {
    if (threads_.empty()) {
      job.form = Prepare(job, kept_, CancelFlag());
      return job.form == SlotJob::Form::Ready;
    }
    std::unique_lock lock(mutex_);
    while (job.form == SlotJob::Form::Wanted || job.form == SlotJob::Form::Building) {
      if (CancelledWhileLocked()) return false;
      drawable_.wait_for(lock, kCancelPoll);
    }
    return job.form == SlotJob::Form::Ready;
  }

  // Chunk k of the job, made here or waited for; null when the drawing was
  // cancelled first.
  const Chunk* Take(const SlotJob& job, std::size_t k) {
    const std::size_t index = job.firstChunk + k;
    if (threads_.empty()) {
      if (Asked(CancelFlag())) return nullptr;
      Make(index, scratch_);
      return &chunks_[index];
    }
    std::unique_lock lock(mutex_);
    for (;;) {
      if (CancelledWhileLocked()) return nullptr;
      if (failure_) std::rethrow_exception(failure_);
      if (ready_[index]) return &chunks_[index];
      awaited_ = index;
      drawable_.wait_for(lock, kCancelPoll);
      awaited_ = kNone;
    }
  }

  // Chunk k of the job is drawn: its samples go, and a thread may make the
  // next one.
  void Drawn(const SlotJob& job, std::size_t k) {
    const std::size_t index = job.firstChunk + k;
    {
      // Kept for the next chunk: fresh memory for each costs page faults here
      // and in the thread that fills it.
      std::lock_guard lock(spareMutex_);
      spares_.push_back(std::move(chunks_[index].dots));
    }
    chunks_[index].dots = Dots();
    if (threads_.empty()) return;
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      drawn_ = index + 1;
      // Woken when half the chunks ahead are drawn, not at each: a wake
      // costs about as much as drawing a chunk.
      wake = idle_ > 0 && next_ + ahead_ / 2 <= drawn_ + ahead_;
    }
    if (wake) workable_.notify_all();
  }

 private:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  const std::atomic<bool>* CancelFlag() const { return control_ ? &control_->Cancel : nullptr; }

  bool CancelledWhileLocked() {
    if (!Asked(CancelFlag())) return false;
    halt_.store(true, std::memory_order_relaxed);
    workable_.notify_all();
    return true;
  }

  // The chunk, from the job's form.
  void Make(std::size_t index, ChunkScratch& scratch) {
    const SlotJob& job = jobs_[owner_[index]];
    const std::size_t from = std::min(walk_.xs.size(), (index - job.firstChunk) * job.chunkSize);
    const std::size_t to = std::min(walk_.xs.size(), from + job.chunkSize);
    if (control_) {
      control_->Done.fetch_add(static_cast<std::int64_t>(to - from), std::memory_order_relaxed);
    }
    // Made apart and moved in whole: the chunks of the list lie side by side
    // in memory, and threads writing into neighbours would share their lines.
    Chunk chunk;
    {
      std::lock_guard lock(spareMutex_);
      if (!spares_.empty()) {
        chunk.dots = std::move(spares_.back());
        spares_.pop_back();
      }
    }
    SampleChunk(walk_, from, to, view_, *job.compiled, scratch, chunk);
    chunks_[index] = std::move(chunk);
  }

  bool Halted() const { return halt_.load(std::memory_order_relaxed); }

  // Waits on workable_, counted as idle.
  void Idle(std::unique_lock<std::mutex>& lock) {
    ++idle_;
    workable_.wait(lock);
    --idle_;
  }

  void Work() {
    ChunkScratch scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
      while (!Halted() && (!laidOut_ || (next_ < owner_.size() && next_ >= drawn_ + ahead_))) {
        Idle(lock);
      }
      if (Halted() || next_ >= owner_.size()) return;
      const std::size_t index = next_++;
      SlotJob& job = jobs_[owner_[index]];
      if (job.form == SlotJob::Form::Wanted) {
        job.form = SlotJob::Form::Building;
        lock.unlock();
        const SlotJob::Form form = Prepare(job, kept_, &halt_);
        lock.lock();
        job.form = form;
        workable_.notify_all();  // the threads that wait for the form
        drawable_.notify_one();
      }
      while (job.form == SlotJob::Form::Building && !Halted()) Idle(lock);
      if (job.form == SlotJob::Form::Ready) {
        lock.unlock();
        try {
          Make(index, scratch);
        } catch (...) {
          lock.lock();
          if (!failure_) failure_ = std::current_exception();
          lock.unlock();
        }
        lock.lock();
      }
      ready_[index] = 1;
      if (awaited_ == index || failure_) drawable_.notify_one();
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      halt_.store(true, std::memory_order_relaxed);
    }
    workable_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  std::vector<SlotJob>& jobs_;
  const Walk& walk_;
  const SlotView view_;
  KeptFormulas* const kept_;
  DrawControl* const control_;
  std::vector<std::size_t> owner_;  // the job of each chunk
  std::vector<Chunk> chunks_;
  ChunkScratch scratch_;  // the drawing thread's, when it makes the chunks itself
  std::mutex spareMutex_;  // guards spares_
  std::vector<Dots> spares_;  // the dots of drawn chunks, for the next ones

  std::mutex mutex_;  // guards what follows, and the jobs' forms
  std::condition_variable drawable_;  // the drawing thread waits here
  std::condition_variable workable_;  // the sampling threads wait here
  std::vector<std::uint8_t> ready_;
  bool laidOut_ = false;
  std::size_t next_ = 0;         // the next chunk to take
  std::size_t drawn_ = 0;        // the chunks before it are drawn
  std::size_t ahead_ = 0;
  std::size_t awaited_ = kNone;  // the chunk the drawing thread waits for
  int idle_ = 0;                 // sampling threads waiting
  std::exception_ptr failure_;
  std::atomic<bool> halt_{false};  // also stops a build
  std::vector<std::thread> threads_;
};

}  // namespace

PlotOutcome PlotCurves(PlotState& state, RenderState& render, Canvas& canvas,
                       std::string& precisionText, char decimalSeparator,
                       DrawControl* control, KeptFormulas* kept, int maxThreads) {
  state.Precision = ReadPrecision(precisionText);
  precisionText = std::to_string(state.Precision);
  const int w = canvas.Width();

  // The slots as the walk meets them: their relations and bodies, and which
  // of them are sampled.
  // The bodies are views of the slots, which stay as they are while the
  // curves are drawn: a long formula is copied only into the texts kept.
  std::array<std::string_view, kSlotCount> relations;
  std::array<std::string_view, kSlotCount> bodies;
  std::vector<SlotJob> jobs;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string_view formula = state.Formulas[slot];
    if (formula.empty()) {
      if (kept) kept->Forget(slot, {});
      continue;
    }
    const std::size_t cut = RelationLength(formula);
    relations[slot] = formula.substr(0, cut);
    bodies[slot] = formula.substr(cut);
    if (kept) kept->Forget(slot, bodies[slot]);
    if (bodies[slot].empty() || !state.Plotted) continue;
    SlotJob job;
    job.slot = slot;
    job.body = bodies[slot];
    job.chunkSize = ChunkSize(job.body);
    jobs.push_back(std::move(job));
  }
  if (control) {
    // Every slot with a body is sampled about Precision + 1 times.
    control->Planned.store(static_cast<std::int64_t>(jobs.size()) *
                               (static_cast<std::int64_t>(state.Precision) + 1),
                           std::memory_order_relaxed);
  }
  SlotView view;
  if (!jobs.empty()) {
    render.XFrom = Single(-static_cast<long double>(state.OriginX) / state.ScaleX);
    render.XTo = Single((static_cast<long double>(w) - state.OriginX) / state.ScaleX);
    state.StepX = Single((static_cast<long double>(render.XTo) - render.XFrom) / state.Precision);
    view = SlotView{render.XFrom, render.XTo, state.StepX, state.ScaleX, state.ScaleY,
                    state.OriginX, state.OriginY};
  }

  // Sampling threads, one for each core but the drawing's own, where they pay.
  int threads = 0;
  const std::int64_t work = static_cast<std::int64_t>(jobs.size()) * state.Precision;
  if (maxThreads != 1 && work >= kParallelFrom) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(cores - 1, maxThreads > 0 ? maxThreads : cores - 1);
    // A thread costs about as much to start as a chunk to make: one for every
    // few chunks of the drawing at most.
    std::int64_t chunks = 0;
    for (const SlotJob& job : jobs) {
      const auto size = static_cast<std::int64_t>(job.chunkSize);
      chunks += (static_cast<std::int64_t>(state.Precision) + size) / size;
    }
    const std::int64_t wanted = (chunks + kChunksPerThread - 1) / kChunksPerThread;
    threads = static_cast<int>(std::min<std::int64_t>(threads, wanted));
    if (threads < 1) threads = 0;
  }
  if (threads > 0 && control) control->Parallel.store(true, std::memory_order_relaxed);
  Walk walk;
  Sampling sampling(jobs, walk, view, kept, control, threads);
  // Every slot walks the same x.
  if (!jobs.empty() &&
      !WalkOver(view, state.Precision, walk, control ? &control->Cancel : nullptr, nullptr)) {
    return PlotOutcome{false, std::nullopt, true};
  }
  sampling.LayOut();

  CurveDrawer drawer(state, render, canvas);
  WorkTexts texts;
  std::size_t next = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (state.Formulas[slot].empty()) continue;
    state.CurveColor = kSlotColors[slot].curve;
    state.ShadeColor = kSlotColors[slot].shade;
    render.Relation.assign(relations[slot]);
    texts.Slot(bodies[slot]);
    if (next == jobs.size() || jobs[next].slot != slot) continue;
    SlotJob& job = jobs[next++];
    state.CurX = render.XFrom;
    render.FormulaBody.assign(bodies[slot]);  // as the walk left it, should it end here
    drawer.BeginSlot();
    if (!sampling.FormOf(job)) {
      if (job.failure) std::rethrow_exception(job.failure);
      return PlotOutcome{false, std::nullopt, true};  // cancelled, while built or waited for
    }
    // Each chunk is drawn as soon as it is there, so that a long slot shows
    // as it goes; the end of the slot follows from its chunks in their order.
    SlotSamples end;
    end.curX = walk.end;
    for (std::size_t k = 0; k < job.chunks && !end.abandoned; ++k) {
      const Chunk* chunk = sampling.Take(job, k);
      if (chunk == nullptr) return PlotOutcome{false, std::nullopt, true};
      drawer.Draw(chunk->dots.data(), chunk->dots.size(), chunk->last);
      Follow(end, *chunk);
      sampling.Drawn(job, k);
    }
    state.CurX = end.curX;
    if (end.curY) state.CurY = *end.curY;
    state.Undefined = end.undefined;
    texts.Sampled(end);
    end.stats.fallbackFormulas = job.compiled->FallbackClasses();
    render.EngineStats += end.stats;
    if (end.abandoned) {
      texts.Leave(state, render);
      return Abandon(state, render);
    }
    render.PenUp = true;
    state.Asymptote = false;
  }
  // The renderer's text of the slot last met.
  for (int slot = kSlotCount; slot-- > 0;) {
    if (state.Formulas[slot].empty()) continue;
    render.FormulaBody.assign(bodies[slot]);
    break;
  }
  texts.Leave(state, render);

  std::string label = "Масштаб - ";
  label += FormatGeneral(static_cast<double>(static_cast<long double>(state.ScaleX) * 0.05L),
                         decimalSeparator);
  label += ":1\nТочность:";
  label += FormatGeneral(state.Precision, decimalSeparator);
  return PlotOutcome{false, std::move(label)};
}

}  // namespace plotter
