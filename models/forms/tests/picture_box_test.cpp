// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/picture_box.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

// 104 x 54 pixels outside, 100 x 50 inside the frame.
class PictureBoxTest : public ::testing::Test {
 protected:
  // The 104 x 54 outer size less the 100 x 50 image leaves a frame of 2 pixels on each side. Tests
  // that count image pixels rely on these numbers.
  PictureBoxTest() : box(Qt::white) { box.setGeometry(0, 0, 104, 54); }

  // Reads the inner image, so (0, 0) is the first pixel inside the frame and not the corner of the
  // widget.
  QColor At(int x, int y) { return box.Image().pixelColor(x, y); }
  // Counts pixels of any colour but pure white, so 0 means that no call has left a mark.
  int CountNonWhite() {
    const QImage& image = box.Image();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != Qt::white) ++n;
    return n;
  }

  forms::PictureBox box;
};

TEST_F(PictureBoxTest, InnerImageIsWhiteAndSizedInsideTheFrame) {
  EXPECT_EQ(box.Image().size(), QSize(100, 50));
  EXPECT_EQ(CountNonWhite(), 0);
}

TEST_F(PictureBoxTest, DefaultSystemIsTwipsFromTheTopLeftCorner) {
  // 150 / 15 = 10 and 75 / 15 = 5. The dot spreads one pixel each way from there, 3 x 3 = 9 pixels
  // in all.
  box.SetDot(150, 75, Qt::red);  // 10, 5 pixels
  EXPECT_EQ(At(10, 5), QColor(Qt::red));
  EXPECT_EQ(At(9, 4), QColor(Qt::red));
  EXPECT_EQ(At(11, 6), QColor(Qt::red));
  EXPECT_EQ(At(12, 5), QColor(Qt::white));
  EXPECT_EQ(CountNonWhite(), 9);  // a dot as wide as the pen
}

TEST_F(PictureBoxTest, UserSystemFromInnerCornersWithYUp) {
  // The arguments are left, top, right, bottom. With 20 units over 100 pixels and 10 units over
  // 50, a unit is 5 pixels both ways, and y falls going down: (10, 5) lands at (50, 25).
  box.SetScale(0, 10, 20, 0);
  EXPECT_EQ(box.ToPixel(0, 10), QPointF(0, 0));
  EXPECT_EQ(box.ToPixel(20, 0), QPointF(100, 50));
  EXPECT_EQ(box.ToPixel(10, 5), QPointF(50, 25));
  box.SetDot(10, 5, Qt::black);
  EXPECT_EQ(At(50, 25), QColor(Qt::black));
}

TEST_F(PictureBoxTest, DegenerateSystemIsIgnored) {
  box.SetScale(0, 10, 20, 0);
  // Left equals right here, and the next call has a NaN top. Neither may replace the system set
  // first, so (20, 0) must still map to the bottom right corner.
  box.SetScale(5, 5, 5, 0);
  box.SetScale(0, std::numeric_limits<double>::quiet_NaN(), 1, 1);
  EXPECT_EQ(box.ToPixel(20, 0), QPointF(100, 50));
}

TEST_F(PictureBoxTest, LineIsThreePixelsWide) {
  box.SetScale(0, 10, 20, 0);
  // y = 5 is pixel row 25, so the line covers rows 24 to 26.
  box.DrawLine(0, 5, 20, 5);
  for (int y : {24, 25, 26}) EXPECT_EQ(At(50, y), QColor(Qt::black)) << y;
  EXPECT_EQ(At(50, 23), QColor(Qt::white));
  EXPECT_EQ(At(50, 27), QColor(Qt::white));
}

TEST_F(PictureBoxTest, FarPointsAreClippedOrSkipped) {
  box.SetScale(0, 10, 20, 0);
  const double huge = 3e38;
  const double inf = std::numeric_limits<double>::infinity();
  // 3e38 is close to the largest float, 1e300 is beyond it and inf is not finite, so each size of
  // trouble is tried by itself.
  box.SetDot(huge, huge, Qt::red);
  box.SetDot(-1e300, 5, Qt::red);
  box.SetDot(inf, 5, Qt::red);
  box.DrawCircle(huge, 0, 5);
  // The centre is in view, but the outline is some 1e30 units away, so no pixel of the box may
  // change.
  box.DrawCircle(10, 5, 1e30);
  box.Print(QStringLiteral("1"));  // at the last, far-off dot
  EXPECT_EQ(CountNonWhite(), 0);
  // A long line through the box still shows its visible part.
  box.DrawLine(10, -1e300, 10, 1e300);
  // x = 10 is column 50; rows 0 and 49 are the first and last of the image, so the line must cross
  // its full height.
  EXPECT_EQ(At(50, 0), QColor(Qt::black));
  EXPECT_EQ(At(50, 49), QColor(Qt::black));
  box.DrawLine(inf, 0, 0, 0);
}

TEST_F(PictureBoxTest, KeepsEarlierDrawingsAndShowsThemAgain) {
  box.SetScale(0, 10, 20, 0);
  box.SetDot(2, 2, Qt::red);
  box.DrawCircle(10, 5, 3);
  box.SetDot(10, 5, Qt::black);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  // Hiding and showing again makes the widget paint itself a second time, which must bring back
  // the stored drawing.
  box.hide();
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QImage shown = box.grab().toImage();
  // grab() takes the whole widget with its frame, hence the added border. The red dot at (2, 2) is
  // at x = 2 * 5 = 10 and y = (10 - 2) * 5 = 40.
  EXPECT_EQ(shown.pixelColor(10 + forms::PictureBox::kBorder, 40 + forms::PictureBox::kBorder),
            QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(50 + forms::PictureBox::kBorder, 25 + forms::PictureBox::kBorder),
            QColor(Qt::black));
}

TEST_F(PictureBoxTest, PrintPutsTheTextBelowAndRightOfTheCurrentPoint) {
  box.SetScale(0, 10, 20, 0);
  box.SetDot(10, 5, Qt::white);  // moves without leaving a mark
  box.Print(QStringLiteral("88"));
  const QImage& image = box.Image();
  // The minima start above any coordinate of a 100 x 50 image, and maxY stays -1 if no printed
  // pixel is found.
  int minX = 1000, minY = 1000, maxY = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != Qt::white) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxY, 0) << "nothing printed";
  // The current point is pixel (50, 25). The few pixels of slack leave room for the blank margin
  // that a font puts around its digits.
  EXPECT_GE(minX, 50);
  EXPECT_LE(minX, 53);
  EXPECT_GE(minY, 25);
  EXPECT_LE(minY, 29);
}

}  // namespace
