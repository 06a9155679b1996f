// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/form_window.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the twip and font conversions first, then real windows built on them: control placement,
// tab order, label line spacing and list scrolling. Expected pixel values follow from 15 twips to
// the pixel, and the font cases from 96 dots per inch. The window tests need a running
// QApplication, and those that ask about focus or visible rows wait for the window system before
// they look. Rendering checks count pure black pixels, so they depend on the face being drawn
// without smoothing.
TEST(Twips, FifteenToThePixel) {
  EXPECT_EQ(forms::TwipsToPixels(5925), 395);
  EXPECT_EQ(forms::TwipsToPixels(1812), 121);  // 120.8 rounds to nearest
  EXPECT_EQ(forms::TwipsToPixels(372), 25);
  EXPECT_EQ(forms::TwipsToPixels(0), 0);
  // The four numbers are left, top, width and height, each rounded by itself: 5532 / 15 = 368.8
  // gives 369 and 3252 / 15 = 216.8 gives 217.
  EXPECT_EQ(forms::ToPixels({120, 2880, 5532, 3252}), QRect(8, 192, 369, 217));
}

// A point is 1/72 inch, so pixels are points * 96 / 72: 9.75 gives 13, 8.25 gives 11 and 12 gives
// 16, all without rounding.
TEST(Twips, FontPointsAtNinetySixDpi) {
  EXPECT_EQ(forms::SansSerif(9.75).pixelSize(), 13);
  EXPECT_EQ(forms::SansSerif(8.25).pixelSize(), 11);
  EXPECT_EQ(forms::SansSerif(12).pixelSize(), 16);
  EXPECT_EQ(forms::SansSerif(12).family(), QStringLiteral("MS Sans Serif"));
  // The face from fonts-wine is the one actually used.
  EXPECT_EQ(QFontInfo(forms::SansSerif(12)).family(), QStringLiteral("MS Sans Serif"));
}

// Each design size is drawn from the face's own strike, Cyrillic included:
// the strike's cell and ascent, and the capital's height on a rendering.
TEST(Twips, EachFontSizeHasItsOwnStrike) {
  struct Case {
    double points;
    int pixels, cell, ascent, capital;
  } const cases[] = {{8.25, 11, 13, 11, 9}, {9.75, 13, 16, 13, 10}, {12, 16, 20, 16, 12}};
  for (const auto& c : cases) {
    const QFont font = forms::SansSerif(c.points);
    const QFontInfo info(font);
    EXPECT_EQ(info.family(), QStringLiteral("MS Sans Serif")) << c.points;
    EXPECT_EQ(info.pixelSize(), c.pixels) << c.points;
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.height(), c.cell) << c.points;
    EXPECT_EQ(metrics.ascent(), c.ascent) << c.points;
    for (QChar ch : QStringLiteral("БросокМишеньТочкаВысотаVо"))
      EXPECT_TRUE(metrics.inFont(ch)) << c.points << " " << QString(ch).toStdString();

    // The baseline at y = 30 leaves room above for the tallest capital, 12 pixels, so nothing is
    // cut off by the image edge.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(5, 30, QStringLiteral("Б"));
    painter.end();
    // The range starts inverted. If no black pixel is found, the height comes out as -1 - 40 + 1 =
    // -40 and the check fails instead of passing by chance.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(Qt::black)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    // Both rows are inked, hence the + 1.
    EXPECT_EQ(bottom - top + 1, c.capital) << c.points;
  }
}

