// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/formula/compiled_formula.h"
#include "plotter/state/plot_state.h"
#include "plotter/toolkit/canvas.h"

namespace plotter {

// The largest number of sampling steps per curve; a larger precision text is
// clamped to it, so that a redraw of ten slots stays well under a second
// (about 45 ms for ten typical slots on one core, 10 ms on all of them), and
// it is still some 600 samples to a pixel column of the window's canvas.
inline constexpr std::int32_t kMaxPrecision = 250000;

// The renderer's own values, kept for the life of the program and never reset.
struct RenderState {
  float TickStep = 0;  // pixels between tick marks and labels
  std::string FormulaBody;
  std::string PreparedText;  // the formula engine's first stage, of the last sample
  CompiledStats EngineStats;  // how the samples of all drawings were computed
  std::string Relation;
  bool PenUp = true;
  std::int32_t DashCounter = -10;
  std::int32_t ShadeCounter = -10;
  float XFrom = 0;
  float XTo = 0;
  float PointX = 0;
  float PointY = 0;
};

// Paints background, frame, grid, axes, ticks and labels; sets OriginX, OriginY.
// decimalSeparator is the user's locale's, for the labels.
void DrawGrid(PlotState& state, RenderState& render, Canvas& canvas, char decimalSeparator);

// White fill, then DrawGrid.
void ClearGraph(PlotState& state, RenderState& render, Canvas& canvas, char decimalSeparator);

// The one message of an abandoned plot.
inline constexpr const char* kBadFormulaMessage = "Неправильно составлена функция";

struct PlotOutcome {
  // The formula could not be translated or evaluated: the caller shows
  // "Неправильно составлена функция" once, outside any paint handler.
  bool Abandoned = false;
  // New text of the information label (UTF-8), absent when it keeps its text.
  std::optional<std::string> InfoLabel;
  // Stopped through DrawControl::Cancel; nothing was reported and the label stays.
  bool Cancelled = false;
};

// Lets a drawing run on another thread be followed and stopped from outside.
// Only atomics: the owner reads them while the drawing writes them.
struct DrawControl {
  std::atomic<bool> Cancel{false};      // the drawing stops before its next sample
  std::atomic<std::int64_t> Planned{0}; // samples of all slots to be drawn
  std::atomic<std::int64_t> Done{0};    // samples begun so far
  std::atomic<bool> Parallel{false};    // other threads sample for the drawing
};

// The compiled forms of the slots, kept while their texts stay: at most one
// per slot, immutable and shared, so that a drawing on any thread reuses
// what an earlier one built. The window owns one; drawings add what they build.
class KeptFormulas {
 public:
  // The form of this slot if it was built from body.
  std::shared_ptr<const CompiledFormula> Find(int slot, std::string_view body) const;
  // Keeps form for its slot, in place of what was kept there.
  void Keep(int slot, std::shared_ptr<const CompiledFormula> form);
  // Drops the slot's form unless it was built from body.
  void Forget(int slot, std::string_view body);

 private:
  mutable std::mutex mutex_;
  std::array<std::shared_ptr<const CompiledFormula>, kSlotCount> forms_;
};

// What the walk over x of one slot found, ready to be drawn: no canvas, no
// plot state. Made by SampleSlot, drawn by DrawSlot.
struct SlotSamples {
  enum class Kind : std::uint8_t {
    Point,  // a value: drawn at (PointX, PointY)
    Gap,    // no value here: the pen is lifted
    Pole,   // no value, at a pole: lifted, and the next point gets the marker
  };
  struct Sample {
    Kind kind;
    float pointX;  // the point in pixels before truncation, for Point
    float pointY;
  };
  std::vector<Sample> samples;  // in the order of the walk; skipped ones left out
  bool abandoned = false;       // an engine error stopped the slot after these
  bool cancelled = false;
  float curX = 0;               // where the walk ended
  std::optional<float> curY;    // the last value the engine returned, if any
  bool undefined = false;       // Undefined as the last sample left it
  // The work texts: those of the last sample computed, if any, unless a
  // sample whose x needs the exponent form came after it.
  std::optional<float> textsX;
  bool workTextIsBody = true;
  CompiledStats stats;
};

// The view of one slot's walk, as PlotCurves derives it from the state.
struct SlotView {
  float xFrom = 0;
  float xTo = 0;
  float stepX = 0;
  float scaleX = 0;
  float scaleY = 0;
  float originX = 0;
  float originY = 0;
};

// Walks x from xFrom to xTo by stepX as the plot does and computes every
// sample with the compiled form, a chunk of samples at a time. Stops early
// when control asks to cancel, or stop asks to, and counts its samples in
// control's Done.
SlotSamples SampleSlot(const SlotView& view, const CompiledFormula& compiled,
                       DrawControl* control = nullptr, const std::atomic<bool>* stop = nullptr);

// Draws the samples of the slot whose colours and relation the state and the
// renderer hold: pen, dashes, shading and pole markers; leaves the pen up.
void DrawSlot(PlotState& state, RenderState& render, Canvas& canvas, const SlotSamples& samples);

// The precision PlotCurves takes from the text of the precision box.
std::int32_t PrecisionFromText(std::string_view text);

// Plots every non-empty slot while Plotted is set. precisionText is the text of
// the precision box (UTF-8); it is read and written back with the value used.
// With a control, the drawing reports its progress and stops when asked.
// With kept, the compiled forms come from there and what is built goes there.
// Every slot walks the same x. From 40 000 samples in all, chunks of the
// slots are sampled ahead of the drawing by other threads: maxThreads bounds
// them (0: one for each core but the drawing's own; 1: none, the drawing
// samples as it goes). The chunks are always drawn in their order, slot after
// slot, so the picture, the state and the outcome do not depend on them.
PlotOutcome PlotCurves(PlotState& state, RenderState& render, Canvas& canvas,
                       std::string& precisionText, char decimalSeparator,
                       DrawControl* control = nullptr, KeptFormulas* kept = nullptr,
                       int maxThreads = 0);

// Whether a slot's formula holds more than a relation prefix: only such a
// slot is sampled.
bool HasFormulaBody(std::string_view formula);

// Relation prefix of a non-empty formula; the rest goes to render.FormulaBody.
std::string SplitRelation(RenderState& render, const std::string& formula);

// Draws one sample at (x, y) in units.
void PlotPoint(PlotState& state, RenderState& render, Canvas& canvas, float x, float y);

}  // namespace plotter
