// SPDX-License-Identifier: GPL-3.0-or-later
// A monkey test of the plotter's windows: random clicks on the controls and
// on Graph, keystrokes, pasted texts, the menu commands, random window sizes,
// file dialogs cancelled or answered with paths in a temporary folder, the
// About window opened and clicked. It fails on a crash or sanitizer report
// (the process dies), on a message box shown again and again without a new
// command, on a real modal window other than About, and on an event that
// keeps the event thread busy for more than a second.
//
// Long drawings go on in the background, so the monkey also types formulas
// of thousands of characters and large precisions; MONKEY_LONG_DRAWINGS=0
// keeps them short (kLongDrawingsByDefault below).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>

#include "plotter/shell/about_window.h"
#include "plotter/shell/application.h"
#include "plotter/shell/formula_box.h"
#include "plotter/shell/graph_view.h"
#include "plotter/shell/main_window.h"
#include "plotter/toolkit/seams.h"
#include "testing/monkey/monkey.h"

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr int kEvents = 10000;
constexpr int kShortFormula = 40;
constexpr int kSmallPrecision = 3000;

class CountingBoxes : public plotter::MessageBoxes {
 public:
  void ShowError(const std::string& text) override {
    ++shown;
    last = text;
  }
  int shown = 0;
  std::string last;
};

// Cancels or answers with a path in the temporary folder: a project saved
// before, a new name, the folder itself, a file inside a missing folder.
class RandomDialogs : public plotter::FileDialogs {
 public:
  RandomDialogs(std::mt19937& random, const QString& folder) : random_(random), folder_(folder) {}
  std::optional<std::string> AskOpenPath(const std::string&, const std::string&) override { return Answer(); }
  std::optional<std::string> AskSavePath(const std::string&, const std::string&) override { return Answer(); }
  int asked = 0;

 private:
  std::optional<std::string> Answer() {
    ++asked;
    static const char* const kNames[] = {"a.cvn", "b.cvn", "проект.cvn", "", "missing/c.cvn", "a.cvn/x.cvn",
                                         "long name with blanks.cvn"};
    const int pick = std::uniform_int_distribution<int>(-2, static_cast<int>(std::size(kNames)) - 1)(random_);
    if (pick < 0) return std::nullopt;
    return QFile::encodeName(QDir(folder_).filePath(QString::fromUtf8(kNames[pick]))).toStdString();
  }
  std::mt19937& random_;
  QString folder_;
};

class RecordingOpener : public plotter::UrlOpener {
 public:
  void Open(const std::string&) override { ++opened; }
  int opened = 0;
};

// MONKEY_LONG_DRAWINGS=0 or 1 chooses either way.
constexpr bool kLongDrawingsByDefault = true;

bool LongDrawings() {
  bool set = false;
  const int value = qEnvironmentVariableIntValue("MONKEY_LONG_DRAWINGS", &set);
  return set ? value == 1 : kLongDrawingsByDefault;
}

// Pieces a pupil types into the formula box, garbage included.
QString FormulaText(monkey::Monkey& m) {
  static const char* const kPieces[] = {"x",   "sin(x)", "1/x",  "tg(x)", "ln(x)", "sqrt(x)", "log(2;x)", "x^2",
                                        ">",   "<",      "<=",   ">=",    "<>",    "=",       "abc",      "(",
                                        ")",   "+",      "-",    "*",     "/",     "\\",      "^",        "2",
                                        "0,5", "pi",     "e",    ";",     "sh(x)", "cth(x)",  "SIN(x)",   "ctg(x)"};
  QString text;
  const int pieces = m.Uniform(0, 5);
  for (int i = 0; i < pieces; ++i) text += QString::fromUtf8(kPieces[m.Uniform(0, static_cast<int>(std::size(kPieces)) - 1)]);
  if (m.Chance(0.2)) text += m.RandomText(10);
  if (LongDrawings() && m.Chance(0.1)) {
    // A long formula that draws: thousands of operations per sample.
    const int repeats = m.Uniform(10, 2000);
    for (int i = 0; i < repeats; ++i) text += QStringLiteral("+sin(x)*x");
    return text;
  }
  return text.left(kShortFormula);
}

