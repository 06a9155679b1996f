// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plotter/formula/compiled_formula.h"
#include "plotter/state/plot_state.h"
#include "plotter/toolkit/canvas.h"

namespace plotter {

// The largest number of sampling steps per curve; a larger precision text is
// clamped to it, so that a redraw of ten slots stays well under a second (about
// 0.2 s for ten typical slots with the compiled engine), and it is still some
// 600 samples to a pixel column of the window's canvas.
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
};

// The precision PlotCurves takes from the text of the precision box.
std::int32_t PrecisionFromText(std::string_view text);

// Plots every non-empty slot while Plotted is set. precisionText is the text of
// the precision box (UTF-8); it is read and written back with the value used.
// With a control, the drawing reports its progress and stops when asked.
PlotOutcome PlotCurves(PlotState& state, RenderState& render, Canvas& canvas,
                       std::string& precisionText, char decimalSeparator,
                       DrawControl* control = nullptr);

// Whether a slot's formula holds more than a relation prefix: only such a
// slot is sampled.
bool HasFormulaBody(std::string_view formula);

// Relation prefix of a non-empty formula; the rest goes to render.FormulaBody.
std::string SplitRelation(RenderState& render, const std::string& formula);

// Draws one sample at (x, y) in units.
void PlotPoint(PlotState& state, RenderState& render, Canvas& canvas, float x, float y);

}  // namespace plotter
