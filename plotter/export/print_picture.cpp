// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/export/print_picture.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "plotter/export/picture_file.h"

namespace plotter {

bool PrintPicture(QPrinter& printer, const QImage& picture) {
  if (picture.isNull()) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const int resolution = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QPoint origin =
      printer.fullPage() ? layout.fullRectPixels(resolution).topLeft() : layout.paintRectPixels(resolution).topLeft();
  PaintOnPage(painter, picture, layout, resolution, origin);
  return painter.end();
}

}  // namespace plotter
