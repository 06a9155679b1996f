// SPDX-License-Identifier: GPL-3.0-or-later
// The look and language the plotter's application object gives every window:
// one face for menus, lists, dialogs and boxes, and Russian standard dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "plotter/shell/application.h"
#include "plotter/shell/qt_seams.h"

namespace plotter::testing {
namespace {

// Checks fonts and texts on real Qt widgets, after the fixture has put the running QApplication
// through SetUpApplication. Widgets that need no user are built and queried directly. A call that
// blocks on a modal window goes through WhileModal, which inspects the window from a timer inside
// the nested event loop and then rejects it so the call can return. The start-up test wraps that
// in StandardErrorOf, so the box and the standard error text of one call are checked together.
class ApplicationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static local makes the set-up run once per process, even when the suite is set up again,
    // as under --gtest_repeat.
    static const bool done = [] {
      SetUpApplication(*qApp);
      return true;
    }();
    (void)done;
  }

  // Runs `look` on the modal window that `open` shows, then closes it. The
  // look is polled from the event loop, so no test waits for a person.
  static void WhileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    bool looked = false;
    QTimer poll;
    poll.setInterval(10);
    // The timer fires inside the event loop that `open` runs. `looked` is set before `look` is
    // called, so a tick that arrives while `look` handles events does not run it twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || looked) return;
      looked = true;
      look(modal);
      // A failed ASSERT in `look` leaves only that lambda, so the dialog is still rejected and
      // `open` returns.
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    // Must start before `open`, which blocks until the dialog closes.
    poll.start();
    open();
    EXPECT_TRUE(looked) << "no modal window was shown";
  }

  static void ExpectWindowFont(const QFont& font, const char* where) {
    // pixelSize() is -1 for a font sized in points, so the size must have been set in pixels.
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma")) << where;
    EXPECT_EQ(font.pixelSize(), 11) << where;
  }
};

TEST_F(ApplicationTest, EverythingShownUsesTheWindowFont) {
  ExpectWindowFont(QApplication::font(), "application");
  // Qt can hold a separate font for a widget class, so the application font alone does not settle
  // what a menu or a list view gets.
  QMenu menu;
  ExpectWindowFont(menu.font(), "menu");
  QComboBox list;
  list.addItem(QStringLiteral("y1"));
  ExpectWindowFont(list.view()->font(), "drop-down list");
  QMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("text"), QMessageBox::Ok);
  ExpectWindowFont(box.font(), "message box");
  QFileDialog dialog;
  ExpectWindowFont(dialog.font(), "file dialog");
}

TEST_F(ApplicationTest, TheSaveDialogSpeaksRussian) {
  QtFileDialogs dialogs;
  // WhileModal rejects the dialog, which has to come back as no path.
  WhileModal([&] { EXPECT_FALSE(dialogs.AskSavePath("/", "Проекты CVN|*.cvn").has_value()); },
             [](QWidget* modal) {
               auto* dialog = qobject_cast<QFileDialog*>(modal);
               ASSERT_NE(dialog, nullptr);
               auto* buttons = dialog->findChild<QDialogButtonBox*>();
               ASSERT_NE(buttons, nullptr);
               QStringList texts;
               // The mnemonic ampersand is dropped before the comparison.
               for (QAbstractButton* button : buttons->buttons()) texts << button->text().remove(QLatin1Char('&'));
               EXPECT_TRUE(texts.contains(QStringLiteral("Сохранить"))) << texts.join(u',').toStdString();
               EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << texts.join(u',').toStdString();
               QStringList labels;
               for (QLabel* label : dialog->findChildren<QLabel*>()) labels << label->text().remove(QLatin1Char('&'));
               EXPECT_TRUE(labels.contains(QStringLiteral("Имя файла:"))) << labels.join(u',').toStdString();
               EXPECT_FALSE(labels.contains(QStringLiteral("File name:")));
               ExpectWindowFont(dialog->font(), "save dialog");
             });
}

TEST_F(ApplicationTest, TheErrorBoxKeepsItsOwnTextInTheWindowFont) {
  QtMessageBoxes boxes;
  WhileModal([&] { boxes.ShowError("Неправильно составлена функция"); },
             [](QWidget* modal) {
               auto* box = qobject_cast<QMessageBox*>(modal);
               ASSERT_NE(box, nullptr);
               EXPECT_EQ(box->text(), QStringLiteral("Неправильно составлена функция"));
               ASSERT_EQ(box->buttons().size(), 1);
               EXPECT_EQ(box->buttonRole(box->buttons().front()), QMessageBox::AcceptRole);
               ExpectWindowFont(box->font(), "error box");
             });
}

// What a call writes on standard error.
std::string StandardErrorOf(const std::function<void()>& call) {
  // Text already buffered goes to the real standard error, not into the capture.
  std::fflush(stderr);
  char name[] = "/tmp/stderr-XXXXXX";
  const int file = mkstemp(name);
  const int saved = dup(STDERR_FILENO);
  // Redirecting the descriptor catches every writer to it, not just users of `stderr`.
  dup2(file, STDERR_FILENO);
  call();
  // Flush again before the descriptor is restored, or the tail of the text would miss the file.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  char buffer[512];
  // The duplicated descriptors share one file offset, which stands at the end after the writes.
  lseek(file, 0, SEEK_SET);
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(file);
  unlink(name);
  return text;
}

// A start-up that fails says why, on standard error and in the box, and
// ends the program with the status of a failure.
TEST_F(ApplicationTest, AFailedStartUpSaysWhyAndEndsWithAFailure) {
  // With an empty message the box stays empty, while standard error falls back to a fixed
  // sentence.
  for (const QString& message : {QStringLiteral("нет памяти"), QString()}) {
    int status = 0;
    // A value that differs from both messages, so the empty case cannot pass without a box.
    QString shown = QStringLiteral("no box");
    const std::string error = StandardErrorOf([&] {
      WhileModal([&] { status = StartUpFailed(message); },
                 [&](QWidget* modal) {
                   auto* box = qobject_cast<QMessageBox*>(modal);
                   ASSERT_NE(box, nullptr);
                   shown = box->text();
                 });
    });
    EXPECT_NE(status, 0);
    EXPECT_EQ(shown, message);
    const std::string expected = message.isEmpty() ? "the program could not start" : message.toStdString();
    EXPECT_NE(error.find(expected), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace plotter::testing
