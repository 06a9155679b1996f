// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include "models/expert/expert_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/forms/testing/accessible_tree.h"
#include "models/forms/testing/scripted_question_box.h"

namespace {

using expert::Program;

// Expected values in pixels, while LayoutOf holds twips: the list's left edge of 360 twips is 24
// here.
struct Design {
  Program program;
  const char* name;
  const char* caption;
  QSize client;
  QRect lst1;
  QRect cmd1;
  const char* cmd1Caption;
  int fontPixels;
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

const Design kDesigns[] = {
    {Program::Plastics, "plasticid", "plasticid", {309, 165}, {24, 8, 265, 95}, {104, 128, 105, 25},
     "Распознавание", 11},
    {Program::Fertilizers, "fertid", "Экспертная система", {254, 197}, {24, 16, 209, 100},
     {64, 144, 129, 41}, "fertid", 13},
};

class ExpertWindowTest : public ::testing::TestWithParam<Design> {
 protected:
  ExpertWindowTest() : window(GetParam().program, box) {}

  // Controls are looked up by objectName, because the window keeps its own pointers private; a
  // wrong name gives null.
  QListWidget* List() { return window.findChild<QListWidget*>(QStringLiteral("lst1")); }
  QPushButton* Button() { return window.findChild<QPushButton*>(QStringLiteral("cmd1")); }
  // The script has to be set before the click, because the dialogue runs to its end inside it; the
  // list can be checked right after.
  void Run(const char* answers) {
    box.Script(answers);
    QTest::mouseClick(Button(), Qt::LeftButton);
  }
  QStringList Lines() {
    QStringList lines;
    for (int i = 0; i < List()->count(); ++i) lines << List()->item(i)->text();
    return lines;
  }

  // Declared before window, so the box exists when the window's model takes its reference and is
  // destroyed after it.
  forms::testing::ScriptedQuestionBox box;
  expert::ExpertWindow window;
};

TEST_P(ExpertWindowTest, WindowAndControlsAtDesignValues) {
  const Design& d = GetParam();
  EXPECT_EQ(window.objectName(), QStringLiteral("frm1"));
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8(d.caption));
  EXPECT_EQ(window.size(), d.client);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x00, 0x80, 0x00));
  ASSERT_NE(List(), nullptr);
  ASSERT_NE(Button(), nullptr);
  EXPECT_EQ(List()->geometry(), d.lst1);
  EXPECT_EQ(Button()->geometry(), d.cmd1);
  EXPECT_EQ(Button()->text(), QString::fromUtf8(d.cmd1Caption));
  EXPECT_EQ(List()->font().pixelSize(), d.fontPixels);
  EXPECT_EQ(Button()->font().pixelSize(), d.fontPixels);
  EXPECT_EQ(List()->count(), 0);
  EXPECT_FALSE(List()->isSortingEnabled());
}

TEST_P(ExpertWindowTest, FocusStartsOnTheButtonAndTabsToTheList) {
  window.show();
  QApplication::setActiveWindow(&window);
  // focusWidget() stays null until a window of the application is active, so the test must wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), Button());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), List());
  // With just two controls in the chain, the second Tab wraps round to the button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Button());
  // A run can be started from the keyboard.
  box.Script("YY");
  QTest::keyClick(Button(), Qt::Key_Space);
  EXPECT_EQ(List()->count(), 1);
}

TEST_P(ExpertWindowTest, EachRunAppendsOneLineInRunOrder) {
  const bool plastics = GetParam().program == Program::Plastics;
  // In both trees NNN passes three nodes and YY two, which makes seven questions in all; box.asked
  // keeps growing over the runs.
  Run("NNN");
  Run("YY");
  Run("YY");
  const QStringList expected =
      plastics ? QStringList{"4.Полиметилметакрилат", "2.Поливинилхлорид", "2.Поливинилхлорид"}
               : QStringList{"6. Калийная соль", "1. Аммиачная селитра", "1. Аммиачная селитра"};
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(box.asked.size(), 3u + 2u + 2u);
}

TEST_P(ExpertWindowTest, ListScrollsToItsNewestLine) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int i = 0; i < 25; ++i) Run(i % 2 ? "YN" : "NY");
  QApplication::processEvents();
  ASSERT_EQ(List()->count(), 25);
  QListWidgetItem* newest = List()->item(24);
  // The newest row must be fully inside the viewport, while not even part of the first row may
  // show; 25 rows are more than the list's height can hold.
  EXPECT_TRUE(List()->viewport()->rect().contains(List()->visualItemRect(newest)));
  EXPECT_FALSE(List()->viewport()->rect().intersects(List()->visualItemRect(List()->item(0))));
}

// The button and the list have Russian names of their own, the list a
// description too; equal lines in the list are its content, not controls.
TEST_P(ExpertWindowTest, EveryControlHasARussianNameOfItsOwn) {
  EXPECT_EQ(forms::testing::SpokenFaults(window), std::vector<std::string>{});
  Run("YY");
  Run("YY");
  // Equal answers are not merged, so there are two rows with the same text for the check that
  // follows.
  ASSERT_EQ(List()->count(), 2);
  EXPECT_EQ(forms::testing::SpokenFaults(window), std::vector<std::string>{});
  EXPECT_FALSE(List()->accessibleDescription().isEmpty());
  EXPECT_NE(Button()->accessibleName(), List()->accessibleName());
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ExpertWindowTest, ::testing::ValuesIn(kDesigns),
                         [](const ::testing::TestParamInfo<Design>& param) {
                           // name is also the suffix of the test name, so it must stay free of
                           // spaces and differ between the designs.
                           return std::string(param.param.name);
                         });

}  // namespace
