// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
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

// One point at its place in pixels, before truncation.
template <class CanvasT>
void PlotPointAt(PlotState& state, RenderState& render, CanvasT& canvas, float pointX, float pointY) {
  const std::int32_t d = state.Precision / 100;
  const RelationKind rel = Classify(render.Relation);

  canvas.SetPenColor(PenColor(state.CurveColor));
  render.PointX = pointX;
  render.PointY = pointY;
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

template <class CanvasT>
void PlotPointOn(PlotState& state, RenderState& render, CanvasT& canvas, float x, float y) {
  // Products of two floats are exact in double.
  PlotPointAt(state, render, canvas, SingleOfSum(static_cast<double>(state.ScaleX) * x, state.OriginX),
              SingleOfSum(-static_cast<double>(state.ScaleY) * y, state.OriginY));
}

template <class CanvasT>
void DrawSamples(PlotState& state, RenderState& render, CanvasT& canvas,
                 const std::vector<SlotSamples::Sample>& samples) {
  for (const SlotSamples::Sample& sample : samples) {
    switch (sample.kind) {
      case SlotSamples::Kind::Point:
        PlotPointAt(state, render, canvas, sample.pointX, sample.pointY);
        break;
      case SlotSamples::Kind::Pole:
        state.Asymptote = true;
        render.PenUp = true;
        break;
      case SlotSamples::Kind::Gap:
        render.PenUp = true;
        break;
    }
  }
}

}  // namespace

void PlotPoint(PlotState& state, RenderState& render, Canvas& canvas, float x, float y) {
  PlotPointOn(state, render, canvas, x, y);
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

// Samples computed at once: enough for the block path to pay, few enough
// that a cancel is seen soon and the progress moves.
constexpr std::size_t kBlock = 256;
// Operations of one block at most, so that a long formula's block ends soon.
constexpr std::size_t kBlockWork = std::size_t{1} << 20;

}  // namespace

namespace {

// The walk of one slot, one block of samples at a time; SampleSlot is all
// of it at once, a drawing draws each block as it comes.
class SlotSampler {
 public:
  SlotSampler(const SlotView& view, const CompiledFormula& compiled)
      : view_(view), compiled_(compiled), curX_(view.xFrom) {
    const std::size_t formulaLength = std::max<std::size_t>(compiled.Formula().size(), 1);
    blockSize_ = std::clamp<std::size_t>(kBlockWork / formulaLength, 1, kBlock);
    xs_.reserve(blockSize_);
    results_.resize(blockSize_);
  }

  // Appends the samples of the next block to samples; false once the slot
  // has ended, its end written in Summary().
  bool Next(std::vector<SlotSamples::Sample>& samples, DrawControl* control,
            const std::atomic<bool>* stop);
  SlotSamples& Summary() { return out_; }

 private:
  bool End() {
    out_.curX = curX_;
    out_.undefined = undefined_;
    out_.stats = scratch_.stats;
    return false;
  }

