// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include "models/steering/steering_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "models/forms/testing/accessible_tree.h"
#include "models/forms/testing/scripted_random.h"

namespace {

using steering::Variant;

// Checks the steering window through its real buttons, with each test run once per variant. Design
// holds the expected title and pixel geometry of a variant, and the fixture builds a window for it
// with a scripted random source. Tests click buttons by object name and then read the pixels of
// the picture or the text of the labels. The read-out is checked only in the closed loop, since
// the open loop has no labels.
struct Design {
  Variant variant;
  const char* caption;
  QSize client;
  QRect pic1, cmd1, cmdUp, cmdR;
};

// GoogleTest finds this by the argument's type and uses it to name the parameter in its messages;
// otherwise it would dump the raw bytes of the struct.
void PrintTo(const Design& d, std::ostream* os) { *os << d.caption; }

// Pixel values worked out from the twips of the layouts: 4560 / 15 = 304 for the window width, and
// 1812 / 15 = 120.8, rounded to 121, for the picture.
const Design kDesigns[] = {
    {Variant::ClosedLoop, "closedloop", {304, 211}, {16, 16, 121, 121}, {192, 16, 73, 25},
     {216, 56, 25, 33}, {248, 96, 41, 25}},
    {Variant::OpenLoop, "openloop", {322, 206}, {16, 24, 153, 153}, {208, 16, 73, 25},
     {232, 56, 25, 33}, {264, 96, 41, 25}},
};

class SteeringWindowTest : public ::testing::TestWithParam<Design> {
 protected:
  // The window keeps a reference to random, so random must stay declared before it.
  SteeringWindowTest() : window(GetParam().variant, random) {}

