// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace plotter::testing {

// Runs a poppler tool (poppler-utils) and gives back the PNG files it wrote
// under `prefix`, in name order; empty when the tool failed.
inline std::vector<QImage> RunPoppler(const QString& tool, QStringList arguments, const QString& prefix) {
  QProcess process;
  arguments << prefix;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  const QFileInfo base(prefix);
  std::vector<QImage> images;
  for (const QString& name :
       QDir(base.path()).entryList({base.fileName() + QStringLiteral("*.png")}, QDir::Files, QDir::Name))
    images.push_back(QImage(QDir(base.path()).filePath(name)).convertToFormat(QImage::Format_RGB32));
  return images;
}

// The pages of a PDF at `dpi`.
inline std::vector<QImage> RenderPages(const QString& pdf, int dpi, const QString& prefix) {
  return RunPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf},
                    prefix);
}

// The images a PDF holds, as stored.
inline std::vector<QImage> EmbeddedImages(const QString& pdf, const QString& prefix) {
  return RunPoppler(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf}, prefix);
}

// The number of pixels that differ.
inline int DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  int differ = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col)
      if ((x.pixel(col, row) | 0xff000000) != (y.pixel(col, row) | 0xff000000)) ++differ;
  return differ;
}

}  // namespace plotter::testing