  const SlotView view_;
  const CompiledFormula& compiled_;
  SlotSamples out_;
  CompiledScratch scratch_;
  float curX_;
  // Once x = 0 or a later point has been sampled, x is not sent back to 0
  // again: with a step below 0.0001 that would repeat the same samples forever.
  bool pastZero_ = false;
  bool undefined_ = false;
  bool walking_ = true;
  std::size_t blockSize_ = 1;
  // The x of the walk come in blocks: first where each sample stands (the
  // walk needs no value for that), then the values of the whole block.
  std::vector<float> xs_;
  std::vector<SampleResult> results_;
};

bool SlotSampler::Next(std::vector<SlotSamples::Sample>& samples, DrawControl* control,
                       const std::atomic<bool>* stop) {
  if (!walking_) return End();
  if ((control && control->Cancel.load(std::memory_order_relaxed)) ||
      (stop && stop->load(std::memory_order_relaxed))) {
    out_.cancelled = true;
    walking_ = false;
    return false;
  }
  // The next block of samples: each either computed at its x, or skipped.
  xs_.clear();
  std::size_t begun = 0;
  std::array<bool, kBlock> computed{};  // or skipped, its x needing the exponent form
  while (walking_ && xs_.size() < blockSize_ && begun < kBlock) {
    if (!(curX_ <= view_.xTo)) {
      walking_ = false;
      break;
    }
    bool skip = false;
    if (NeedsExponent(curX_)) {
      // Past 1e15 the return to 0 would walk back across millions of
      // invisible samples; nothing of this slot can be seen any more.
      if (curX_ > 0 && !(curX_ < 1e15f)) {
        computed[begun++] = false;
        walking_ = false;
        break;
      }
      if (curX_ > 0 && pastZero_) {
        skip = true;
      } else {
        curX_ = 0;
      }
    }
    computed[begun++] = !skip;
    if (!skip) {
      if (curX_ >= 0) pastZero_ = true;
      xs_.push_back(curX_);
    }
    const float next = SingleOfSum(curX_, view_.stepX);
    // A step too small to move x any more ends the slot.
    if (!(next > curX_)) {
      walking_ = false;
      break;
    }
    curX_ = next;
  }
  if (control) control->Done.fetch_add(static_cast<std::int64_t>(begun), std::memory_order_relaxed);
  compiled_.EvaluateBlock(xs_.data(), xs_.size(), view_.stepX, results_.data(), scratch_);
  std::size_t k = 0;
  for (std::size_t b = 0; b < begun; ++b) {
    undefined_ = false;
    if (!computed[b]) {
      // A sample that is not computed leaves the formula in the work text.
      out_.workTextIsBody = true;
      continue;
    }
    const float x = xs_[k];
    const SampleResult& r = results_[k++];
    out_.textsX = x;
    out_.workTextIsBody = false;
    switch (r.verdict) {
      case SampleVerdict::Value:
        out_.curY = r.value;
        samples.push_back(SlotSamples::Sample{
            SlotSamples::Kind::Point,
            // Products of two floats are exact in double.
            SingleOfSum(static_cast<double>(view_.scaleX) * x, view_.originX),
            SingleOfSum(-static_cast<double>(view_.scaleY) * r.value, view_.originY)});
        break;
      case SampleVerdict::Gap:
      case SampleVerdict::Pole:
        out_.curY = 0;
        undefined_ = true;
        samples.push_back(SlotSamples::Sample{
            r.verdict == SampleVerdict::Pole ? SlotSamples::Kind::Pole : SlotSamples::Kind::Gap, 0, 0});
        break;
      case SampleVerdict::ZeroDivide:
        break;  // skipped: the curve joins the samples on both sides
      case SampleVerdict::Overflow:
      case SampleVerdict::InvalidOp:
        undefined_ = true;  // overflow or invalid operation: no value here
        samples.push_back(SlotSamples::Sample{SlotSamples::Kind::Gap, 0, 0});
        break;
      case SampleVerdict::RangeError:
      case SampleVerdict::ConvertError:
        // A formula that cannot be translated fails here as well.
        out_.abandoned = true;
        out_.curX = x;
        out_.undefined = false;
        out_.stats = scratch_.stats;
        walking_ = false;
        return false;
    }
  }
  return walking_ || End();
}

}  // namespace

SlotSamples SampleSlot(const SlotView& view, const CompiledFormula& compiled, DrawControl* control,
                       const std::atomic<bool>* stop) {
  SlotSampler sampler(view, compiled);
  std::vector<SlotSamples::Sample> samples;
  while (sampler.Next(samples, control, stop)) {
  }
  SlotSamples out = std::move(sampler.Summary());
  out.samples = std::move(samples);
  return out;
}

void DrawSlot(PlotState& state, RenderState& render, Canvas& canvas, const SlotSamples& samples) {
  PenOnDemand pen(canvas);
  DrawSamples(state, render, pen, samples.samples);
}


