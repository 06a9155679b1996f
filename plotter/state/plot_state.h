// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace plotter {

// A colour as three integer components; only the low 8 bits of each are used.
struct RgbColor {
  std::int32_t Red = 0;
  std::int32_t Green = 0;
  std::int32_t Blue = 0;
};

enum class ClickMode { Pick, ZoomIn, ZoomOut, Centre };

inline constexpr int kSlotCount = 10;

// The plotter's whole state. View quantities are 32-bit floats: arithmetic on
// them runs in long double and is stored back as float.
// Texts (slots, working text) are Windows-1251 bytes.
struct PlotState {
  bool Plotted = false;
  std::string WorkText;
  std::array<std::string, kSlotCount> Formulas;
  bool Undefined = false;
  bool TrigMarks = false;
  bool Asymptote = false;
  float StepX = 0;
  float CurX = 0;
  float CurY = 0;
  float SelX = 0;
  float SelY = 0;
  float ScaleX = 20;
  float ScaleY = 20;
  float ShiftX = 0;
  float ShiftY = 0;
  float OriginX = 0;
  float OriginY = 0;
  RgbColor CurveColor;
  RgbColor ShadeColor;

  // Held once per program.
  std::string FileName;  // local 8-bit path of the current project file
  bool FileNamed = false;
  // ClickMode as three flags, at most one set; none set means Pick.
  bool ZoomInArmed = false;
  bool ZoomOutArmed = false;
  bool CentreArmed = false;
  bool PickPending = false;
  std::int32_t Precision = 0;

  ClickMode Mode() const {
    if (ZoomInArmed) return ClickMode::ZoomIn;
    if (ZoomOutArmed) return ClickMode::ZoomOut;
    if (CentreArmed) return ClickMode::Centre;
    return ClickMode::Pick;
  }
};

}  // namespace plotter
