// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <string>

class QPageLayout;
class QPainter;

namespace plotter {

enum class PictureFormat { Png, Pdf };

// The filters of the picture's save dialog, in the toolkit form; the first is PNG.
inline constexpr const char* kPictureFilter = "Рисунок PNG|*.png|Документ PDF|*.pdf";
PictureFormat FormatOfFilter(int filterIndex);

// The format a file name asks for by its extension, in any case of letters.
std::optional<PictureFormat> FormatOfPath(const QString& path);
// The name as given when its extension names a picture format; otherwise
// with ".png" or ".pdf" of the format added.
QString WithPictureExtension(const QString& path, PictureFormat format);

// Writes the picture as a PNG, or as a PDF of one A4 page that holds it as a
// printer would (PlaceOnPage), atomically: an existing file is replaced
// whole or left as it was. False when the file could not be written.
bool WritePicture(const QImage& picture, const QString& path, PictureFormat format);

// The message when the picture cannot be written: "Не удалось сохранить рисунок в файл " and the name.
QString CannotSavePictureMessage(const QString& path);

// Where a picture goes on a page, in the page's pixels: enlarged by the
// largest whole factor that fits the printable area, so that every pixel
// becomes a square of pixels and the picture keeps the screen's look; in the
// middle of the paper, moved into the printable area where the margins are
// uneven. A picture larger than the printable area is shrunk to fit it.
QRect PlaceOnPage(QSize picture, const QRect& paper, const QRect& printable);

// Paints the picture on the page a painter has begun on a paged device that
// paints the full page (its (0, 0) at the paper's corner), placed by
// PlaceOnPage within the printable area of `layout` at this resolution. A
// device that paints only its printable area puts the origin at the margins
// rounded to whole points, off the device's pixels.
void PaintOnPage(QPainter& painter, const QImage& picture, QPageLayout layout, int resolution);

}  // namespace plotter
