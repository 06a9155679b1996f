// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace plotter {

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlack{0, 0, 0};

enum class PenStyle { Solid, Dotted };

// What the graph's drawing surface offers. Pixel positions are whole numbers
// held as doubles: a sample near a pole can lie far outside the canvas, or
// beyond the int range, and the canvas clips it instead of the caller
// converting it out of range.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetPenColor(Color c) = 0;
  virtual void SetPenStyle(PenStyle s) = 0;
  virtual void SetBrushColor(Color c) = 0;
  // Fills [left, right) x [top, bottom) with the brush colour.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void MoveTo(double x, double y) = 0;
  // Paints the pen position and every pixel up to, but not including, (x, y).
  virtual void LineTo(double x, double y) = 0;
  // Text in the window font with its top-left corner at (x, y), on the brush colour.
  virtual void TextOut(double x, double y, std::string_view utf8) = 0;
};

}  // namespace plotter