namespace {

// Below this many samples in all, one thread samples every slot: starting
// others would cost more than they save.
constexpr std::int64_t kParallelFrom = 40000;
// How often a drawing waiting for a slot's samples looks for a cancel.
constexpr auto kCancelPoll = std::chrono::milliseconds(2);

// One sampled slot of a drawing: its form, its samples block by block as
// they are made, and at last how its walk ended.
struct SlotJob {
  int slot = 0;
  std::string_view body;
  std::shared_ptr<const CompiledFormula> compiled;
  std::optional<SlotSampler> sampler;
  std::deque<std::vector<SlotSamples::Sample>> blocks;  // made, not yet drawn
  SlotSamples end;                                      // once ready
  std::exception_ptr failure;
  bool ready = false;
};

// Finds or builds the form of the slot; false when the drawing was cancelled
// first or it failed, with the job's end saying so.
bool Prepare(SlotJob& job, const SlotView& view, KeptFormulas* kept, DrawControl* control,
             const std::atomic<bool>* stop) {
  try {
    if (kept) job.compiled = kept->Find(job.slot, job.body);
    if (!job.compiled) {
      const std::atomic<bool>* buildStop = stop ? stop : (control ? &control->Cancel : nullptr);
      job.compiled = std::make_shared<const CompiledFormula>(job.body, buildStop);
      // Kept at once: a drawing cancelled while it samples has still built it.
      if (kept) kept->Keep(job.slot, job.compiled);
    }
    job.sampler.emplace(view, *job.compiled);
    return true;
  } catch (const CompileCancelled&) {
    job.end.cancelled = true;
  } catch (...) {
    job.failure = std::current_exception();
  }
  return false;
}

// Samples the slots on a few threads, each taking the next slot not yet
// taken; the drawing thread takes their blocks in slot order as they come.
class ParallelSampling {
 public:
  ParallelSampling(std::vector<SlotJob>& jobs, const SlotView& view, KeptFormulas* kept,
                   DrawControl* control, int threads)
      : jobs_(jobs), view_(view), kept_(kept), control_(control) {
    try {
      for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  ~ParallelSampling() { Stop(); }
  ParallelSampling(const ParallelSampling&) = delete;
  ParallelSampling& operator=(const ParallelSampling&) = delete;

  // Moves the blocks of job k made so far into blocks, waiting for one or
  // for the end; false when the drawing was cancelled first.
  bool Take(std::size_t k, std::deque<std::vector<SlotSamples::Sample>>& blocks, bool& ended) {
    std::unique_lock lock(mutex_);
    SlotJob& job = jobs_[k];
    while (job.blocks.empty() && !job.ready) {
      if (control_ && control_->Cancel.load(std::memory_order_relaxed)) {
        halt_.store(true, std::memory_order_relaxed);
        return false;
      }
      done_.wait_for(lock, kCancelPoll);
    }
    blocks.swap(job.blocks);
    ended = job.ready;  // its last block came before it was ready
    return true;
  }

 private:
  void Work() {
    for (;;) {
      const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= jobs_.size() || halt_.load(std::memory_order_relaxed)) return;
      SlotJob& job = jobs_[k];
      if (Prepare(job, view_, kept_, control_, &halt_)) {
        try {
          bool more = true;
          while (more) {
            std::vector<SlotSamples::Sample> block;
            more = job.sampler->Next(block, control_, &halt_);
            std::lock_guard lock(mutex_);
            job.blocks.push_back(std::move(block));
            if (!more) job.end = std::move(job.sampler->Summary());
          }
        } catch (...) {
          job.failure = std::current_exception();
        }
      }
      {
        std::lock_guard lock(mutex_);
        job.ready = true;
      }
      done_.notify_all();
    }
  }

  void Stop() {
    halt_.store(true, std::memory_order_relaxed);
    for (std::thread& t : threads_) t.join();
  }

  std::vector<SlotJob>& jobs_;
  const SlotView view_;
  KeptFormulas* const kept_;
  DrawControl* const control_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> halt_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
};

// The work texts the last slots leave: decided slot by slot, made once at the end.
class WorkTexts {
 public:
  // A slot with a formula: the work text starts as its body.
  void Slot(const std::string& body) {
    body_ = &body;
    postfix_ = false;
  }
  // Its samples: the texts of the last one computed, unless a sample whose
  // x needs the exponent form followed it.
  void Sampled(const SlotSamples& samples) {
    if (!samples.textsX) return;
    preparedBody_ = body_;
    preparedX_ = *samples.textsX;
    postfix_ = !samples.workTextIsBody;
  }
  void Leave(PlotState& state, RenderState& render) const {
    if (preparedBody_) PrepareFormula(*preparedBody_, preparedX_, render.PreparedText);
    if (!body_) return;
    if (!postfix_) {
      state.WorkText = *body_;
      return;
    }
    try {
      InfixToPostfix(render.PreparedText, state.WorkText);
    } catch (const EngineError&) {
      state.WorkText = render.PreparedText;
    }
  }

