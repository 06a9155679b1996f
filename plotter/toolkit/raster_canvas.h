// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "plotter/toolkit/canvas.h"

namespace plotter {

// The canvas of Graph drawn into a QImage. Lines follow the platform line rule
// (start pixel in, end pixel out, Bresenham). A line that leaves the image
// keeps inside exactly the pixels of its whole walk; endpoints beyond 2^60 are
// first cut far outside, so no coordinate is ever converted out of range. An
// end at infinity on one axis is drawn as the farthest finite end that way.
class RasterCanvas : public Canvas {
 public:
  // A white image of the given size (negative sizes count as 0).
  RasterCanvas(int width, int height);

  int Width() const override;
  int Height() const override;
  void SetPenColor(Color c) override;
  void SetPenStyle(PenStyle s) override;
  void SetBrushColor(Color c) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void TextOut(double x, double y, std::string_view utf8) override;

  // A new white image; pen, brush and font are kept.
  void Resize(int width, int height);

  void SetFont(const QFont& font);
  const QFont& Font() const { return font_; }
  // The window font: "Tahoma", 11 pixels high.
  static QFont WindowFont();

  Color PenColor() const { return pen_color_; }
  PenStyle PenStyleNow() const { return pen_style_; }
  Color BrushColor() const { return brush_color_; }
  double PenX() const { return pen_x_; }
  double PenY() const { return pen_y_; }

  const QImage& Image() const { return image_; }
  // The colour at (x, y); white outside the image.
  Color PixelAt(int x, int y) const;

 private:
  void Rasterise(double x0, double y0, double x1, double y1);
  // Solid lines with both ends on whole pixels of the image, the usual
  // segment of a curve, walked without clipping; false for any other line.
  bool WalkInside(double x0, double y0, double x1, double y1);
  // Only the steps of the whole walk that fall inside the image are visited.
  void Walk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool firstOn);
  // Paints count steps of a walk from byte offset at, each aStep along the
  // major axis and bStep along the minor one when the error term r, raised
  // by twoM per step, reaches twoN; a dotted pen paints every other step,
  // the first one when on.
  void Trace(qsizetype at, qsizetype aStep, qsizetype bStep, std::int64_t count, std::int64_t r,
             std::int64_t twoM, std::int64_t twoN, bool on);
  // The pixels for writing; QImage::bits() costs more than a short line itself.
  uchar* Pixels();

  QImage image_;
  int width_ = 0;
  int height_ = 0;
  QFont font_;
  // Measured once per font: every label of every drawing needs them.
  std::optional<QFontMetrics> metrics_;
  // Of metrics_, which lays the text out again at every call; advances by label text.
  int text_height_ = 0;
  int text_ascent_ = 0;
  std::unordered_map<std::string, int> advances_;
  Color pen_color_ = kBlack;
  PenStyle pen_style_ = PenStyle::Solid;
  Color brush_color_ = kWhite;
  // Unclipped, so the next LineTo starts from the true point.
  double pen_x_ = 0;
  double pen_y_ = 0;
  // Set while every pixel has this colour: the redraw fills the whole image
  // twice in white, and the second fill can then be skipped.
  std::optional<QRgb> uniform_;
  // From the last bits(); valid while the image is not shared with a copy.
  uchar* bits_ = nullptr;
  qsizetype stride_ = 0;
};

}  // namespace plotter
