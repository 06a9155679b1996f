// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_cell.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QString>
#include <initializer_list>
#include <string>

namespace {

// Checks the cell heights of known faces and sizes, and checks CellLabel by its picture. A label
// is grabbed into an image, cut into bands one cell high, and each band that holds text is
// compared with a one-line QLabel of the same text and font. What is left of the band, and the
// whole band of an empty line, must hold no ink. Grabbing needs a QApplication but no shown
// window.
QFont Face(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  return font;
}

QFont Tahoma(int pixels) { return Face(QStringLiteral("Tahoma"), pixels); }

// One fixed format without alpha, so that comparing two images compares their colours.
QImage Rendered(QWidget& label) { return label.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Rows [top, top + count) of the image, or an empty image where it is too short.
QImage Rows(const QImage& image, int top, int count) {
  // QImage::copy fills what lies outside the image with zero pixels, which InkRows would count as
  // black.
  if (top + count > image.height()) return {};
  return image.copy(0, top, image.width(), count);
}

// A row counts once, at its first pixel darker than mid-grey, so this expects dark text on a light
// background and passes over faint smoothing.
int InkRows(const QImage& image) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

struct CellCase {
  int pixels;
  int cell;
};

// The cell of each size of a face of fonts-wine; skipped where it is missing.
void ExpectCells(const QString& family, std::initializer_list<CellCase> cases) {
  for (const CellCase& c : cases) {
    const QFont font = Face(family, c.pixels);
    // Qt silently substitutes another face for a missing one; QFontInfo names the face really
    // used. GTEST_SKIP also returns from this helper, so the remaining sizes are not tried.
    if (QFontInfo(font).family() != family) GTEST_SKIP() << "fonts-wine's " << family.toStdString() << " is not installed";
    EXPECT_EQ(TextCellHeight(font), c.cell) << c.pixels << " px";
  }
}

TEST(TextCellHeight, TahomaMeasuresAsTheWindowsToolkit) {
  ExpectCells(QStringLiteral("Tahoma"), {{11, 13}, {13, 16}, {16, 19}});
}

TEST(TextCellHeight, TheModelsBitmapFaceTakesEachStrikesCell) {
  // For a face without outlines TextCellHeight returns Qt's own height.
  ExpectCells(QStringLiteral("MS Sans Serif"), {{11, 13}, {13, 16}, {16, 20}});
}

// A one-line QLabel sized to its text: what each line of a cell label must look like.
QImage PlainLine(const QString& text, const QFont& font) {
  QLabel plain(text);
  plain.setFont(font);
  plain.adjustSize();
  return Rendered(plain);
}

TEST(CellLabel, LinesStandOneCellApartAndLookAsOneLineLabels) {
  const QFont font = Tahoma(11);
  const int cell = TextCellHeight(font);
  const int lineHeight = QFontMetrics(font).height();
  // The leading checked below is cell - lineHeight rows; were the two equal, there would be no
  // rows to look at.
  ASSERT_GT(cell, lineHeight) << "the face has no internal leading to show";
  const struct {
    QString text;
  } cases[] = {{QStringLiteral("coordinat")},
               {QStringLiteral("Масштаб - 1:1\nТочность:1000")},
               {QStringLiteral("x\n\nТри строки")}};
  for (const auto& c : cases) {
    CellLabel label(c.text);
    label.setFont(font);
    label.adjustSize();
    const QStringList lines = c.text.split(QLatin1Char('\n'));
    QLabel plain(c.text);
    plain.setFont(font);
    // The width is a plain QLabel's for the whole text, the height comes from the cells: three
    // lines at a cell of 13 make 39.
    EXPECT_EQ(label.size(), QSize(plain.sizeHint().width(), cell * static_cast<int>(lines.size()))) << c.text.toStdString();
    const QImage image = Rendered(label);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const int top = cell * static_cast<int>(i);
      const std::string where = c.text.toStdString() + ", line " + std::to_string(i);
      // An empty line still takes a cell, so in the last case the third line starts at 2 * cell.
      if (lines[i].isEmpty()) {
        EXPECT_EQ(InkRows(Rows(image, top, cell)), 0) << where;
        continue;
      }
      const QImage line = PlainLine(lines[i], font);
      ASSERT_EQ(line.height(), lineHeight) << where;
      // The line as a one-line label draws it, then the leading in the background.
      EXPECT_EQ(Rows(image, top, lineHeight).copy(0, 0, line.width(), lineHeight), line) << where;
      // Without this, two blank pictures would pass as equal.
      EXPECT_GT(InkRows(line), 0) << where;
      EXPECT_EQ(InkRows(Rows(image, top + lineHeight, cell - lineHeight)), 0) << where;
    }
  }
}

// The line count is the number of line breaks plus one, so empty text still gives one cell. The
// height is computed from the current text, so it shrinks again when a line goes.
TEST(CellLabel, FollowsItsTextAndKeepsOneCellWhenEmpty) {
  const QFont font = Tahoma(11);
  CellLabel label;
  label.setFont(font);
  label.adjustSize();
  EXPECT_EQ(label.height(), TextCellHeight(font));
  label.setText(QStringLiteral("одна\nдве"));
  label.adjustSize();
  EXPECT_EQ(label.height(), 2 * TextCellHeight(font));
  label.setText(QStringLiteral("одна"));
  label.adjustSize();
  EXPECT_EQ(label.height(), TextCellHeight(font));
  EXPECT_EQ(label.textFormat(), Qt::PlainText) << "a text with markup is shown as it stands";
}

}  // namespace