  template <typename T = QPushButton>
  T* Find(const char* name) {
    // Gives null when there is no child of that type and name, which is how the tests prove that
    // the open loop has no labels.
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  void Click(const char* name) {
    auto* button = Find(name);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Takes field units, which hold only after "Точка" has set the scale. The closed-loop picture is
  // 117 pixels wide inside its frame, so x = 10 falls at 58.5 and pixel 58 is read.
  QColor At(double x, double y) {
    auto* pic = Find<forms::PictureBox>("pic1");
    const QPointF p = pic->ToPixel(x, y);
    return pic->Image().pixelColor(static_cast<int>(std::floor(p.x())),
                                   static_cast<int>(std::floor(p.y())));
  }
  bool ClosedLoop() const { return GetParam().variant == Variant::ClosedLoop; }

  forms::testing::ScriptedRandom random;
  steering::SteeringWindow window;
};

TEST_P(SteeringWindowTest, WindowAndControlsAtDesignValues) {
  const Design& d = GetParam();
  EXPECT_EQ(window.objectName(), QStringLiteral("frm1"));
  EXPECT_EQ(window.windowTitle(), QString::fromLatin1(d.caption));
  EXPECT_EQ(window.size(), d.client);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x00, 0x00, 0xC0));
  EXPECT_EQ(Find<QWidget>("pic1")->geometry(), d.pic1);
  EXPECT_EQ(Find("cmd1")->geometry(), d.cmd1);
  EXPECT_EQ(Find("cmdUp")->geometry(), d.cmdUp);
  EXPECT_EQ(Find("cmdR")->geometry(), d.cmdR);
  // 12 pt at 96 dpi is 16 pixels, larger than the font of the other buttons.
  EXPECT_EQ(Find("cmdUp")->font().pixelSize(), 16);
  const std::pair<const char*, const char*> captions[] = {
      {"cmd1", "Точка"}, {"cmdUp", "^"}, {"cmdL", "<"}, {"cmdR", ">"}, {"cmdD", "v"}, {"cmd2", "Мишень"}};
  for (const auto& [name, caption] : captions)
    EXPECT_EQ(Find(name)->text(), QString::fromUtf8(caption)) << name;
  if (ClosedLoop()) {
    ASSERT_NE(Find<QLabel>("lblX"), nullptr);
    EXPECT_EQ(Find<QLabel>("lblX")->geometry(), QRect(16, 160, 49, 33));
    EXPECT_EQ(Find<QLabel>("lblY")->geometry(), QRect(88, 160, 49, 33));
    EXPECT_TRUE(Find<QLabel>("lblX")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(Find<QLabel>("lblX")->text().isEmpty());
  } else {
    EXPECT_EQ(Find<QLabel>("lblX"), nullptr);
    EXPECT_EQ(Find<QLabel>("lblY"), nullptr);
  }
}

TEST_P(SteeringWindowTest, FocusStartsOnRightArrowAndTabsInDesignOrder) {
  window.show();
  QApplication::setActiveWindow(&window);
  // Without an active window focusWidget() may be null, so the loop has to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Each turn checks the focus and then presses Tab. The second cmdR at the end proves that the
  // order wraps round.
  for (const char* name : {"cmdR", "cmdL", "cmdUp", "cmdD", "cmd1", "pic1", "cmd2", "cmdR"}) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

TEST_P(SteeringWindowTest, PointArrowsAndTargetDrawOnTheField) {
  random.numbers = {0.5, 0.25};  // X = 10, Y = 5
  Click("cmd1");
  EXPECT_EQ(At(10, 5), QColor(Qt::red));
  // Checked before any move, so that red here later can come only from the up arrow.
  EXPECT_EQ(At(10, 6), QColor(Qt::white));
  Click("cmdUp");
  Click("cmdUp");
  EXPECT_EQ(At(10, 6), QColor(Qt::red));
  EXPECT_EQ(At(10, 7), QColor(Qt::red));
  EXPECT_EQ(At(10, 5), QColor(Qt::red));  // the trail stays
  if (ClosedLoop()) {
    EXPECT_EQ(Find<QLabel>("lblX")->text(), QStringLiteral("10"));
    EXPECT_EQ(Find<QLabel>("lblY")->text(), QStringLiteral("7"));
  }
  Click("cmd2");
  EXPECT_EQ(At(10, 7), QColor(Qt::black));  // the black dot covers the point
  EXPECT_EQ(At(15, 10), QColor(Qt::black));  // the circle, radius 5 about (10, 10)
  EXPECT_EQ(At(10, 15), QColor(Qt::black));
  // (12, 12) is about 2.8 units from the centre, well inside the radius of 5, so white shows that
  // the circle is not filled.
  EXPECT_EQ(At(12, 12), QColor(Qt::white));
  if (ClosedLoop()) {
    EXPECT_EQ(Find<QLabel>("lblY")->text(), QStringLiteral("7"));
  }
}

TEST_P(SteeringWindowTest, ArrowBeforePointDotsTheTopLeftCorner) {
  // No scale has been set, so the dot at (1, 0) is in twips, a fifteenth of a pixel from the
  // corner. The pen reaches pixel 1 but not pixel 2.
  Click("cmdR");
  auto* pic = Find<forms::PictureBox>("pic1");
  EXPECT_EQ(pic->Image().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(pic->Image().pixelColor(2, 2), QColor(Qt::white));
  if (ClosedLoop()) {
    EXPECT_EQ(Find<QLabel>("lblX")->text(), QStringLiteral("1"));
    EXPECT_TRUE(Find<QLabel>("lblY")->text().isEmpty());
  }
}

TEST_P(SteeringWindowTest, FarOffPointStaysSafe) {
  random.numbers = {0.5, 0.5};  // X = Y = 10
  Click("cmd1");
  // 10 - 300 = -290, far to the left of the picture; the model sets no limit and the drawing has
  // to cope.
  for (int i = 0; i < 300; ++i) Click("cmdL");
  Click("cmd2");
  if (ClosedLoop()) {
    EXPECT_EQ(Find<QLabel>("lblX")->text(), QStringLiteral("-290"));
  }
  EXPECT_EQ(At(10, 10), QColor(Qt::red));  // the far-off black dot lands nowhere
}

// The arrows say where they move, every control has a name of its own, and
// the read-out is heard with what it shows.
TEST_P(SteeringWindowTest, EveryControlHasARussianNameOfItsOwn) {
  // Checked here with an empty read-out and again after some commands, since the labels' spoken
  // names change with their numbers.
  EXPECT_EQ(forms::testing::SpokenFaults(window), std::vector<std::string>{});
  const std::pair<const char*, const char*> arrows[] = {
      {"cmdUp", "Вверх"}, {"cmdD", "Вниз"}, {"cmdL", "Влево"}, {"cmdR", "Вправо"}};
  for (const auto& [name, spoken] : arrows) EXPECT_EQ(Find(name)->accessibleName(), QString::fromUtf8(spoken));
  EXPECT_FALSE(Find<QWidget>("pic1")->accessibleDescription().isEmpty());

  random.numbers = {0.5, 0.25};  // X = 10, Y = 5
  Click("cmd1");
  Click("cmdL");
  Click("cmd2");
  EXPECT_EQ(forms::testing::SpokenFaults(window), std::vector<std::string>{});
  if (ClosedLoop()) {
    // The point was set at 10 and moved left once; the target that followed must not alter what is
    // read.
    EXPECT_EQ(Find<QLabel>("lblX")->accessibleName(), QStringLiteral("Координата X: 9"));
    EXPECT_EQ(Find<QLabel>("lblY")->accessibleName(), QStringLiteral("Координата Y: 5"));
  }
}

INSTANTIATE_TEST_SUITE_P(BothModels, SteeringWindowTest, ::testing::ValuesIn(kDesigns),
                         [](const ::testing::TestParamInfo<Design>& param) {
                           // Becomes the suffix of the test name, which GoogleTest requires to be
                           // unique and made of letters, digits or underscores.
                           return std::string(param.param.caption);
                         });

}  // namespace