QString PrecisionText(monkey::Monkey& m) {
  switch (m.Uniform(0, 6)) {
    case 0: return QString();
    case 1: return QString::number(m.Uniform(1, LongDrawings() && m.Chance(0.3) ? 100000 : kSmallPrecision));
    case 2: return QStringLiteral("0");
    case 3: return QStringLiteral("-5");
    case 4: return QString::number(m.Uniform(1, 99));
    case 5: return QStringLiteral("0500");
    default: return m.RandomText(20);
  }
}

// The monkey's restraint while drawing blocks the event thread: no formula
// longer than kShortFormula, no precision above kSmallPrecision.
void KeepDrawingsShort(monkey::Monkey& m, plotter::FormulaBox& func, QLineEdit& edit1) {
  if (LongDrawings()) return;
  if (func.text().size() > kShortFormula) m.ReplaceText(func, FormulaText(m));
  bool number = false;
  const QString digits = edit1.text().trimmed();
  const qlonglong value = digits.toLongLong(&number);
  const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
    return c.isDigit() || c == u'+';
  });
  if ((number && value > kSmallPrecision) || (allDigits && !number)) m.ReplaceText(edit1, PrecisionText(m));
}

// What holds after every event, whatever came before: one scale for both axes
// within the zoom's range, shifts within their limit, at most one click mode,
// "zoom out" enabled exactly off the smallest scale, a caption of the program.
std::string BrokenInvariant(TForm2& window) {
  const plotter::PlotState& s = window.State();
  if (!(s.ScaleX == s.ScaleY && s.ScaleX >= 20 && s.ScaleX <= 20.0f * 1048576.0f)) return "the scale left its range";
  if (!(std::fabs(s.ShiftX) <= 1e30f && std::fabs(s.ShiftY) <= 1e30f)) return "a shift left its range";
  if (int{s.ZoomInArmed} + int{s.ZoomOutArmed} + int{s.CentreArmed} > 1) return "two click modes armed";
  auto* zoomOut = window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
  if (!zoomOut || zoomOut->isEnabled() != (s.ScaleX != 20)) return "\"zoom out\" enabled at the smallest scale or disabled above it";
  if (!window.windowTitle().startsWith(QStringLiteral("Curvenest"))) return "a caption of another program";
  return {};
}

