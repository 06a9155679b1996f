// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "plotter/export/picture.h"
#include "plotter/export/picture_file.h"
#include "plotter/export/tests/poppler.h"

namespace plotter {
namespace {

using testing::DifferingPixels;

// Checks picture output at three levels: the placing on a page as plain arithmetic, the file
// names, and the files that WritePicture leaves on disk. The file tests draw a graph through
// DrawPicture, write it into a temporary directory and compare what they read back with the
// canvas. A PDF is read back through the poppler tools in two ways, as the image stored in it and
// as a rendered page. The place expected on that page is the result of the first placing case,
// scaled down, so the two have to change together.
struct PlaceCase {
  const char* what;
  QSize picture;
  QRect paper;
  QRect printable;
  QRect expected;
};

class PlaceOnPageTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOnPageTest, EnlargesByAWholeFactorInTheMiddle) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(PlaceOnPage(c.picture, c.paper, c.printable), c.expected) << c.what;
}

// "One short of twice" traced: the width allows 199 / 100 = 1 and the height 180 / 50 = 3, so the
// factor is 1. Then x = (219 - 100) / 2 = 59, cut from 59.5, and y = (200 - 50) / 2 = 75.
INSTANTIATE_TEST_SUITE_P(
    Pages, PlaceOnPageTest,
    ::testing::Values(
        // A4 at 1200 dpi, margins of 10 points (167 pixels): 24 times, 9336 × 10080.
        PlaceCase{"A4 at 1200 dpi", {389, 420}, {0, 0, 9917, 14033}, {167, 167, 9583, 13699},
                  {290, 1976, 9336, 10080}},
        PlaceCase{"A4 at 300 dpi", {389, 420}, {0, 0, 2479, 3508}, {42, 42, 2395, 3424}, {72, 494, 2334, 2520}},
        // The width limits in portrait, the height in landscape.
        PlaceCase{"landscape", {389, 420}, {0, 0, 3508, 2479}, {42, 42, 3424, 2395}, {781, 189, 1945, 2100}},
        PlaceCase{"exact fit", {100, 50}, {0, 0, 120, 70}, {10, 10, 100, 50}, {10, 10, 100, 50}},
        PlaceCase{"one short of twice", {100, 50}, {0, 0, 219, 200}, {10, 10, 199, 180}, {59, 75, 100, 50}},
        // Centred on the paper it would reach into the wide left margin: moved right, into the printable area.
        PlaceCase{"uneven margins", {100, 100}, {0, 0, 400, 300}, {150, 0, 250, 300}, {150, 50, 200, 200}},
        // Larger than the printable area: shrunk to fit, the proportions kept.
        PlaceCase{"too wide", {1000, 100}, {0, 0, 500, 500}, {0, 0, 500, 500}, {0, 225, 500, 50}},
        PlaceCase{"too tall", {100, 1000}, {0, 0, 500, 400}, {50, 0, 400, 400}, {230, 0, 40, 400}},
        PlaceCase{"a thin line", {10000, 1}, {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 49, 100, 1}},
        PlaceCase{"no printable area", {10, 10}, {0, 0, 100, 100}, {0, 0, 0, 0}, QRect()}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) {
      // GoogleTest takes only letters, digits and underscores in these names, and each must be
      // unique: "A4 at 300 dpi" becomes "A4_at_300_dpi".
      std::string name = param.param.what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(PictureFileNames, FormatAndExtension) {
  const struct {
    const char* path;
    // `format` is what the name alone asks for, `chosen` the format passed in beside it. Where the
    // two differ, as for "graph.png" with Pdf, the name has to come back unchanged.
    std::optional<PictureFormat> format;
    PictureFormat chosen;
    const char* saved;
  } cases[] = {
      {"graph", std::nullopt, PictureFormat::Png, "graph.png"},
      {"graph", std::nullopt, PictureFormat::Pdf, "graph.pdf"},
      {"/tmp/a.b/graph", std::nullopt, PictureFormat::Pdf, "/tmp/a.b/graph.pdf"},
      {"graph.png", PictureFormat::Png, PictureFormat::Pdf, "graph.png"},
      {"graph.PDF", PictureFormat::Pdf, PictureFormat::Png, "graph.PDF"},
      {"graph.Png", PictureFormat::Png, PictureFormat::Png, "graph.Png"},
      // Another extension is no picture format: the chosen one is added.
      {"graph.jpg", std::nullopt, PictureFormat::Png, "graph.jpg.png"},
      {"урок.v2", std::nullopt, PictureFormat::Pdf, "урок.v2.pdf"},
  };
  for (const auto& c : cases) {
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(FormatOfPath(path), c.format) << c.path;
    EXPECT_EQ(WithPictureExtension(path, c.chosen), QString::fromUtf8(c.saved)) << c.path;
  }
  EXPECT_EQ(FormatOfFilter(0), PictureFormat::Png);
  EXPECT_EQ(FormatOfFilter(1), PictureFormat::Pdf);
}

class WritePictureTest : public ::testing::Test {
 protected:
  // Only joins the names, so it can also give paths whose directory does not exist.
  QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
  // A file that cannot be opened gives the same empty array as an empty file, so the tests compare
  // with contents that are not empty.
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // GoogleTest makes a new fixture for each test, so each starts with an empty directory, which is
  // removed with the object.
  QTemporaryDir dir;
  // The slots after the third are empty strings.
  Picture picture = DrawPicture({"sin(x)", ">x/2", "1/x"}, PictureView{});
};

TEST_F(WritePictureTest, PngHoldsThePixels) {
  const QString path = Path("graph.png");
  ASSERT_TRUE(WritePicture(picture.Canvas.Image(), path, PictureFormat::Png));
  // DifferingPixels gives -1 for images of different sizes, so 0 proves the size as well.
  EXPECT_EQ(DifferingPixels(QImage(path), picture.Canvas.Image()), 0);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"graph.png"});  // no temporary file left
}

