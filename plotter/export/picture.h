// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "plotter/render/render.h"
#include "plotter/state/plot_state.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {

// The graph of a new window: FormResize gives it the outer width less 165 and
// four fifths of the outer height, 554 × (509 + a menu bar of 16) pixels.
inline constexpr int kNewWindowGraphWidth = 389;
inline constexpr int kNewWindowGraphHeight = 420;

// Everything a picture shows besides the slots: the canvas and the view as
// the window's controls set them.
struct PictureView {
  int Width = kNewWindowGraphWidth;
  int Height = kNewWindowGraphHeight;
  float Scale = 20;  // both axes, pixels per unit
  float ShiftX = 0;  // pixels from the centre column to the origin
  float ShiftY = 0;  // pixels from the centre row, + is down
  bool TrigMarks = false;
  std::string PrecisionText;  // as typed into the precision box (UTF-8); empty is 1000
  bool Plotted = true;        // false: the grid alone, as before "Строить!"
  char DecimalSeparator = '.';  // of the labels
};

struct Picture {
  RasterCanvas Canvas;
  PlotOutcome Outcome;
};

// The picture a new window shows after "Строить!" with this view and these
// slots: ClearGraph, then PlotCurves, on a canvas of the view's size.
Picture DrawPicture(const std::array<std::string, kSlotCount>& formulas, const PictureView& view);

// The slots a new window holds after opening the project (local 8-bit path)
// through ReadProjectFile; false when it cannot be read.
bool ReadProjectSlots(const std::string& path, std::array<std::string, kSlotCount>& formulas);

// The separator of shown numbers: the locale's, or '.' when that is no ASCII
// character, which the byte texts of the labels could not hold.
char LocaleDecimalSeparator();

}  // namespace plotter
