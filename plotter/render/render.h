#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plotter/state/plot_state.h"
#include "plotter/toolkit/canvas.h"

namespace plotter {

// The largest number of sampling steps per curve; a larger precision text is
// clamped to it, so a redraw of ten slots stays within about a second.
inline constexpr std::int32_t kMaxPrecision = 100000;

// The renderer's own values, kept for the life of the program and never reset.
struct RenderState {
  float TickStep = 0;  // pixels between tick marks and labels
  std::string FormulaBody;
  std::string PreparedText;  // the formula engine's first stage, per sample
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

struct PlotOutcome {
  // The formula could not be translated or evaluated: the caller shows
  // "Неправильно составлена функция" once, outside any paint handler.
  bool Abandoned = false;
  // New text of the information label (UTF-8), absent when it keeps its text.
  std::optional<std::string> InfoLabel;
};

// Plots every non-empty slot while Plotted is set. precisionText is the text of
// the precision box (UTF-8); it is read and written back with the value used.
PlotOutcome PlotCurves(PlotState& state, RenderState& render, Canvas& canvas,
                       std::string& precisionText, char decimalSeparator);

// Relation prefix of a non-empty formula; the rest goes to render.FormulaBody.
std::string SplitRelation(RenderState& render, const std::string& formula);

// Draws one sample at (x, y) in units.
void PlotPoint(PlotState& state, RenderState& render, Canvas& canvas, float x, float y);

}  // namespace plotter
