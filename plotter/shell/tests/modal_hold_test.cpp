// SPDX-License-Identifier: GPL-3.0-or-later
// A drawing that ends in the background while a modal dialog or box of the
// program is open keeps its outcome until that closes: no box over the
// dialog. A dialog that changes the project drops the outcome; any other
// shows it afterwards, as it would have been shown without the dialog.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plotter/render/tests/long_formula.h"
#include "plotter/shell/background_drawing.h"
#include "plotter/shell/drawing_job.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

using namespace std::chrono_literals;

// What happened, in order: the windows shown and closed, and the boxes.
using Log = std::vector<std::string>;

// Boxes that note whether a modal window was open when they came.
class LoggingBoxes : public MessageBoxes {
 public:
  explicit LoggingBoxes(Log& log) : log_(log) {}
  void ShowError(const std::string& text) override {
    log_.push_back(QApplication::activeModalWidget() ? "box over a modal window" : "box");
    shown.push_back(text);
  }
  std::vector<std::string> shown;

 private:
  Log& log_;
};

// Runs a real modal dialog until the drawing thread has ended and a few
// ticks of the window have passed, then closes it; the dialogs answer with
// `answer` once it has closed.
class ModalDialogs : public FileDialogs {
 public:
  explicit ModalDialogs(Log& log) : log_(log) {}
  std::optional<std::string> AskOpenPath(const std::string&, const std::string&) override { return Modal("Open"); }
  std::optional<std::string> AskSavePath(const std::string&, const std::string&) override { return Modal("Save as"); }

  // Closes `dialog` once it has been shown, the drawing thread has ended and
  // a few ticks of the window have passed; logs when it was shown.
  void CloseWhenTheDrawingEnded(QDialog& dialog, const char* name) {
    poll_ = std::make_unique<QTimer>();
    QObject::connect(poll_.get(), &QTimer::timeout, [this, &dialog, name] {
      if (!dialog.isVisible()) return;
      if (!shown_) {
        shown_ = true;
        log_.push_back(std::string(name) + " shown");
        drawingWhenShown = DrawingThreadsRunning() > 0;
      }
      if (DrawingThreadsRunning() > 0) return;
      if (!ended_.isValid()) ended_.start();
      // Long enough for the window's drawing ticks to have come several times.
      if (ended_.elapsed() < 150) return;
      poll_->stop();
      dialog.done(QDialog::Rejected);
    });
    shown_ = false;
    ended_.invalidate();
    poll_->start(2);
  }

  std::optional<std::string> answer;
  bool drawingWhenShown = false;

 private:
  std::optional<std::string> Modal(const char* name) {
    QDialog dialog(QApplication::activeWindow());
    CloseWhenTheDrawingEnded(dialog, name);
    dialog.exec();
    log_.push_back(std::string(name) + " closed");
    return answer;
  }
  Log& log_;
  std::unique_ptr<QTimer> poll_;
  bool shown_ = false;
  QElapsedTimer ended_;
};

class ModalHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TForm2>(boxes, dialogs);
    window->SetDecimalSeparator(',');
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->SetDrawingBudget(0ms);  // every drawing in the background
  }
  void TearDown() override {
    window.reset();
    EXPECT_TRUE(WaitForDrawingThreads(60s));
  }

  // A drawing that takes a while and is abandoned at its last slot.
  void Build() {
    window->State().Formulas[0] = LongIdentity(100);
    window->State().Formulas[9] = "abc";
    window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("100000"));
    window->BuildBClick();
    ASSERT_TRUE(window->DrawingInBackground());
  }
  // Lets the events run until no drawing goes on and a little longer.
  void Settle() {
    QElapsedTimer clock;
    clock.start();
    while (window->DrawingInBackground() && clock.elapsed() < 60000) QTest::qWait(5);
    QTest::qWait(100);
  }
  int RedPixels() {
    const QImage image = window->Graph().Image().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) | 0xff000000) == 0xffff0000;
    return count;
  }

  Log log;
  LoggingBoxes boxes{log};
  ModalDialogs dialogs{log};
  std::unique_ptr<TForm2> window;
  QTemporaryDir dir;
};

// What the same drawing leaves without any dialog: the picture, the label and the box.
struct Left {
  QImage image;
  QString label2;
  bool plotted;
  std::vector<std::string> boxes;
};

