// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/balltoss/balltoss_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "models/forms/number_text.h"
#include "models/forms/testing/accessible_tree.h"

namespace {

// Whether the label shows the text whole: widened, it shows the same pixels
// inside its usual frame and no ink beyond it.
bool RendersWhole(QLabel& label, const QString& text) {
  // The text stays in the label afterwards, and its spoken name is not updated, so a caller must
  // read what the window itself showed before calling this.
  label.setText(text);
  const QSize size = label.size();
  const QImage usual = label.grab().toImage();
  label.resize(size.width() + 300, size.height());
  const QImage wide = label.grab().toImage();
  label.resize(size);
  // Starting at 1 and stopping one short skips the label's frame. Widget sizes index the images
  // directly, which needs a device pixel ratio of 1.
  for (int y = 1; y < size.height() - 1; ++y) {
    for (int x = 1; x < size.width() - 1; ++x)
      if (usual.pixel(x, y) != wide.pixel(x, y)) return false;
    // Starts at the column where the right frame stood in the usual picture. For lblL, 81 pixels
    // wide, that means columns 80 to 379 of 381, and any ink there is text the usual width would
    // have cut. The test assumes a white label.
    for (int x = size.width() - 1; x < wide.width() - 1; ++x)
      if (wide.pixelColor(x, y) != QColor(Qt::white)) return false;
  }
  return true;
}

// Takes any window, so a test can also drive one that the fixture did not make. A failed ASSERT
// leaves only this function: the button is then not clicked, but the calling test goes on.
void ThrowIn(QWidget& window, const char* v0, const char* a, const char* s, const char* h) {
  const std::pair<const char*, const char*> boxes[] = {{"txtV0", v0}, {"txtA", a}, {"txtS", s}, {"txtH", h}};
  for (const auto& [name, text] : boxes) {
    auto* box = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    box->setText(QString::fromUtf8(text));
  }
  // The click is handled before this call returns, so callers can read the labels and the picture
  // straight away, even if the window was never shown.
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCalc")), Qt::LeftButton);
}

// Each test gets a fresh window, so no flight or result carries over from another test. The C
// locale fixes the decimal point, whatever the machine's settings.
class BallTossWindowTest : public ::testing::Test {
 protected:
  BallTossWindowTest() : window(QLocale(QLocale::C)) {}