TEST(PlotterMonkey, MainAndAboutWindows) {
  const std::uint32_t seed = monkey::SeedFromEnvironment(kSeed);
  std::mt19937 dialogRandom(seed ^ 0x9e3779b9u);
  // In memory where there is such a folder: a save syncs to disk on the event
  // thread, and a disk busy with other work can hold that past the budget.
  const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  QTemporaryDir folder(base + QStringLiteral("/plotter_monkey-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  CountingBoxes boxes;
  RandomDialogs dialogs(dialogRandom, folder.path());
  RecordingOpener opener;
  TForm2 window(boxes, dialogs);
  TForm1 about(opener);
  window.SetAboutWindow(&about);
  QApplication::setQuitOnLastWindowClosed(false);  // "Выход" closes the window; the monkey shows it again

  monkey::Monkey m(window, seed);
  monkey::EventBudget budget;
  monkey::ModalCloser closer(seed);
  window.show();
  m.ProcessEvents();
  budget.Start();

  auto* func = window.findChild<plotter::FormulaBox*>(QStringLiteral("Func"));
  auto* edit1 = window.findChild<QLineEdit*>(QStringLiteral("Edit1"));
  ASSERT_TRUE(func && edit1);
  plotter::GraphView& graph = window.Graph();
  static const char* const kMenu[] = {"N2", "N3", "N4", "N5", "N6", "N7"};
  int aboutOpened = 0;

  const int events = monkey::EventCountFromEnvironment(kEvents);
  for (int i = 0; i < events; ++i) {
    const int boxesBefore = boxes.shown;
    const int pick = m.Uniform(0, 99);
    if (pick < 35) {
      m.ClickButton();
    } else if (pick < 50) {
      m.ClickAt(graph);
    } else if (pick < 57) {
      m.MoveOver(graph);
    } else if (pick < 65) {
      m.ChooseInCombo("Items");
    } else if (pick < 72) {
      m.ReplaceText(*func, FormulaText(m));
    } else if (pick < 76) {
      m.Keystrokes(*func, m.Uniform(1, 6));
    } else if (pick < 80) {
      m.ReplaceText(*edit1, PrecisionText(m));
    } else if (pick < 84) {
      // A long paste into the precision box; into the formula box only with long drawings.
      QWidget* box = LongDrawings() && m.Chance(0.5) ? static_cast<QWidget*>(func) : edit1;
      m.Paste(*box, m.Chance(0.3) ? m.LongText() : m.RandomText(200));
    } else if (pick < 90) {
      const char* name = kMenu[m.Uniform(0, static_cast<int>(std::size(kMenu)) - 1)];
      if (QString::fromLatin1(name) == QStringLiteral("N6")) ++aboutOpened;
      if (auto* action = window.findChild<QAction*>(QString::fromLatin1(name))) action->trigger();
      m.Count(std::string("menu ") + name);
    } else if (pick < 96) {
      m.Resize();
    } else {
      m.ClickAt(window);
    }
    budget.SetCurrent("event " + std::to_string(i) + " of the plotter (" + m.LastKind() + ")");
    m.ProcessEvents();
    if (!window.isVisible()) window.show();  // after "Выход"
    ASSERT_LE(boxes.shown - boxesBefore, 1) << "one command showed the box \"" << boxes.last << "\" again and again (event "
                                            << i << ", seed " << seed << ")";
    KeepDrawingsShort(m, *func, *edit1);
    const std::string broken = BrokenInvariant(window);
    ASSERT_TRUE(broken.empty()) << broken << " after event " << i << " (" << m.LastKind() << "), seed " << seed;

    // Now and then no command comes, only repaints, as when another window
    // passes over: a box that comes back at each of them is a loop. (One box
    // may still come late, from a drawing that went on in the background.)
    if (i % 100 == 99) {
      int roundsWithBox = 0;
      for (int round = 0; round < 3; ++round) {
        const int before = boxes.shown;
        graph.update();
        m.ProcessEvents();
        if (boxes.shown > before) ++roundsWithBox;
      }
      ASSERT_LE(roundsWithBox, 1) << "the box \"" << boxes.last << "\" came back at every repaint (event " << i
                                  << ", seed " << seed << ")";
    }
  }
  m.ProcessEvents();

  monkey::Report("monkey_plotter",
                 "monkey plotter: seed " + std::to_string(seed) + ", " + std::to_string(m.Events()) + " events (" +
                     m.CountsText() + "; pastes up to " + std::to_string(monkey::Monkey::LongestPaste()) +
                     " characters), " + std::to_string(boxes.shown) + " message boxes, " +
                     std::to_string(dialogs.asked) + " file dialogs, " + std::to_string(closer.Seen()) +
                     " About windows, " + std::to_string(closer.Popups()) + " popup menus, longest event " + std::to_string(std::max(0, budget.LongestGapMs())) +
                     " ms over the 100 ms tick (" + budget.LongestWhat() + ")" + (LongDrawings() ? "" : "; formulas short, precision at most 3000"));
  EXPECT_TRUE(budget.Overruns().empty()) << budget.Overruns().front() << " (seed " << seed << ")";
  // The About window is the one real modal window; anything else is an escaped exception's box.
  for (const QString& title : closer.Titles())
    EXPECT_EQ(title, about.windowTitle()) << "a modal window other than About opened (seed " << seed << ")";
  EXPECT_LE(closer.Seen(), aboutOpened);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  plotter::PlotterApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
