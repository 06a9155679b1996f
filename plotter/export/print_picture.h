// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

class QPrinter;

namespace plotter {

// Prints the picture on one page of the printer as configured (its own
// resolution, paper and margins), placed as PlaceOnPage says. False when
// the printer could not be started or finished (a file it cannot write).
bool PrintPicture(QPrinter& printer, const QImage& picture);

// The message when it could not.
inline constexpr const char* kCannotPrintMessage = "Не удалось напечатать рисунок";

}  // namespace plotter
