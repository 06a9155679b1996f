// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/export/picture.h"

#include <QLocale>
#include <optional>

#include "plotter/project/project_file.h"

namespace plotter {

// Draws a graph with no window behind it: the formulas and the view go into a PlotState built anew
// for each call, which ClearGraph and then PlotCurves use on the same canvas. Slots read from a
// project file can be passed straight in as the formulas.
Picture DrawPicture(const std::array<std::string, kSlotCount>& formulas, const PictureView& view) {
  PlotState state;
  state.Formulas = formulas;
  state.ScaleX = state.ScaleY = view.Scale;
  state.ShiftX = view.ShiftX;
  state.ShiftY = view.ShiftY;
  state.TrigMarks = view.TrigMarks;
  state.Plotted = view.Plotted;
  RenderState render;
  Picture picture{RasterCanvas(view.Width, view.Height), PlotOutcome{}};
  std::string precisionText = view.PrecisionText;
  ClearGraph(state, render, picture.Canvas, view.DecimalSeparator);
  picture.Outcome = PlotCurves(state, render, picture.Canvas, precisionText, view.DecimalSeparator);
  return picture;
}

bool ReadProjectSlots(const std::string& path, std::array<std::string, kSlotCount>& formulas) {
  std::optional<std::string> chosenText;  // a new window shows y1 in the formula box
  return ReadProjectFile(path, formulas, 0, chosenText);
}

char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // The range is tested before the cast, which would cut a separator such as U+066B down to some
  // other byte.
  if (!point.isEmpty() && point.front().unicode() < 0x80) return static_cast<char>(point.front().unicode());
  return '.';
}

}  // namespace plotter