TEST(FormWindow, PlacesControlsAndKeepsTheTabOrder) {
  forms::FormWindow window({QStringLiteral("frm1"), QStringLiteral("проба"), 3000, 1500,
                            QPoint(1500, 1500), QColor(0x00, 0x80, 0x00)});
  auto* a = window.AddButton(QStringLiteral("cmdA"), QStringLiteral("А"), {150, 150, 600, 300});
  auto* b = window.AddTextBox(QStringLiteral("txtB"), {150, 600, 600, 300}, Qt::AlignRight);
  auto* c = window.AddListBox(QStringLiteral("lstC"), {900, 150, 900, 900});
  window.AddLabel(QStringLiteral("lblD"), QStringLiteral("D"), {1950, 150, 600, 300},
                  {QColor(Qt::white), Qt::AlignHCenter, std::nullopt, true});
  // The order differs from that of creation (a, b, c), so the focus checks below cannot pass on
  // Qt's default order.
  window.SetTabOrder({b, c, a});

  EXPECT_EQ(window.size(), QSize(200, 100));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("проба"));
  // 150 twips are 10 pixels, 600 are 40 and 300 are 20.
  EXPECT_EQ(a->geometry(), QRect(10, 10, 40, 20));
  EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtB")), b);

  window.show();
  QApplication::setActiveWindow(&window);
  // Focus is only given to a widget of the active window, so the focus checks must wait for
  // activation; ASSERT stops the test here rather than letting focusWidget() be null in keyClick.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), b);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), c);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), a);
}

// A label's lines stand one text cell apart at every size of the face, and a
// label sized to its text is one cell tall per line: the second of two equal
// lines is the first moved down by the cell, pixel for pixel.
TEST(FormWindow, LabelLinesStandOneCellApart) {
  struct Case {
    double points;
    int cell;
  } const cases[] = {{8.25, 13}, {9.75, 16}, {12, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    forms::FormWindow window({QStringLiteral("frm1"), QStringLiteral("x"), 3000, 1500, QPoint(),
                              QColor(Qt::green)});
    const QFont font = forms::SansSerif(c.points);
    QLabel* label = window.AddLabel(QStringLiteral("lbl1"), QStringLiteral("Мишень Мишень"),
                                    {0, 0, 1500, 1500}, {QColor(Qt::white), Qt::AlignLeft, font, false});
    // The label is made wide enough for one word but not for two, which forces the break at the
    // space. Its height of three cells leaves an empty third one, where stray ink would show.
    const int word = QFontMetrics(font).horizontalAdvance(QStringLiteral("Мишень"));
    label->resize(word + 8, 3 * c.cell);
    EXPECT_EQ(label->heightForWidth(label->width()), 2 * c.cell);
    QLabel* one = window.AddLabel(QStringLiteral("lbl2"), QStringLiteral("Мишень"), {0, 0, 1500, 1500},
                                  {QColor(Qt::white), Qt::AlignLeft, font, false});
    EXPECT_EQ(one->sizeHint().height(), c.cell);

    const QImage image = label->grab().toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const bool ink = image.pixelColor(x, y) == QColor(Qt::black);
        inked += ink;
        // Past the bottom edge there is no pixel to compare, so it counts as blank.
        const bool below = y + c.cell < image.height() && image.pixelColor(x, y + c.cell) == QColor(Qt::black);
        // Rows of the first cell must match those one cell lower; with a cell of 13, row 0 is
        // compared with row 13 and row 12 with row 25. The second cell is covered by that
        // comparison, and from row 26 on nothing may be inked.
        if (y < c.cell) {
          EXPECT_EQ(ink, below) << x << "," << y;
        } else if (y >= 2 * c.cell) {
          EXPECT_FALSE(ink) << x << "," << y;
        }
      }
    // A blank label would satisfy every comparison above, so some ink is required.
    EXPECT_GT(inked, 20);
  }
}

// The list is 600 twips, or 40 pixels, high, far too low for thirty lines, so the last one is in
// view only if appending scrolls.
TEST(FormWindow, AppendedLinesScrollIntoView) {
  forms::FormWindow window({QStringLiteral("frm1"), QStringLiteral("x"), 3000, 1500,
                            QPoint(), QColor(Qt::green)});
  auto* list = window.AddListBox(QStringLiteral("lst1"), {0, 0, 1500, 600});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int i = 0; i < 30; ++i) forms::AppendLine(list, QString::number(i));
  // Lets pending layout and scrolling events run before the row's position is read.
  QApplication::processEvents();
  // Must stop the test on failure, since item(29) is dereferenced next.
  ASSERT_EQ(list->count(), 30);
  EXPECT_EQ(list->item(29)->text(), QStringLiteral("29"));
  const QRect last = list->visualItemRect(list->item(29));
  EXPECT_TRUE(list->viewport()->rect().contains(last)) << "newest line not in view";
}

}  // namespace
