// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "plotter/state/plot_state.h"

namespace plotter {

// The views the window reaches: scales from 20 up to 20 * 2^20 (every multiple
// of 20 in that range is exact in a float), offsets within 1e30 pixels.
inline constexpr float kSmallestScale = 20;
inline constexpr float kLargestScale = 20.0f * 1048576.0f;
inline constexpr float kShiftLimit = 1e30f;

// View operations change the state only; the window ends each with Redraw.
void ZoomInAtPoint(PlotState& state);
void ZoomOutAtPoint(PlotState& state);
void CentreOnPoint(PlotState& state);
void ResetScale(PlotState& state);

void PanUp(PlotState& state);
void PanDown(PlotState& state);
void PanLeft(PlotState& state);
void PanRight(PlotState& state);
void ResetPan(PlotState& state);
// The three preset origins, from the size of Graph at the moment of the press.
void OriginAtCentre(PlotState& state);
void OriginAtLowerLeft(PlotState& state, int graphWidth, int graphHeight);
void OriginAtMiddleLeft(PlotState& state, int graphWidth);
// Switches TrigMarks and returns its new value.
bool ToggleTrigMarks(PlotState& state);

// Click modes. Arming changes flags only; nothing is redrawn.
void ArmZoomIn(PlotState& state);
void ArmZoomOut(PlotState& state);  // only while ScaleX != 20
void ArmCentre(PlotState& state);
void ArmPick(PlotState& state);
// SpeedButton2 is enabled exactly while ScaleX differs from 20.
bool ZoomOutEnabled(const PlotState& state);
// Carries out the armed action of a click on Graph; true when the view
// changed and must be redrawn.
bool ApplyGraphClick(PlotState& state);

// Pointer read-out: four decimals, half to even, no "-0,0000".
std::string FormatReadout(float value, char decimalSeparator);

struct PointerReadout {
  std::string Coordinat;              // new caption of `coordinat` (UTF-8)
  std::optional<std::string> Label3;  // new caption of `Label3`, when a pick was pending
};
// Records SelX, SelY from the pixel (x, y) of Graph and gives the label texts.
PointerReadout PointerMoved(PlotState& state, int x, int y, char decimalSeparator);

}  // namespace plotter
