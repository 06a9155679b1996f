// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/twips.h"

#include <cmath>

namespace forms {

// Builds fonts through FormFont, which rounds points times 96 / 72 to whole pixels, so 10 pt
// (13.33) becomes 13.
QFont FormFont(const QString& family, double points) {
  QFont font(family);
  font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  // Guides Qt to a similar face when the named family is not installed.
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont SansSerif(double points) { return FormFont(QStringLiteral("MS Sans Serif"), points); }

QFont DefaultFormFont() { return SansSerif(8.25); }

}  // namespace forms