TEST_F(WritePictureTest, PdfIsOnePageHoldingThePictureInTheMiddle) {
  const QString path = Path("graph.pdf");
  ASSERT_TRUE(WritePicture(picture.Canvas.Image(), path, PictureFormat::Pdf));
  ASSERT_TRUE(Bytes(path).startsWith("%PDF-"));
  // The picture is stored as it is, without loss.
  const std::vector<QImage> stored = testing::EmbeddedImages(path, Path("stored"));
  // RunPoppler gives an empty vector when the tool fails; the assertion stops the test before
  // stored[0] is read.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(DifferingPixels(stored[0], picture.Canvas.Image()), 0);
  // One A4 page; at 50 dpi the picture, 24 times enlarged at 1200 dpi, covers
  // 9336 / 24 × 10080 / 24 pixels from (290, 1976) / 24: its black frame shows where.
  const std::vector<QImage> pages = testing::RenderPages(path, 50, Path("page"));
  ASSERT_EQ(pages.size(), 1u);
  const QImage& page = pages[0];
  // A4 is 210 × 297 mm: 210 / 25.4 × 50 is about 413 pixels, 297 / 25.4 × 50 about 585.
  EXPECT_NEAR(page.width(), 413, 1);
  EXPECT_NEAR(page.height(), 585, 1);
  // Grows into the bounding box of the dark pixels: uniting a null rectangle with the first pixel
  // gives that pixel.
  QRect dark;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 100) dark |= QRect(x, y, 1, 1);
  EXPECT_NEAR(dark.left(), 290 / 24.0, 1.5);
  EXPECT_NEAR(dark.top(), 1976 / 24.0, 1.5);
  // QRect::right() is the last column inside, left + width - 1, so one more gives the edge: (290 +
  // 9336) / 24 is about 401.
  EXPECT_NEAR(dark.right() + 1, (290 + 9336) / 24.0, 1.5);
  EXPECT_NEAR(dark.bottom() + 1, (1976 + 10080) / 24.0, 1.5);
}

TEST_F(WritePictureTest, ReplacesAFileWholeOrLeavesItAsItWas) {
  const QString path = Path("graph.png");
  {
    // The inner scope closes the file, so the old bytes are on disk before WritePicture runs.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
  }
  // A picture that cannot be encoded leaves the old file.
  EXPECT_FALSE(WritePicture(QImage(), path, PictureFormat::Png));
  // Compares every byte, so a file merely opened for writing, and thereby emptied, would fail
  // here.
  EXPECT_EQ(Bytes(path), QByteArray(100000, 'x'));
  ASSERT_TRUE(WritePicture(picture.Canvas.Image(), path, PictureFormat::Png));
  EXPECT_TRUE(Bytes(path).startsWith("\x89PNG"));
  EXPECT_EQ(DifferingPixels(QImage(path), picture.Canvas.Image()), 0);
}

TEST_F(WritePictureTest, AFileThatCannotBeMadeIsReportedAndNothingIsWritten) {
  // An ordinary file, used below as if it were a directory.
  QFile plain(Path("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  // Three ways to fail: a directory that does not exist, a file in a directory's place, and, for
  // the empty name, the path of an existing directory itself.
  for (const char* name : {"missing/graph.png", "plain/graph.pdf", ""}) {
    EXPECT_FALSE(WritePicture(picture.Canvas.Image(), *name ? Path(name) : dir.path(), PictureFormat::Png)) << name;
  }
  // Directories are listed too, so this also shows that "missing" was not created.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"plain"});
}

}  // namespace
}  // namespace plotter
