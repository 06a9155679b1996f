// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plotter/toolkit/canvas.h"

namespace plotter::testing {

// Records what is drawn: every line with its pen, every text with its place.
class RecordingCanvas : public Canvas {
 public:
  struct Line {
    double x0, y0, x1, y1;
    Color color;
    PenStyle style;
    // The doubles compare with ==, so expected coordinates must match exactly, with no tolerance.
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Text {
    double x, y;
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };

  RecordingCanvas(int width, int height) : w_(width), h_(height) {}

  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void SetPenColor(Color c) override { pen_ = c; }
  void SetPenStyle(PenStyle s) override { style_ = s; }
  void SetBrushColor(Color c) override { brush_ = c; }
  // Fills leave nothing in lines or texts, so a test that compares those does not depend on
  // background painting.
  void FillRect(int, int, int, int) override {}
  void MoveTo(double x, double y) override {
    x_ = x;
    y_ = y;
    // Counts MoveTo calls only; the shift of position that LineTo makes is not counted.
    ++moves;
  }
  // Takes the pen as it is at this call, then makes the end point the new position, so calls
  // chain: MoveTo(0, 0), LineTo(1, 2), LineTo(3, 4) record 0,0 to 1,2 and 1,2 to 3,4.
  void LineTo(double x, double y) override {
    lines.push_back({x_, y_, x, y, pen_, style_});
    x_ = x;
    y_ = y;
  }
  void TextOut(double x, double y, std::string_view text) override {
    // Copied, because the view's characters need not outlive the call.
    texts.push_back({x, y, std::string(text)});
  }

  std::vector<Line> lines;
  std::vector<Text> texts;
  int moves = 0;
  Color pen() const { return pen_; }
  PenStyle style() const { return style_; }

 private:
  int w_;
  int h_;
  Color pen_ = kBlack;
  PenStyle style_ = PenStyle::Solid;
  Color brush_ = kWhite;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace plotter::testing