TEST_F(ModalHoldTest, TheOutcomeWaitsForEveryDialogThatLeavesTheProjectAsItWas) {
  Build();
  Settle();
  const Left alone{window->Graph().Image(), window->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
                   window->State().Plotted, boxes.shown};
  ASSERT_EQ(alone.boxes, std::vector<std::string>{kBadFormulaText});
  ASSERT_FALSE(alone.plotted);

  const std::string saved = QFile::encodeName(dir.filePath(QStringLiteral("saved.cvn"))).toStdString();
  QDialog about;
  window->SetAboutWindow(&about);
  const struct {
    const char* name;
    std::function<void()> command;
    std::optional<std::string> answer;
  } cases[] = {
      {"Open", [&] { window->N3Click(); }, std::nullopt},  // cancelled
      {"Save as", [&] { window->N5Click(); }, saved},
      {"Save as", [&] { window->N5Click(); }, std::nullopt},
      {"About",
       [&] {
         dialogs.CloseWhenTheDrawingEnded(about, "About");
         window->N6Click();
         log.push_back("About closed");
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    boxes.shown.clear();
    dialogs.answer = c.answer;
    Build();
    c.command();
    EXPECT_TRUE(dialogs.drawingWhenShown) << "the drawing still ran when the window opened";
    Settle();
    const Log expected = {std::string(c.name) + " shown", std::string(c.name) + " closed", "box"};
    EXPECT_EQ(log, expected) << "the box comes after the window, not over it";
    EXPECT_EQ(boxes.shown, alone.boxes);
    EXPECT_TRUE(window->Graph().Image() == alone.image) << "the picture the drawing left";
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(), alone.label2);
    EXPECT_FALSE(window->State().Plotted);
  }
  EXPECT_TRUE(QFile::exists(QFile::decodeName(QByteArray::fromStdString(saved))));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest - saved.cvn"));
}

TEST_F(ModalHoldTest, AnOpenedProjectDropsTheOutcome) {
  const QString path = dir.filePath(QStringLiteral("other.cvn"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("-x\r\n");
  }
  Build();
  dialogs.answer = QFile::encodeName(path).toStdString();
  window->N3Click();
  EXPECT_TRUE(dialogs.drawingWhenShown);
  Settle();
  QTest::qWait(300);
  EXPECT_EQ(log, (Log{"Open shown", "Open closed"})) << "no box: the drawing belonged to another project";
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(window->State().Formulas[0], "-x");
  EXPECT_EQ(window->State().Formulas[9], "abc") << "a slot the file does not reach keeps its text";
  EXPECT_FALSE(window->State().Plotted);
  EXPECT_EQ(RedPixels(), 0) << "the grid alone, as after any Open";
}

// The window system repaints what the closing dialog uncovers, before the
// window's next tick: the outcome is shown then, not drawn over anew.
TEST_F(ModalHoldTest, TheRepaintAfterTheDialogShowsTheOutcome) {
  Build();
  window->N5Click();  // cancelled
  ASSERT_TRUE(window->DrawingInBackground()) << "held until the next tick";
  window->Graph().repaint();
  EXPECT_FALSE(window->DrawingInBackground()) << "no drawing started anew";
  EXPECT_FALSE(window->State().Plotted);
  Settle();
  EXPECT_EQ(log, (Log{"Save as shown", "Save as closed", "box"}));
  EXPECT_EQ(RedPixels(), 0) << "the repaint after an abandoned drawing shows the grid alone";
}

// A paint during a dialog that meets a bad formula posts its box; that waits too.
TEST_F(ModalHoldTest, ABoxPostedByAPaintWaitsForTheDialog) {
  window->SetDrawingBudget(BackgroundDrawing::kNoLimit);
  window->State().Formulas[0] = "x";
  window->BuildBClick();
  window->State().Formulas[2] = "abc";  // spoiled after the build: the next paint meets it
  QDialog dialog(window.get());
  QTimer::singleShot(0, &dialog, [&] {
    window->Graph().repaint();
    QTest::qWait(100);
    dialog.done(QDialog::Rejected);
  });
  log.push_back("dialog shown");
  dialog.exec();
  log.push_back("dialog closed");
  QTest::qWait(100);
  EXPECT_EQ(log, (Log{"dialog shown", "dialog closed", "box"}));
}

}  // namespace
}  // namespace plotter::testing
