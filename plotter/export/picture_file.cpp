// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/export/picture_file.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cstdint>

namespace plotter {

namespace {

// The page of an exported PDF: what QPrinter offers by default, A4 with
// margins of 10 points, at the resolution of a printer's high quality.
constexpr int kPdfResolution = 1200;
// WritePdf uses this layout twice: switched to full page for the device, and as it is for the
// margins that place the picture.
QPageLayout PdfPageLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Point);
}

bool WritePng(const QImage& picture, QIODevice& device) {
  QImageWriter writer(&device, "png");
  return writer.write(picture);
}

bool WritePdf(const QImage& picture, QIODevice& device) {
  QPdfWriter writer(&device);
  writer.setCreator(QStringLiteral("Curvenest"));
  // PlaceOnPage's coordinates already include the margins. With the origin at the margins they
  // would count twice and shift the picture right and down.
  QPageLayout fullPage = PdfPageLayout();
  fullPage.setMode(QPageLayout::FullPageMode);
  writer.setPageLayout(fullPage);
  writer.setResolution(kPdfResolution);
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  PaintOnPage(painter, picture, PdfPageLayout(), kPdfResolution);
  // end() finishes the document, so it has to come before WritePicture commits the file.
  return painter.end();
}

}  // namespace

// Counts from 0 in the order of kPictureFilter; an index other than 1 gives PNG.
PictureFormat FormatOfFilter(int filterIndex) { return filterIndex == 1 ? PictureFormat::Pdf : PictureFormat::Png; }

std::optional<PictureFormat> FormatOfPath(const QString& path) {
  // Only what follows the last dot of the file name counts: "a.b/graph" has no suffix, "a.b.PDF"
  // gives "pdf".
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return PictureFormat::Png;
  if (suffix == QLatin1String("pdf")) return PictureFormat::Pdf;
  return std::nullopt;
}

QString WithPictureExtension(const QString& path, PictureFormat format) {
  // The name wins over `format`. WritePicture goes by its format argument alone, so a caller that
  // wants both to agree reads the format back from the result with FormatOfPath.
  if (FormatOfPath(path)) return path;
  return path + (format == PictureFormat::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".png"));
}

bool WritePicture(const QImage& picture, const QString& path, PictureFormat format) {
  if (picture.isNull()) return false;
  // The bytes go to a temporary file until commit() renames it to `path`.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const bool written = format == PictureFormat::Pdf ? WritePdf(picture, file) : WritePng(picture, file);
  if (!written) {
    file.cancelWriting();
    return false;
  }
  // Only a complete file replaces the earlier one.
  return file.commit();
}

QString CannotSavePictureMessage(const QString& path) {
  return QStringLiteral("Не удалось сохранить рисунок в файл ") + path;
}

QRect PlaceOnPage(QSize picture, const QRect& paper, const QRect& printable) {
  // Also keeps zero out of the divisions below; PaintOnPage draws nothing for the empty result.
  if (picture.isEmpty() || printable.isEmpty()) return QRect();
  // 64 bits, because the products below can pass the range of int: 200000 × 13699 is about 2.7
  // billion.
  const std::int64_t w = picture.width();
  const std::int64_t h = picture.height();
  const std::int64_t room_w = printable.width();
  const std::int64_t room_h = printable.height();
  std::int64_t placed_w = 0;
  std::int64_t placed_h = 0;
  if (w <= room_w && h <= room_h) {
    // 389 × 420 in 2395 × 3424: min(6, 8) = 6, so 2334 × 2520.
    const std::int64_t factor = std::min(room_w / w, room_h / h);
    placed_w = w * factor;
    placed_h = h * factor;
  } else if (w * room_h <= h * room_w) {  // the height is what limits
    // Cross-multiplied, the test compares the proportions without rounding: 100 × 1000 in 400 ×
    // 400 has 40000 <= 400000, so the height becomes 400 and the width 40.
    placed_h = room_h;
    placed_w = std::max<std::int64_t>(1, w * room_h / h);
  } else {
    placed_w = room_w;
    // At least one pixel, or a 10000 × 1 line in 100 × 100 would get the height 0 and vanish.
    placed_h = std::max<std::int64_t>(1, h * room_w / w);
  }
  // Needs size <= hi - lo, as std::clamp is undefined with crossed bounds; each branch above keeps
  // the placed size within the room. Paper 0 to 400, size 200, printable from 150: the middle
  // gives 100, moved to 150.
  auto middle = [](std::int64_t from, std::int64_t length, std::int64_t size, std::int64_t lo, std::int64_t hi) {
    return std::clamp(from + (length - size) / 2, lo, hi - size);
  };
  const std::int64_t x = middle(paper.x(), paper.width(), placed_w, printable.x(), printable.x() + room_w);
  const std::int64_t y = middle(paper.y(), paper.height(), placed_h, printable.y(), printable.y() + room_h);
  return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(placed_w), static_cast<int>(placed_h));
}

void PaintOnPage(QPainter& painter, const QImage& picture, QPageLayout layout, int resolution) {
  // `layout` is a copy, so the caller's mode stays. In full page mode paintRectPixels would return
  // the whole paper and ignore the margins.
  layout.setMode(QPageLayout::StandardMode);  // the margins bound the printable area
  const QRect target =
      PlaceOnPage(picture.size(), layout.fullRectPixels(resolution), layout.paintRectPixels(resolution));
  if (target.isEmpty()) return;
  // Pixel for pixel: no smoothing, and no lossy compression in a PDF.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.drawImage(QRectF(target), picture);
}

}  // namespace plotter
