// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace forms {

// Places and sizes of the model windows are designed in twips; the screen is
// taken to have 96 dots per inch, which makes 15 twips to the pixel.
inline constexpr int kTwipsPerPixel = 15;

struct TwipRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Nearest pixel; design values are small positive numbers, so no overflow.
constexpr int TwipsToPixels(int twips) {
  return (twips + (twips >= 0 ? kTwipsPerPixel / 2 : -(kTwipsPerPixel / 2))) / kTwipsPerPixel;
}

inline QRect ToPixels(const TwipRect& r) {
  return {TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width), TwipsToPixels(r.height)};
}

// A font in points at 96 dpi, sized in pixels so it looks the same whatever
// the screen reports (9.75 pt is 13 px, 8.25 pt is 11 px, 12 pt is 16 px).
QFont FormFont(const QString& family, double points);

// "MS Sans Serif" at the given size; Cyrillic glyphs come with the face.
QFont SansSerif(double points);

// The font of every control that names none: "MS Sans Serif" 8.25 pt.
QFont DefaultFormFont();

}  // namespace forms
