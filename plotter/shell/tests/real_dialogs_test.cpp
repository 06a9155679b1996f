// SPDX-License-Identifier: GPL-3.0-or-later
// Save as and Open through the real file dialogs, answered as a user does:
// a name typed into the dialog's file name box and Return. Save as asks
// nothing before replacing a file, adds no extension, and names the file in
// the caption; Open returns the path typed.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "plotter/shell/cp1251_text.h"
#include "plotter/shell/qt_seams.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

class RealDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TForm2>(boxes, dialogs);
    dialogs.SetOwner(window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { window.reset(); }

  // Runs `command`, answering its file dialog with `name` typed into the
  // file name box and Return (Escape for no name); any other modal window
  // that comes (a question) is noted and closed.
  void Answer(const std::function<void()>& command, const QString& name) {
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions.push_back(box->text());
        box->done(0);
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return;
      if (answered) {
        dialog->reject();  // still open after the answer: something held it
        return;
      }
      answered = true;
      seen.push_back(dialog);
      directories.push_back(dialog->directory().absolutePath());
      filters.push_back(dialog->nameFilters().join(QStringLiteral(";;")));
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      // Pressed after this poll has returned: a question the key brings runs a
      // loop of its own, where the poll must come again to see it.
      if (!name.isEmpty()) edit->setText(name);
      const Qt::Key key = name.isEmpty() ? Qt::Key_Escape : Qt::Key_Return;
      QTimer::singleShot(0, edit, [edit, key] { QTest::keyClick(edit, key); });
    });
    poll.start(10);
    command();
    // A question would come right after the answer.
    QTest::qWait(200);
    EXPECT_TRUE(answered) << "no file dialog was shown";
  }
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  RecordingBoxes boxes;
  QtFileDialogs dialogs;
  std::unique_ptr<TForm2> window;
  QTemporaryDir dir;
  std::vector<QString> questions;
  std::vector<QFileDialog*> seen;
  std::vector<QString> directories;
  std::vector<QString> filters;
};

TEST_F(RealDialogsTest, SaveAsWritesTheNameTypedWithoutExtensionAndAsksNothing) {
  window->State().Formulas[0] = "sin(x)";
  Answer([&] { window->N5Click(); }, Path("proj"));
  EXPECT_EQ(Contents(Path("proj")), QByteArray("sin(x)\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
  EXPECT_FALSE(QFile::exists(Path("proj.cvn"))) << "no extension added";
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - proj"));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(filters, std::vector<QString>{QStringLiteral("Проекты CVN (*.cvn)")});
  EXPECT_EQ(directories, std::vector<QString>{QDir(QFile::decodeName(QByteArray::fromStdString(TForm2::ProgramFolder())))
                                                   .absolutePath()});

  // Onto a file that exists: replaced, without a question.
  {
    QFile old(Path("old.cvn"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
  }
  window->State().Formulas[1] = "x^2";
  Answer([&] { window->N5Click(); }, Path("old.cvn"));
  EXPECT_TRUE(questions.empty()) << "no question before replacing a file";
  EXPECT_EQ(Contents(Path("old.cvn")), QByteArray("sin(x)\r\nx^2\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - old.cvn"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RealDialogsTest, OpenReadsThePathTyped) {
  {
    QFile file(Path("two.cvn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\r\n-x\r\n");
  }
  Answer([&] { window->N3Click(); }, Path("two.cvn"));
  EXPECT_EQ(window->State().Formulas[0], "x");
  EXPECT_EQ(window->State().Formulas[1], "-x");
  EXPECT_EQ(window->findChild<FormulaBox*>(QStringLiteral("Func"))->text(), QStringLiteral("x"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - two.cvn"));
  EXPECT_EQ(window->State().FileName, QFile::encodeName(Path("two.cvn")).toStdString());
  EXPECT_TRUE(window->State().FileNamed);

  // Escape in the dialog: nothing changes.
  Answer([&] { window->N3Click(); }, QString());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - two.cvn"));
  EXPECT_EQ(window->State().Formulas[1], "-x");
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace plotter::testing