  template <typename T>
  T* Find(const char* name) {
    auto* w = window.findChild<T*>(QString::fromLatin1(name));
    // An ASSERT cannot be used in a function that returns a value, so a missing control is
    // reported here and the null pointer still reaches the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  void Throw(const char* v0, const char* a, const char* s, const char* h) { ThrowIn(window, v0, a, s, h); }

  // ToPixel gives fractional positions. Rounding down picks the pixel that contains the point, and
  // keeps a point just left of or above the picture from landing in row or column 0.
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
    // Expected rectangles are the design numbers divided by 15 and rounded: lbl2 at 1560, 720 with
    // size 612 by 372 becomes 104, 48 and 41 by 25.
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
  // Point sizes turn into pixels at 96 dpi: 8.25 pt is 11, 12 pt is 16, and the form's own 9.75
  // pt, which txtH uses, is 13.
  EXPECT_EQ(cmdCalc->font().pixelSize(), 11);
  EXPECT_EQ(Find<QLineEdit>("txtV0")->geometry(), QRect(48, 8, 49, 25));
  EXPECT_EQ(Find<QLineEdit>("txtV0")->font().pixelSize(), 16);
  EXPECT_EQ(Find<QLineEdit>("txtH")->font().pixelSize(), 13);
  EXPECT_TRUE(Find<QLineEdit>("txtS")->alignment() & Qt::AlignRight);
  EXPECT_EQ(Find<QWidget>("pic1")->geometry(), QRect(8, 192, 369, 217));
  EXPECT_EQ(Find<QLabel>("Label8")->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Button));
}

// "Возьмите исходные данные…" wraps onto two lines one cell (16 pixels at
// 9.75 pt) apart: the base lines of its two bands of ink, the last row of each
// band with more than half of its heaviest row's ink, lie 16 rows apart.
TEST_F(BallTossWindowTest, Label7WrapsOntoTwoLinesOneCellApart) {
  auto* label = Find<QLabel>("Label7");
  EXPECT_EQ(label->heightForWidth(label->width()), 32);
  const QImage image = label->grab().toImage();
  // Counts fully black pixels per row; grey edge pixels from smoothed text would not count.
  std::vector<int> ink(image.height(), 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink[y] += image.pixelColor(x, y) == QColor(Qt::black);
  std::vector<int> baselines;
  // The loop has no step of its own: a blank row moves y by one, and a band of ink moves it past
  // the band's end.
  for (int y = 0; y < image.height();) {
    if (ink[y] == 0) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < image.height() && ink[y] > 0) ++y;
    const int heaviest = *std::max_element(ink.begin() + top, ink.begin() + y);
    // Tails of letters below the base line put little ink in their rows, so the last heavy row is
    // the base line. With a heaviest row of 40, a row of 21 qualifies and one of 20 does not.
    int base = top;
    for (int r = top; r < y; ++r)
      if (2 * ink[r] > heaviest) base = r;
    baselines.push_back(base);
  }
  ASSERT_EQ(baselines.size(), 2u);
  EXPECT_EQ(baselines[0], 12);  // the ascent, 13, less one
  EXPECT_EQ(baselines[1] - baselines[0], 16);
}

TEST_F(BallTossWindowTest, FocusStartsInTxtAAndTabsInDesignOrder) {
  window.show();
  QApplication::setActiveWindow(&window);
  // Without an active window there is no focus widget, and the loop below would stop at its first
  // check.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // txtA stands at both ends to show that Tab wraps round from the last control to the first.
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
  // The drawing area is 4 pixels smaller each way than the control's 369 by 217.
  ASSERT_EQ(pic->Image().size(), QSize(365, 213));
  // The x axis runs along y = 0, row 142 of 213; x = 40 is column 365.
  for (int x : {20, 100, 300}) EXPECT_EQ(pic->Image().pixelColor(x, 142), QColor(Qt::black)) << x;
  // Three rows below the axis, at x of about 21.9, lies between the tick numbers 20 and 25, so a
  // white pixel here shows that the axis is a thin line.
  EXPECT_EQ(pic->Image().pixelColor(200, 145), QColor(Qt::white));
  // The y axis along x = 0.
  EXPECT_EQ(pic->Image().pixelColor(0, 10), QColor(Qt::black));
  // The target: S = 30 from y = 0 up to y = 1.
  EXPECT_EQ(Pixel(pic->ToPixel(30, 0.5)), QColor(Qt::black));
  // The target ends at H = 1, so the same column must be blank at 2.5.
  EXPECT_EQ(Pixel(pic->ToPixel(30, 2.5)), QColor(Qt::white));
  // Flight dots, apart from one another: the dots are not joined.
  const auto shot = balltoss::ComputeThrow(18, 35, 30, 1);
  // These dots lie at heights of about 3.9, 5.4 and 4.4 m, clear of the axes and the target.
  // Neighbours are some 13 pixels apart across, which leaves the midpoint blank unless the dots
  // were joined.
  for (size_t i : {5u, 10u, 15u}) {
    const auto& d = shot->flight[i];
    EXPECT_EQ(Pixel(pic->ToPixel(d.x, d.y)), QColor(Qt::black)) << i;
    const auto& e = shot->flight[i + 1];
    EXPECT_EQ(Pixel(pic->ToPixel((d.x + e.x) / 2, (d.y + e.y) / 2)), QColor(Qt::white)) << i;
  }
}

TEST_F(BallTossWindowTest, ThrowWithoutANumberEmptiesTheResultAndDrawsNothing) {
  Throw("18", "35", "30", "1");
  // A deep copy, so that later drawing cannot alter the picture it is compared with.
  const QImage before = Find<forms::PictureBox>("pic1")->Image().copy();
  for (const char* speed : {"", "0", "скорость", "1e999"}) {
    // Fills both labels again, so that finding them empty below is the work of the bad speed and
    // not left from the previous round. Repeating the same throw covers the same pixels, so the
    // picture still equals the copy.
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

// The worked cases read as they always have; only the upright throw, whose
// exponent text was cut, is written shorter.
TEST_F(BallTossWindowTest, WorkedCasesReadAsBefore) {
  struct Case {
    const char *v0, *a, *s, *h, *height, *verdict;
  } const cases[] = {
      {"18", "35", "30", "1", "0.6959749", "Попадание"},
      {"10", "45", "30", "1", "-58.24364", "Недолет"},
      {"20", "45", "30", "1", "7.921182", "Перелет"},
      {"18", "0", "30", "1", "-13.625", "Недолет"},
      {"18", "90", "30", "1", "-2.145108E7", "Недолет"},
      {"18", "45", "0", "1", "0", "Попадание"},
      {"18", "45", "0", "-1", "0", "Перелет"},
  };
  for (const auto& c : cases) {
    Throw(c.v0, c.a, c.s, c.h);
    auto* lblL = Find<QLabel>("lblL");
    // Taken before RendersWhole, which writes to the label itself.
    const QString shown = lblL->text();
    EXPECT_EQ(shown, QString::fromUtf8(c.height)) << c.a;
    EXPECT_EQ(Find<QLabel>("lblM")->text(), QString::fromUtf8(c.verdict)) << c.a;
    EXPECT_TRUE(RendersWhole(*lblL, shown)) << c.height;
  }
  // The fixture's window is bound to the C locale, so the comma needs a second window.
  balltoss::BallTossWindow russian(QLocale(QLocale::Russian, QLocale::Russia));
  ThrowIn(russian, "18", "90", "30", "1");
  EXPECT_EQ(russian.findChild<QLabel*>(QStringLiteral("lblL"))->text(), QStringLiteral("-2,145108E7"));
}

// Every L a throw can give, from the smallest float to the largest, both
// signs, both separators: lblL shows it whole, leaves alone every text that
// showed whole before, and keeps at least five significant digits.
TEST_F(BallTossWindowTest, EveryHeightShowsWholeInLblL) {
  auto* lblL = Find<QLabel>("lblL");
  // The same measurement the window hands to its model, so the texts built here are those a press
  // would show.
  auto fits = [lblL](const QString& text) { return forms::ShowsWhole(*lblL, text); };
  std::vector<float> values = {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max(), 0.001234567f, 0.001234564f, 0.0009999999f,
                               9999999.0f, 21451076.0f};
  // Four mantissas for each power of ten give texts of different lengths, from one digit to seven,
  // across the whole float range.
  for (int e = -45; e <= 38; ++e)
    for (double m : {1.0, 1.2345678, 4.4444444, 9.8765432}) {
      const double v = m * std::pow(10.0, e);
      // Leaves out values with no float, such as 4.4444444e38 against a limit of about 3.4e38,
      // before the cast. Zero must stay out as well, because the precision check below divides by
      // v.
      if (v <= std::numeric_limits<float>::max() && static_cast<float>(v) != 0.0f)
        values.push_back(static_cast<float>(v));
    }
  const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};
  int changed = 0;
  for (const QLocale& locale : locales)
    for (const float magnitude : values)
      for (const float v : {magnitude, -magnitude}) {
        const QString before = forms::SingleToText(v, locale);
        const QString shown = forms::SingleToFittingText(v, locale, fits);
        const bool wholeBefore = RendersWhole(*lblL, before);
        // Checks the measurement itself against real pixels. If it were too generous, L would be
        // cut; if too strict, digits would be dropped for nothing.
        EXPECT_EQ(fits(before), wholeBefore) << before.toStdString();
        EXPECT_TRUE(RendersWhole(*lblL, shown)) << shown.toStdString();
        if (wholeBefore)
          EXPECT_EQ(shown, before);
        else
          ++changed;
        // Rounding to five significant digits is off by at most half a unit in the fifth: 1.00005
        // written as 1.0001 differs by 5e-5 of its value.
        EXPECT_NEAR(forms::LeadingNumber(shown) / v, 1.0, 5e-5) << shown.toStdString();
      }
  // If every text already fitted, the checks above would pass without shortening being tried at
  // all.
  EXPECT_GT(changed, 0) << "no text needed shortening: the table misses the wide ones";
}

// A screen reader tells every control apart, and hears the two results with
// what they are.
TEST_F(BallTossWindowTest, EveryControlHasARussianNameOfItsOwn) {
  EXPECT_EQ(forms::testing::SpokenFaults(window), std::vector<std::string>{});
  EXPECT_EQ(Find<QLabel>("lblL")->accessibleName(), QStringLiteral("Высота попадания в мишень L, м"));
  EXPECT_FALSE(Find<QWidget>("pic1")->accessibleDescription().isEmpty());

  Throw("18", "90", "30", "1");
  // Checked again because a press changes the spoken names of both result labels, which could make
  // them clash with another control's.
  EXPECT_EQ(forms::testing::SpokenFaults(window), std::vector<std::string>{});
  EXPECT_EQ(Find<QLabel>("lblL")->accessibleName(), QStringLiteral("Высота попадания в мишень L, м: -2.145108E7"));
  EXPECT_EQ(Find<QLabel>("lblM")->accessibleName(), QStringLiteral("Результат броска: Недолет"));
  Throw("", "90", "30", "1");  // no number: the results empty again
  // With no result the name falls back to the meaning alone, without a colon left hanging.
  EXPECT_EQ(Find<QLabel>("lblM")->accessibleName(), QStringLiteral("Результат броска"));

}

}  // namespace
