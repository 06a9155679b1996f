// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/export/print_picture.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "plotter/export/picture_file.h"

namespace plotter {

bool PrintPicture(QPrinter& printer, const QImage& picture) {
  if (picture.isNull()) return false;
  const QPageLayout layout = printer.pageLayout();
  // Painted from the paper's corner, so that the picture's pixels fall on the
  // printer's; the printer's own setting comes back afterwards.
  const bool fullPage = printer.fullPage();
  printer.setFullPage(true);
  QPainter painter;
  bool printed = painter.begin(&printer);
  if (printed) {
    PaintOnPage(painter, picture, layout, printer.resolution());
    printed = painter.end();
  }
  printer.setFullPage(fullPage);
  return printed;
}

}  // namespace plotter
