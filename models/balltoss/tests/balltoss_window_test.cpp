// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/balltoss/balltoss_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class BallTossWindowTest : public ::testing::Test {
 protected:
  BallTossWindowTest() : window(QLocale(QLocale::C)) {}

  template <typename T>
  T* Find(const char* name) {
    auto* w = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  void Throw(const char* v0, const char* a, const char* s, const char* h) {
    Find<QLineEdit>("txtV0")->setText(QString::fromUtf8(v0));
    Find<QLineEdit>("txtA")->setText(QString::fromUtf8(a));
    Find<QLineEdit>("txtS")->setText(QString::fromUtf8(s));
    Find<QLineEdit>("txtH")->setText(QString::fromUtf8(h));
    QTest::mouseClick(Find<QPushButton>("cmdCalc"), Qt::LeftButton);
  }

  QColor Pixel(QPointF at) {
    auto* pic = Find<forms::PictureBox>("pic1");
    return pic->Image().pixelColor(static_cast<int>(std::floor(at.x())),
                                   static_cast<int>(std::floor(at.y())));
  }

  balltoss::BallTossWindow window;
};

TEST_F(BallTossWindowTest, WindowAndControlsAtDesignValues) {
  EXPECT_EQ(window.objectName(), QStringLiteral("frm1"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("balltoss в стенку"));
  EXPECT_EQ(window.size(), QSize(395, 429));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xFF, 0xC0, 0xFF));

  struct Control {
    const char* name;
    QRect pixels;
    const char* caption;
  } const controls[] = {
      {"lblV0", {8, 8, 33, 25}, "Vо"},
      {"lbl2", {104, 48, 41, 25}, "град"},
      {"Label4", {8, 80, 153, 17}, "Расстояние до мишени"},
      {"Label7", {160, 0, 225, 33}, "Возьмите исходные данные для попадания в мишень,например :"},
      {"Label10", {160, 64, 225, 17}, "высота мишени - 1."},
      {"lblM", {240, 104, 113, 25}, ""},
      {"lbl5", {312, 160, 33, 25}, "м"},
  };
  for (const auto& c : controls) {
    auto* label = Find<QLabel>(c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->geometry(), c.pixels) << c.name;
    EXPECT_EQ(label->text(), QString::fromUtf8(c.caption)) << c.name;
  }
  auto* cmdCalc = Find<QPushButton>("cmdCalc");
  EXPECT_EQ(cmdCalc->geometry(), QRect(152, 96, 81, 41));
  EXPECT_EQ(cmdCalc->text(), QStringLiteral("Бросок"));
  EXPECT_EQ(cmdCalc->font().pixelSize(), 11);
  EXPECT_EQ(Find<QLineEdit>("txtV0")->geometry(), QRect(48, 8, 49, 25));
  EXPECT_EQ(Find<QLineEdit>("txtV0")->font().pixelSize(), 16);
  EXPECT_EQ(Find<QLineEdit>("txtH")->font().pixelSize(), 13);
  EXPECT_TRUE(Find<QLineEdit>("txtS")->alignment() & Qt::AlignRight);
  EXPECT_EQ(Find<QWidget>("pic1")->geometry(), QRect(8, 192, 369, 217));
  EXPECT_EQ(Find<QLabel>("Label8")->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Button));
}

TEST_F(BallTossWindowTest, FocusStartsInTxtAAndTabsInDesignOrder) {
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const char* order[] = {"txtA", "cmdCalc", "pic1", "txtV0", "txtS", "txtH", "txtA"};
  for (const char* name : order) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

TEST_F(BallTossWindowTest, ThrowShowsResultAndDrawsFlightAxesAndTarget) {
  Throw("18", "35", "30", "1");
  EXPECT_EQ(Find<QLabel>("lblL")->text(), QStringLiteral("0.6959749"));
  EXPECT_EQ(Find<QLabel>("lblM")->text(), QStringLiteral("Попадание"));

  auto* pic = Find<forms::PictureBox>("pic1");
  ASSERT_EQ(pic->Image().size(), QSize(365, 213));
  // The x axis runs along y = 0, row 142 of 213; x = 40 is column 365.
  for (int x : {20, 100, 300}) EXPECT_EQ(pic->Image().pixelColor(x, 142), QColor(Qt::black)) << x;
  EXPECT_EQ(pic->Image().pixelColor(200, 145), QColor(Qt::white));
  // The y axis along x = 0.
  EXPECT_EQ(pic->Image().pixelColor(0, 10), QColor(Qt::black));
  // The target: S = 30 from y = 0 up to y = 1.
  EXPECT_EQ(Pixel(pic->ToPixel(30, 0.5)), QColor(Qt::black));
  EXPECT_EQ(Pixel(pic->ToPixel(30, 2.5)), QColor(Qt::white));
  // Flight dots, apart from one another: the dots are not joined.
  const auto shot = balltoss::ComputeThrow(18, 35, 30, 1);
  for (size_t i : {5u, 10u, 15u}) {
    const auto& d = shot->flight[i];
    EXPECT_EQ(Pixel(pic->ToPixel(d.x, d.y)), QColor(Qt::black)) << i;
    const auto& e = shot->flight[i + 1];
    EXPECT_EQ(Pixel(pic->ToPixel((d.x + e.x) / 2, (d.y + e.y) / 2)), QColor(Qt::white)) << i;
  }
}

TEST_F(BallTossWindowTest, ThrowWithoutANumberEmptiesTheResultAndDrawsNothing) {
  Throw("18", "35", "30", "1");
  const QImage before = Find<forms::PictureBox>("pic1")->Image().copy();
  for (const char* speed : {"", "0", "скорость", "1e999"}) {
    Throw("18", "35", "30", "1");
    Throw(speed, "35", "30", "1");
    EXPECT_TRUE(Find<QLabel>("lblL")->text().isEmpty()) << speed;
    EXPECT_TRUE(Find<QLabel>("lblM")->text().isEmpty()) << speed;
    EXPECT_EQ(Find<forms::PictureBox>("pic1")->Image(), before) << speed;
  }
  // Still usable afterwards.
  Throw("10", "45", "30", "1");
  EXPECT_EQ(Find<QLabel>("lblL")->text(), QStringLiteral("-58.24364"));
  EXPECT_EQ(Find<QLabel>("lblM")->text(), QStringLiteral("Недолет"));
}

}  // namespace
