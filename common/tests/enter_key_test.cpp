// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/enter_key.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

// A window of the programs' kind: an edit box, then two buttons in tab order.
class EnterKeyTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture and runs this before each test, so focus and the enabled state do
  // not carry over from one test to the next. The layout and the three widgets are children of
  // window and die with it.
  void SetUp() override {
    // Twice, as a program's start-up and a test's may both install it.
    InstallEnterPressesFocusedButton(*qApp);
    // This call finds the filter by its object name among the application's direct children and
    // returns, so the application, which outlives the fixtures, holds one filter however many
    // tests run.
    InstallEnterPressesFocusedButton(*qApp);
    auto* layout = new QVBoxLayout(&window);
    edit = new QLineEdit(&window);
    first = new QPushButton(QStringLiteral("Бросок"), &window);
    second = new QPushButton(QStringLiteral("Мишень"), &window);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(first), static_cast<QWidget*>(second)})
      layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    // Tab and QApplication::focusWidget() need an active window. A failed ASSERT here makes gtest
    // skip the test's body.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
  }

  // Tab from the edit box to the first button, as a pupil does.
  void TabToFirstButton() {
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
  }

  QWidget window;
  QLineEdit* edit = nullptr;
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
};

// The filter clears the keypad bit before it looks at the modifiers: plain keypad Enter leaves
// none and clicks, while Alt+keypad Enter leaves Alt and passes by. The button itself ignores
// Enter outside a dialog, so the cases with a real modifier count 0.
TEST_F(EnterKeyTest, EnterOrKeypadEnterPressesTheFocusedButtonOnceAsSpaceDoes) {
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int clicks;
  } cases[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, 1},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
      {"Space", Qt::Key_Space, Qt::NoModifier, 1},
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, 0},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 0},
      {"Alt+keypad Enter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, 0},
  };
  TabToFirstButton();
  for (const auto& c : cases) {
    QSignalSpy firstClicks(first, &QPushButton::clicked);
    QSignalSpy secondClicks(second, &QPushButton::clicked);
    // Space clicks on the release, which keyClick sends after the press; the filter clicks on the
    // press.
    QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
    EXPECT_EQ(firstClicks.count(), c.clicks) << c.what;
    EXPECT_EQ(secondClicks.count(), 0) << c.what << ": only the focused button";
    EXPECT_EQ(QApplication::focusWidget(), first) << c.what;
  }
}

TEST_F(EnterKeyTest, HoldingEnterDownPressesOnce) {
  TabToFirstButton();
  QSignalSpy clicks(first, &QPushButton::clicked);
  QTest::keyPress(first, Qt::Key_Return);
  for (int i = 0; i < 3; ++i) {
    // The last argument marks the press as auto-repeat, which the filter does not act on.
    // sendEvent runs the application's filters, so one real press and three repeats reach it and
    // yield one click.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(first, &repeat);
  }
  QTest::keyRelease(first, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 1);
}

// The filter casts the receiver to QPushButton, gets null for the edit box and lets the key
// through, so QLineEdit still emits returnPressed for both Enter keys.
TEST_F(EnterKeyTest, EnterInAnEditBoxStaysTheEditBoxs) {
  QSignalSpy firstClicks(first, &QPushButton::clicked);
  QSignalSpy returns(edit, &QLineEdit::returnPressed);
  QTest::keyClicks(edit, QStringLiteral("35"));
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(returns.count(), 2);
  EXPECT_EQ(firstClicks.count(), 0);
  EXPECT_EQ(edit->text(), QStringLiteral("35"));
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(EnterKeyTest, ADisabledButtonIsNotPressed) {
  TabToFirstButton();
  QSignalSpy clicks(first, &QPushButton::clicked);
  // Disabling a focused button also makes Qt move the focus off it, so the key below is sent to
  // the button directly, not to the focus widget.
  first->setEnabled(false);
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_EQ(clicks.count(), 0);
}

// In a dialog Qt's own rule stays: Enter presses the focused button that may
// become the default, exactly once.
TEST(EnterKeyInDialogs, KeepQtsOwnKeys) {
  // This test has no fixture and may run alone, so it installs the filter itself.
  InstallEnterPressesFocusedButton(*qApp);
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* yes = new QPushButton(QStringLiteral("&Да"), &dialog);
  auto* no = new QPushButton(QStringLiteral("&Нет"), &dialog);
  auto* plain = new QPushButton(QStringLiteral("Прочее"), &dialog);
  // Buttons in a dialog are autoDefault from the start. With that off, this one ignores Enter and
  // the key goes up to the dialog, which clicks its default button.
  plain->setAutoDefault(false);
  layout->addWidget(yes);
  layout->addWidget(no);
  layout->addWidget(plain);
  yes->setDefault(true);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

  const struct {
    QPushButton* focused;
    QPushButton* pressed;
  } cases[] = {{yes, yes}, {no, no}, {plain, yes}};
  for (const auto& c : cases) {
    // An autoDefault button is the dialog's default while it has the focus, so Enter on no clicks
    // no. When plain takes the focus the default returns to yes, hence the pair {plain, yes}.
    c.focused->setFocus();
    QSignalSpy yesClicks(yes, &QPushButton::clicked);
    QSignalSpy noClicks(no, &QPushButton::clicked);
    QSignalSpy plainClicks(plain, &QPushButton::clicked);
    QTest::keyClick(c.focused, Qt::Key_Return);
    EXPECT_EQ(yesClicks.count(), c.pressed == yes ? 1 : 0) << c.focused->text().toStdString();
    EXPECT_EQ(noClicks.count(), c.pressed == no ? 1 : 0) << c.focused->text().toStdString();
    EXPECT_EQ(plainClicks.count(), 0) << c.focused->text().toStdString();
  }
}

}  // namespace
