// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "plotter/shell/cp1251_text.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

// Runs the window's menu commands and checks what each leaves on disk, in the caption, in the
// slots and in the picture. A test queues the path, or a cancel, in the scripted dialogs before it
// triggers the command, since the command has run to its end when Trigger returns. Whether a
// command asked for a name is read from the count of recorded dialog calls. Files are written and
// read as raw bytes in a temporary folder, so line ends and text encoding are part of what is
// compared.
class FileMenuTest : public WindowTest {
 protected:
  void Trigger(const char* name) {
    auto* action = Find<QAction>(name);
    // A fatal assertion leaves only this helper: after a missing action the calling test runs on.
    ASSERT_NE(action, nullptr);
    action->trigger();
    ProcessEvents();
  }
  std::string PathIn(const char* name) {
    // Encoded as the platform encodes file names, since the dialogs answer in bytes and not in a
    // QString. fromLatin1 keeps `name` to plain ASCII or Latin-1.
    return QFile::encodeName(dir.filePath(QString::fromLatin1(name))).toStdString();
  }
  QByteArray Contents(const std::string& path) {
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    // A file that cannot be opened reads as empty, just like an empty file, so a test must see the
    // contents not empty before it relies on them staying the same.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

TEST_F(FileMenuTest, SaveRightAfterStartAsksForAName) {
  TypeFormula(0, QStringLiteral("sin(x)"));
  dialogs.saveAnswers.push_back(PathIn("first.cvn"));
  Trigger("N4");
  ASSERT_EQ(dialogs.saveCalls.size(), 1u);
  EXPECT_EQ(dialogs.saveCalls[0].startFolder, TForm2::ProgramFolder());
  EXPECT_EQ(dialogs.saveCalls[0].filter, "Проекты CVN|*.cvn");
  // Empty slots are written too, each as a bare CR LF, so a slot's line number in the file is its
  // place in the list.
  EXPECT_EQ(Contents(PathIn("first.cvn")), QByteArray("sin(x)\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - first.cvn"));

  TypeFormula(1, QStringLiteral("x"));
  Trigger("N4");  // named now: writes without asking
  EXPECT_EQ(dialogs.saveCalls.size(), 1u);
  EXPECT_TRUE(Contents(PathIn("first.cvn")).startsWith("sin(x)\r\nx\r\n"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FileMenuTest, OpenThenNewThenSaveAsksAgain) {
  {
    // The inner block ends the QFile's life, which flushes and closes it before the window opens
    // the same path.
    QFile file(dir.filePath(QStringLiteral("old.cvn")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x\r\n-x\r\n");
  }
  dialogs.openAnswers.push_back(PathIn("old.cvn"));
  Trigger("N3");
  ASSERT_EQ(dialogs.openCalls.size(), 1u);
  EXPECT_EQ(dialogs.openCalls[0].startFolder, TForm2::ProgramFolder());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - old.cvn"));
  EXPECT_EQ(Find<FormulaBox>("Func")->text(), QStringLiteral("x"));

  Trigger("N2");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - New*"));
  EXPECT_TRUE(Find<FormulaBox>("Func")->text().isEmpty());
  for (const std::string& slot : window->State().Formulas) EXPECT_TRUE(slot.empty());

  dialogs.saveAnswers.push_back(std::nullopt);  // cancelled
  Trigger("N4");
  // This one call proves that New forgot the opened name: a window still named after old.cvn would
  // have saved without asking.
  EXPECT_EQ(dialogs.saveCalls.size(), 1u);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - New*"));
  EXPECT_EQ(Contents(PathIn("old.cvn")), QByteArray("x\r\n-x\r\n"));
}

TEST_F(FileMenuTest, SaveAsKeepsANameWithoutExtension) {
  dialogs.saveAnswers.push_back(PathIn("proj"));
  Trigger("N5");
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("proj"))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("proj.cvn"))));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - proj"));
}

TEST_F(FileMenuTest, OpenClearsTheCurvesAndKeepsTheView) {
  TypeFormula(0, QStringLiteral("x"));
  Click("BuildB");
  Click("SpeedButton1");
  MoveOverGraph(QPoint(150, 180));  // y = x stays in view
  ClickGraph(QPoint(150, 180));
  Click("SpeedButton4");
  // A copy, where `after` below is a reference: the comparisons need the values from before the
  // command.
  const PlotState before = window->State();
  // Red must be there first, or the zero count after opening would prove nothing.
  ASSERT_GT(CountPixels(kRed), 0);
  {
    QFile file(dir.filePath(QStringLiteral("two.cvn")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\r\n-x\r\n");
  }
  // The second slot is chosen before opening and stays chosen. The file's first line is empty and
  // its second is -x, so the box shows -x while slot 0 is empty.
  Find<QComboBox>("Items")->setCurrentIndex(1);
  dialogs.openAnswers.push_back(PathIn("two.cvn"));
  Trigger("N3");
  const PlotState& after = window->State();
  EXPECT_FALSE(after.Plotted);
  EXPECT_EQ(CountPixels(kRed), 0);
  EXPECT_EQ(CountPixels(kBlue), 0) << "opened formulas wait for the next build";
  EXPECT_EQ(after.ScaleX, before.ScaleX);
  EXPECT_EQ(after.ShiftX, before.ShiftX);
  EXPECT_EQ(after.ShiftY, before.ShiftY);
  EXPECT_EQ(after.Mode(), ClickMode::ZoomIn);
  EXPECT_EQ(Find<FormulaBox>("Func")->text(), QStringLiteral("-x"));
  EXPECT_EQ(after.Formulas[0], "");
  EXPECT_TRUE(Find<QToolButton>("SpeedButton2")->isEnabled());
}

TEST_F(FileMenuTest, NewKeepsPlottedAndTheCaptionChangesOnlyByCommands) {
  // The caption at start has no blank before the hyphen, the one New sets has; the test tells the
  // two apart by that blank.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest- New*"));
  TypeFormula(0, QStringLiteral("x"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest- New*"));
  Click("BuildB");
  Trigger("N2");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - New*"));
  // New wipes the picture but leaves this flag set, unlike Open, which resets it.
  EXPECT_TRUE(window->State().Plotted);
  EXPECT_EQ(CountPixels(kRed), 0);
}

TEST_F(FileMenuTest, AFailedSaveKeepsTheOldFileAndCaption) {
  TypeFormula(0, QStringLiteral("x"));
  dialogs.saveAnswers.push_back(PathIn("good.cvn"));
  Trigger("N5");
  const QByteArray saved = Contents(PathIn("good.cvn"));
  ASSERT_FALSE(saved.isEmpty());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
  TypeFormula(0, QStringLiteral("y"));
  dialogs.saveAnswers.push_back(PathIn("taken"));  // a folder cannot be written as a file
  Trigger("N5");
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - good.cvn"));
  EXPECT_EQ(Contents(PathIn("good.cvn")), saved);
  Trigger("N4");  // still named after the good file
  // Two calls are the two uses of N5; the N4 just before added none, so the failed save did not
  // replace the remembered name.
  EXPECT_EQ(dialogs.saveCalls.size(), 2u);
  EXPECT_TRUE(Contents(PathIn("good.cvn")).startsWith("y\r\n"));
}

// A slot far beyond any edit box's default limit keeps every byte on every
// road a text takes through the window.
TEST_F(FileMenuTest, AHundredThousandCharacterSlotSurvivesOpenChoosingAndSave) {
  const auto longText = [](const char* pattern) {
    std::string text;
    while (text.size() < 100001) text += pattern;
    text.resize(100001);
    return text;
  };
  const std::string y1 = longText("x*sin(x)+\xef\xf0 -");  // Cyrillic bytes and blanks as well
  const std::string y3 = longText("cos(x)/3-x^2+");
  QByteArray file;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Slots 0, 2 and 9 hold text and the rest are empty. A line for every slot makes the file the
    // same shape as a saved one, so the two can be compared whole.
    file += QByteArray::fromStdString(slot == 0 ? y1 : slot == 2 ? y3 : slot == 9 ? "x" : "");
    file += "\r\n";
  }
  {
    QFile out(dir.filePath(QStringLiteral("long.cvn")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
  }
  auto* items = Find<QComboBox>("Items");
  auto* func = Find<FormulaBox>("Func");
  const auto expectShown = [&](const std::string& text, const char* when) {
    const std::string shown = ToCp1251(func->text());
    EXPECT_EQ(shown.size(), text.size()) << when;
    // Compared inside EXPECT_TRUE so that a failure does not print a hundred thousand characters;
    // the sizes above are printed instead.
    EXPECT_TRUE(shown == text) << when;
  };

  dialogs.openAnswers.push_back(PathIn("long.cvn"));
  Trigger("N3");
  expectShown(y1, "after Open");
  EXPECT_TRUE(window->State().Formulas[0] == y1);
  EXPECT_TRUE(window->State().Formulas[2] == y3) << "a slot not shown keeps its text";
  items->setCurrentIndex(2);
  expectShown(y3, "after choosing the slot");
  items->setCurrentIndex(9);
  items->setCurrentIndex(2);
  expectShown(y3, "after choosing another slot and back");
  items->setCurrentIndex(0);
  expectShown(y1, "after choosing the first slot again");
  EXPECT_TRUE(window->State().Formulas[0] == y1);
  EXPECT_TRUE(window->State().Formulas[2] == y3);

  dialogs.saveAnswers.push_back(PathIn("saved.cvn"));
  Trigger("N5");
  const QByteArray saved = Contents(PathIn("saved.cvn"));
  EXPECT_EQ(saved.size(), file.size());
  EXPECT_TRUE(saved == file) << "saved byte for byte";

  // Typing and pasting at the end of the long text still reach the slot.
  func->end(false);
  QTest::keyClick(func, Qt::Key_Plus);
  EXPECT_EQ(window->State().Formulas[0].size(), y1.size() + 1);
  // More than the 32767 characters a QLineEdit holds by default, so a paste cut at that limit
  // would show in the size.
  QApplication::clipboard()->setText(QString(40000, QLatin1Char('x')));
  func->paste();
  EXPECT_EQ(window->State().Formulas[0].size(), y1.size() + 1 + 40000);
  EXPECT_TRUE(window->State().Formulas[0].starts_with(y1 + "+x"));
}

TEST_F(FileMenuTest, ExitClosesTheWindow) {
  TypeFormula(0, QStringLiteral("x"));
  // The formula is unsaved and no dialog answer is queued, yet the window closes.
  Trigger("N7");
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace plotter::testing