 private:
  const std::string* body_ = nullptr;
  const std::string* preparedBody_ = nullptr;
  float preparedX_ = 0;
  bool postfix_ = false;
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
  std::array<std::string, kSlotCount> relations;
  std::array<std::string, kSlotCount> bodies;
  std::vector<SlotJob> jobs;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const std::string& formula = state.Formulas[slot];
    if (formula.empty()) {
      if (kept) kept->Forget(slot, {});
      continue;
    }
    relations[slot] = SplitRelation(render, formula);
    bodies[slot] = std::move(render.FormulaBody);
    if (kept) kept->Forget(slot, bodies[slot]);
    if (bodies[slot].empty() || !state.Plotted) continue;
    SlotJob job;
    job.slot = slot;
    job.body = bodies[slot];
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

  int threads = 1;
  const std::int64_t work = static_cast<std::int64_t>(jobs.size()) * state.Precision;
  if (maxThreads != 1 && jobs.size() > 1 && work >= kParallelFrom) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min({cores, static_cast<int>(jobs.size()), maxThreads > 0 ? maxThreads : cores});
  }
  std::optional<ParallelSampling> parallel;
  if (threads > 1) {
    if (control) control->Parallel.store(true, std::memory_order_relaxed);
    parallel.emplace(jobs, view, kept, control, threads);
  }

  PenOnDemand pen(canvas);
  WorkTexts texts;
  std::size_t next = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (state.Formulas[slot].empty()) continue;
    state.CurveColor = kSlotColors[slot].curve;
    state.ShadeColor = kSlotColors[slot].shade;
    render.Relation = relations[slot];
    texts.Slot(bodies[slot]);
    if (next == jobs.size() || jobs[next].slot != slot) continue;
    SlotJob& job = jobs[next++];
    state.CurX = render.XFrom;
    render.FormulaBody = bodies[slot];  // as the walk left it, should it end here
    // Each block is drawn as soon as it is made, so that a long slot shows
    // as it goes; the samples of the slot end with its end.
    if (parallel) {
      std::deque<std::vector<SlotSamples::Sample>> blocks;
      for (bool ended = false; !ended;) {
        if (!parallel->Take(next - 1, blocks, ended)) return PlotOutcome{false, std::nullopt, true};
        for (const auto& block : blocks) DrawSamples(state, render, pen, block);
        blocks.clear();
      }
    } else if (Prepare(job, view, kept, control, nullptr)) {
      std::vector<SlotSamples::Sample> block;
      bool more = true;
      while (more) {
        block.clear();
        more = job.sampler->Next(block, control, nullptr);
        DrawSamples(state, render, pen, block);
      }
      job.end = std::move(job.sampler->Summary());
    }
    if (job.failure) std::rethrow_exception(job.failure);
    if (job.end.cancelled) return PlotOutcome{false, std::nullopt, true};
    state.CurX = job.end.curX;
    if (job.end.curY) state.CurY = *job.end.curY;
    state.Undefined = job.end.undefined;
    texts.Sampled(job.end);
    job.end.stats.fallbackFormulas = job.compiled->FallbackClasses();
    render.EngineStats += job.end.stats;
    if (job.end.abandoned) {
      texts.Leave(state, render);
      return Abandon(state, render);
    }
    render.PenUp = true;
    state.Asymptote = false;
  }
  // The renderer's text of the slot last met.
  for (int slot = kSlotCount; slot-- > 0;) {
    if (state.Formulas[slot].empty()) continue;
    render.FormulaBody = bodies[slot];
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
