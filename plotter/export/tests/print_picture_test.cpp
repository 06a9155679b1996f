// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include "plotter/export/picture.h"
#include "plotter/export/print_picture.h"
#include "plotter/export/tests/poppler.h"

namespace plotter {
namespace {

using testing::DifferingPixels;

struct PrinterCase {
  const char* what;
  QPageSize::PageSizeId paper;
  QPageLayout::Orientation orientation;
  QMarginsF marginsMm;
  int dpi;
  bool fullPage;
  QRect picture;  // where the page holds it, in the printer's pixels
};

class PrintPictureTest : public ::testing::TestWithParam<PrinterCase> {
 protected:
  QTemporaryDir dir;
};

// Printed to a PDF file and rendered back at the printer's resolution: the
// page holds the picture enlarged pixel for pixel by a whole factor, and
// nothing else. (The factors are 4 or more: below that poppler smooths an
// enlarged image whatever the file asks.)
TEST_P(PrintPictureTest, PageHoldsThePictureEnlargedByAWholeFactor) {
  const PrinterCase& c = GetParam();
  const Picture picture = DrawPicture({"sin(x)", ">x/2", "1/x", "", "", "", "", "", "", "<=-x^2/4+3"}, PictureView{});
  const QImage& image = picture.Canvas.Image();
  const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageLayout(QPageLayout(QPageSize(c.paper), c.orientation, c.marginsMm, QPageLayout::Millimeter));
  printer.setResolution(c.dpi);
  printer.setFullPage(c.fullPage);
  ASSERT_TRUE(PrintPicture(printer, image));
  EXPECT_EQ(printer.fullPage(), c.fullPage);  // the printer's own setting is kept

  const std::vector<QImage> pages = testing::RenderPages(pdf, c.dpi, dir.filePath(QStringLiteral("page")));
  ASSERT_EQ(pages.size(), 1u) << c.what;
  const QImage& page = pages[0];
  const int factor = c.picture.width() / image.width();
  ASSERT_EQ(c.picture.size(), image.size() * factor) << c.what;
  EXPECT_EQ(DifferingPixels(page.copy(c.picture), image.scaled(image.size() * factor)), 0) << c.what;
  // Nothing else is on the page; poppler paints the pixels that an image's
  // right and bottom edges touch, one more column and row.
  const QRect withEdges = c.picture.adjusted(0, 0, 1, 1);
  int marked = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (!withEdges.contains(x, y) && (page.pixel(x, y) | 0xff000000) != 0xffffffff) ++marked;
  EXPECT_EQ(marked, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Printers, PrintPictureTest,
    ::testing::Values(
        // 2245 × 3274 printable: 5 times, in the middle of the paper.
        PrinterCase{"A4", QPageSize::A4, QPageLayout::Portrait, {10, 10, 10, 10}, 300, false, {267, 704, 1945, 2100}},
        // 4483 × 2441 printable from (475, 117): 5 times, moved up off the wide bottom margin.
        PrinterCase{"A5_landscape_uneven_margins", QPageSize::A5, QPageLayout::Landscape, {20, 5, 0, 40}, 600, false,
                    {1506, 458, 1945, 2100}},
        // Set to the full page, the margins still bound the picture: 2067 × 3154
        // from (58, 296), 5 times, moved left off the wide right margin.
        PrinterCase{"A4_full_page", QPageSize::A4, QPageLayout::Portrait, {5, 25, 30, 5}, 300, true,
                    {180, 704, 1945, 2100}}),
    [](const ::testing::TestParamInfo<PrinterCase>& param) { return std::string(param.param.what); });

TEST(PrintPicture, APrinterThatCannotStartIsReported) {
  QTemporaryDir dir;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("missing/printed.pdf")));
  EXPECT_FALSE(PrintPicture(printer, DrawPicture({"x"}, PictureView{}).Canvas.Image()));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

}  // namespace
}  // namespace plotter
