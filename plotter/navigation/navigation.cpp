// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/navigation/navigation.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plotter {
namespace {

constexpr long double kScaleStep = 20;
constexpr long double kPanStep = 20;
constexpr long double kReadoutUnitsPerOne = 10000;

// Resets and zooms at a corner double the offsets round by round; the bound
// keeps them finite (and far beyond any view a pupil pans to) instead of
// letting them overflow to infinity and poison every later view.
float StoreShift(long double value) {
  if (std::isnan(value)) return 0;
  if (value > kShiftLimit) value = kShiftLimit;
  if (value < -kShiftLimit) value = -kShiftLimit;
  return static_cast<float>(value);
}

// Origin offsets that put (SelX, SelY) at the centre of Graph at the current scale.
void ShiftsForSelectedPoint(PlotState& state) {
  state.ShiftX = StoreShift(-static_cast<long double>(state.SelX) * state.ScaleX);
  state.ShiftY = StoreShift(static_cast<long double>(state.SelY) * state.ScaleY);
}

void SetScale(PlotState& state, long double scale) {
  if (scale < kSmallestScale) scale = kSmallestScale;
  if (scale > kLargestScale) scale = kLargestScale;
  state.ScaleX = static_cast<float>(scale);
  state.ScaleY = static_cast<float>(scale);
}

// The value as a float, clamped to the finite range.
float StoreFloat(long double value) {
  constexpr long double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace

void ZoomInAtPoint(PlotState& state) {
  SetScale(state, static_cast<long double>(state.ScaleX) + kScaleStep);
  ShiftsForSelectedPoint(state);
}

void ZoomOutAtPoint(PlotState& state) {
  if (state.ScaleX <= kSmallestScale) return;  // the smallest scale has no step out
  SetScale(state, static_cast<long double>(state.ScaleX) - kScaleStep);
  ShiftsForSelectedPoint(state);
}

void CentreOnPoint(PlotState& state) { ShiftsForSelectedPoint(state); }

void ResetScale(PlotState& state) { SetScale(state, kSmallestScale); }

void PanUp(PlotState& state) { state.ShiftY = StoreShift(static_cast<long double>(state.ShiftY) + kPanStep); }
void PanDown(PlotState& state) { state.ShiftY = StoreShift(static_cast<long double>(state.ShiftY) - kPanStep); }
void PanLeft(PlotState& state) { state.ShiftX = StoreShift(static_cast<long double>(state.ShiftX) + kPanStep); }
void PanRight(PlotState& state) { state.ShiftX = StoreShift(static_cast<long double>(state.ShiftX) - kPanStep); }

void ResetPan(PlotState& state) {
  state.ShiftX = 0;
  state.ShiftY = 0;
}

void OriginAtCentre(PlotState& state) { ResetPan(state); }

void OriginAtLowerLeft(PlotState& state, int graphWidth, int graphHeight) {
  state.ShiftX = StoreShift(-(graphWidth / 2));
  state.ShiftY = StoreShift(graphHeight / 2 - 20);
}

void OriginAtMiddleLeft(PlotState& state, int graphWidth) {
  state.ShiftX = StoreShift(-(graphWidth / 2));
  state.ShiftY = 0;
}

bool ToggleTrigMarks(PlotState& state) {
  state.TrigMarks = !state.TrigMarks;
  return state.TrigMarks;
}

void ArmZoomIn(PlotState& state) {
  state.ZoomOutArmed = false;
  state.CentreArmed = false;
  state.ZoomInArmed = true;
}

void ArmZoomOut(PlotState& state) {
  state.ZoomInArmed = false;
  state.CentreArmed = false;
  // At the smallest scale the zoom-out flag is left as it stands.
  if (state.ScaleX != kSmallestScale) state.ZoomOutArmed = true;
}

void ArmCentre(PlotState& state) {
  state.ZoomOutArmed = false;
  state.ZoomInArmed = false;
  state.CentreArmed = true;
}

void ArmPick(PlotState& state) {
  state.ZoomInArmed = false;
  state.ZoomOutArmed = false;
  state.CentreArmed = false;
}

bool ZoomOutEnabled(const PlotState& state) { return state.ScaleX != kSmallestScale; }

bool ApplyGraphClick(PlotState& state) {
  if (state.ZoomInArmed) {
    ZoomInAtPoint(state);
    return true;
  }
  if (state.ZoomOutArmed) {
    if (state.ScaleX == kSmallestScale) return false;
    ZoomOutAtPoint(state);
    return true;
  }
  if (state.CentreArmed) {
    CentreOnPoint(state);
    return true;
  }
  state.PickPending = true;
  return false;
}

std::string FormatReadout(float value, char decimalSeparator) {
  // Exact: a float has 24 significant bits, 10000 needs 14, long double holds 64.
  const long double scaled = static_cast<long double>(value) * kReadoutUnitsPerOne;
  constexpr long double kInt64Bound = 9223372036854775808.0L;  // 2^63
  if (std::isfinite(scaled) && std::fabs(scaled) < kInt64Bound) {
    long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;  // exact
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    if (whole >= kInt64Bound) whole = kInt64Bound - 1;  // stays within the count's range
    const auto count = static_cast<std::int64_t>(whole);
    // The magnitude as unsigned, so that the most negative count has one too.
    const std::uint64_t magnitude =
        count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    std::string digits = std::to_string(magnitude / 10000);
    std::string decimals = std::to_string(magnitude % 10000);
    decimals.insert(0, 4 - decimals.size(), '0');
    return (count < 0 ? "-" : "") + digits + decimalSeparator + decimals;
  }
  // Beyond the count's range every float is a whole number: write it exactly.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  std::string text(buffer, result.ec == std::errc{} ? result.ptr : buffer);
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

PointerReadout PointerMoved(PlotState& state, int x, int y, char decimalSeparator) {
  state.SelX = StoreFloat((static_cast<long double>(x) - state.OriginX) / state.ScaleX);
  state.SelY = StoreFloat((static_cast<long double>(state.OriginY) - y) / state.ScaleY);
  PointerReadout readout;
  readout.Coordinat =
      "x:" + FormatReadout(state.SelX, decimalSeparator) + "  y:" + FormatReadout(state.SelY, decimalSeparator);
  if (state.PickPending) {
    readout.Label3 = "Выбранная точка - " + readout.Coordinat;
    state.PickPending = false;
  }
  return readout;
}

}  // namespace plotter
