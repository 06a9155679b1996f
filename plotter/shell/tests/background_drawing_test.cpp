// SPDX-License-Identifier: GPL-3.0-or-later
// Drawings whose curves go on in the background: a finished one leaves what
// the drawing on the spot leaves; a cancelled one leaves what its start left.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "plotter/render/render.h"
#include "plotter/render/tests/long_formula.h"
#include "plotter/render/tests/state_equality.h"
#include "plotter/shell/background_drawing.h"
#include "plotter/shell/drawing_job.h"
#include "plotter/shell/tests/window_fixture.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter::testing {
namespace {

using namespace std::chrono_literals;

// Compares drawings finished within the command with drawings that go on in a thread, and checks
// what a cancelled one leaves behind. These two constants are budgets for SetDrawingBudget: with
// the first a command returns with its drawing done, with the second the drawing is left to the
// background. The finished cases play one script under each budget and compare picture, state,
// counters and boxes. The cancelling cases start a very slow formula with BuildSlowly, give
// another command and look at the picture at once and again later. Background results arrive
// through the event loop, so tests call Settle or RunUntil before they read them.
constexpr auto kOnTheSpot = BackgroundDrawing::kNoLimit;
constexpr auto kAlwaysInTheBackground = std::chrono::milliseconds(0);

// Seconds of drawing: a slow formula at the highest precision.
const std::string& SlowFormula() {
  // Built on first use and then shared, so tests can also use it as the expected text of a slot.
  static const std::string formula = LongIdentity(20000);
  return formula;
}

// The steps of a script are free lambdas that take this fixture by reference, so the members they
// use are made public here.
class BackgroundDrawingTest : public WindowTest {
 public:
  // What the steps of a script do, as a user would.
  using WindowTest::Click;
  using WindowTest::ClickGraph;
  using WindowTest::dialogs;
  using WindowTest::ProcessEvents;
  using WindowTest::TypeFormula;
  using WindowTest::window;
  void SetPrecision(const QString& text) { Find<QLineEdit>("Edit1")->setText(text); }
  void ExposeGraph() {
    GraphView& graph = window->Graph();
    // The event goes to the top-level window, so the region is the graph's rectangle mapped to
    // that window's coordinates.
    QExposeEvent expose(QRegion(QRect(graph.mapTo(window.get(), QPoint(0, 0)), graph.size())));
    QApplication::sendEvent(window->windowHandle(), &expose);
    ProcessEvents();
  }

 protected:
  void TearDown() override {
    // The base goes first, so the wait also covers a thread whose drawing was still running when
    // the test ended. The limit turns a stuck thread into a failure instead of a hang.
    WindowTest::TearDown();
    // No test leaves a thread behind for the next one (or for the exit).
    EXPECT_TRUE(WaitForDrawingThreads(60s));
  }

  // A new main window in place of the fixture's, as at start.
  void Restart(std::chrono::milliseconds budget) {
    // The old window goes, and its pending events run, before SetUp makes the next one. The
    // recorded boxes are cleared so that a second play starts from an empty list, and the budget
    // comes last because it belongs to the new window.
    window.reset();
    ProcessEvents();
    boxes.shown.clear();
    WindowTest::SetUp();
    window->SetDrawingBudget(budget);
  }
  // Lets the events run until no drawing goes on in the background.
  bool Settle() {
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop between checks. After a minute the result is false, so a drawing
    // that never ends fails the test.
    while (window->DrawingInBackground()) {
      if (clock.elapsed() > 60000) return false;
      QTest::qWait(5);
    }
    // Handles what the end of the drawing has queued, such as an error box.
    ProcessEvents();
    return true;
  }
  // Lets the events run until `done` holds; false after `limit`.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    QElapsedTimer clock;
    clock.start();
    // `done` is tested before the first wait, so a condition that already holds returns without
    // running events. It is called again about every 5 ms and may therefore carry expectations of
    // its own.
    while (!done()) {
      if (clock.elapsed() > limit.count()) return false;
      QTest::qWait(5);
    }
    return true;
  }
  // "Строить!" with a slow formula in `slot`: the curves go on in the background.
  void BuildSlowly(int slot) {
    SetSlot(slot, SlowFormula());
    SetPrecision(QStringLiteral("100000"));
    Click("BuildB");
    // A failed ASSERT returns from this helper only, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(window->DrawingInBackground());
  }
  // Writes straight into the state, bypassing the formula box, so a huge text needs no typing.
  void SetSlot(int slot, const std::string& formula) { window->State().Formulas[static_cast<std::size_t>(slot)] = formula; }
  QString LabelText(const char* name) { return Find<QLabel>(name)->text(); }
  // What ClearGraph leaves on a canvas of the graph's size, from the state now.
  QImage GridAlone() {
    // State and counters are copied because ClearGraph takes them to work on, and the window's own
    // must stay as they are for later comparisons.
    PlotState state = window->State();
    RenderState render = window->Render();
    RasterCanvas canvas(window->Graph().width(), window->Graph().height());
    ClearGraph(state, render, canvas, ',');
    return canvas.Image();
  }
  std::map<QString, QRect> Geometries() {
    std::map<QString, QRect> places;
    // Widgets without an object name have no key to be compared under and are skipped.
    for (QWidget* w : window->findChildren<QWidget*>())
      if (!w->objectName().isEmpty()) places[w->objectName()] = w->geometry();
    return places;
  }
  // Slot 0 draws in red, so a count above zero means that some of its curve has reached the
  // picture.
  int RedPixels() { return CountPixels(kRed); }
};

// ---- a finished drawing ----------------------------------------------------

struct Script {
  // Also the suffix of the generated test name, so it has to be unique and free of spaces and
  // punctuation.
  const char* name;
  // Steps, each a command of the user; the drawing of one ends before the next.
  std::vector<std::function<void(BackgroundDrawingTest&)>> steps;
};
// Without this, googletest would describe the parameter by its raw bytes.
void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

class FinishedDrawingTest : public BackgroundDrawingTest, public ::testing::WithParamInterface<Script> {
 protected:
  // Everything a drawing can leave behind, copied out because the next Play destroys the window it
  // came from.
  struct Left {
    QImage image;
    QString label2;
    QString edit1;
    PlotState state;
    RenderState render;
    std::vector<std::string> boxes;
  };
  Left Play(std::chrono::milliseconds budget) {
    // Each play starts with a new window, so counters carried from one drawing to the next begin
    // equal in both.
    Restart(budget);
    for (const auto& step : GetParam().steps) {
      step(*this);
      // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
      EXPECT_TRUE(Settle());
    }
    return Left{GraphImage(), LabelText("Label2"), Find<QLineEdit>("Edit1")->text(), window->State(),
                window->Render(), boxes.shown};
  }
};

TEST_P(FinishedDrawingTest, LeavesWhatTheDrawingOnTheSpotLeaves) {
  const Left spot = Play(kOnTheSpot);
  const Left background = Play(kAlwaysInTheBackground);
  EXPECT_TRUE(spot.image == background.image) << "pixel for pixel";
  EXPECT_EQ(spot.label2, background.label2);
  EXPECT_EQ(spot.edit1, background.edit1);
  // Comparing the whole lists checks the number and order of the boxes as well as their texts.
  EXPECT_EQ(spot.boxes, background.boxes) << "one box, after the drawing";
  ExpectSameState(spot.state, background.state);
  ExpectSameRender(spot.render, background.render);
}

using T = BackgroundDrawingTest;
// Type, Press and Precision only build a step; nothing happens until Play calls it with the
// fixture. The pointer is captured uncopied, so the text must outlive the script, as a string
// literal does.
auto Type(int slot, const char* text) {
  return [slot, text](T& user) { user.TypeFormula(slot, QString::fromUtf8(text)); };
}
auto Press(const char* name) {
  return [name](T& user) { user.Click(name); };
}
auto Precision(const char* text) {
  return [text](T& user) { user.SetPrecision(QString::fromUtf8(text)); };
}

// Precision only fills the field, and the next drawing reads it: in LowPrecisionAndLeadingZero,
// "50" applies to BuildB and "0500" to SpeedButton9, with the field's final text compared too. In
// the last two scripts a formula changes after BuildB, so it is the paint from ExposeGraph that
// meets the new text; the very last one paints twice, which also compares how many boxes repeated
// paints bring.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishedDrawingTest,
    ::testing::Values(
        Script{"Line", {Type(0, "x"), Press("BuildB")}},
        Script{"RelationsTwiceSoTheCountersCarryOver",
               {Type(0, ">x"), Type(1, "<=x*2"), Type(2, "<>x-1"), Type(3, "=>x+3"), Press("BuildB"),
                Press("SpeedButton4")}},
        Script{"PoleRootAndTangent", {Type(0, "1/x"), Type(1, "sqrt(x)"), Type(2, "tg(x)"), Precision("700"),
                                      Press("BuildB")}},
        Script{"BadFormulaAfterGoodOnes", {Type(0, "x"), Type(1, "x^2"), Type(2, "abc"), Press("BuildB")}},
        Script{"BadFormulaThenAView", {Type(2, "abc"), Type(0, "<x"), Press("BuildB"), Press("SpeedButton6")}},
        Script{"LowPrecisionAndLeadingZero",
               {Type(0, "<x"), Type(1, ">x^2"), Precision("50"), Press("BuildB"), Precision("0500"),
                Press("SpeedButton9")}},
        Script{"ZoomPanAndTrigMarks",
               {Type(0, "sin(x)"), Type(1, ">=cos(x)"), Press("BuildB"), Press("SpeedButton1"),
                [](T& user) { user.ClickGraph(QPoint(120, 90)); }, Press("SpeedButton8"), Press("Button2")}},
        Script{"AllTenSlots",
               {Type(0, "x"), Type(1, "-x"), Type(2, "x^2"), Type(3, "<x"), Type(4, ">x"), Type(5, "1/x"),
                Type(6, "sin(x)"), Type(7, "cos(x)"), Type(8, "<>x"), Type(9, "x^3"), Precision("3000"),
                Press("BuildB")}},
        Script{"ThePaintTheWindowSystemAsksFor",
               {Type(0, ">x"), Press("BuildB"), Type(1, "<x^2"), [](T& user) { user.ExposeGraph(); }}},
        Script{"ABadFormulaMetByAPaint",
               {Type(0, "x"), Press("BuildB"), Type(1, "abc"), [](T& user) { user.ExposeGraph(); },
                [](T& user) { user.ExposeGraph(); }}}),
    [](const ::testing::TestParamInfo<Script>& param) { return std::string(param.param.name); });

TEST_F(BackgroundDrawingTest, TheErrorBoxComesOnceAfterTheDrawingNeverDuringIt) {
  window->SetDrawingBudget(kAlwaysInTheBackground);
  // Long enough to be still drawing when the click returns, yet far shorter than SlowFormula,
  // because this drawing has to reach the bad slot.
  SetSlot(0, LongIdentity(500));
  TypeFormula(2, QStringLiteral("abc"));
  Click("BuildB");
  EXPECT_TRUE(window->DrawingInBackground());
  // The expectation sits in the polled condition, so it is checked throughout the drawing: at each
  // poll either no box has been shown or the drawing is over.
  EXPECT_TRUE(RunUntil([&] {
    EXPECT_TRUE(boxes.shown.empty() || !window->DrawingInBackground());
    return !window->DrawingInBackground();
  }));
  // The box may still be queued when the drawing is reported as ended.
  ProcessEvents();
  EXPECT_EQ(boxes.shown, std::vector<std::string>{kBadFormulaText});
  EXPECT_FALSE(window->State().Plotted);
  EXPECT_TRUE(ColourNear(PixelOf(3, 3), kRed)) << "the curve drawn before the error stays";
}

// ---- a cancelled drawing ---------------------------------------------------

TEST_F(BackgroundDrawingTest, ANewViewChangeCancelsAndDrawsFromTheCountersBeforeIt) {
  // Reference: "<x" built, then one pan, all on the spot.
  window->SetDrawingBudget(kOnTheSpot);
  TypeFormula(0, QStringLiteral("<x"));
  Click("BuildB");
  Click("SpeedButton4");
  const QImage reference = GraphImage();
  const PlotState referenceState = window->State();
  const RenderState referenceRender = window->Render();
  const QString referenceLabel = LabelText("Label2");

  // With the normal budget the short "<x" can finish at once, while the slow slot goes to the
  // background.
  Restart(BackgroundDrawing::kBudget);
  TypeFormula(0, QStringLiteral("<x"));
  Click("BuildB");
  ASSERT_NO_FATAL_FAILURE(BuildSlowly(1));
  // The slow slot goes before the pan draws: the pan finishes on the spot.
  SetSlot(1, "");
  // BuildSlowly left 100000 in the field. The reference was drawn without it, so it has to go
  // before the pan or the states would differ.
  SetPrecision(QString());
  Click("SpeedButton4");
  // Short, but it may wait for the cancelled one to let go of the engine.
  ASSERT_TRUE(Settle());

  // The relation in slot 0 depends on counters that carry over between drawings, so a counter
  // moved by the cancelled drawing would show up in the pixels as well as in the state.
  EXPECT_TRUE(GraphImage() == reference) << "the cancelled drawing moved no counter and left no pixel";
  ExpectSameState(window->State(), referenceState);
  ExpectSameRender(window->Render(), referenceRender);
  EXPECT_EQ(LabelText("Label2"), referenceLabel);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BackgroundDrawingTest, EscStopsTheDrawingAndKeepsWhatIsDrawn) {
  // Taken before the start, so the end of the test can tell what the start changed from what the
  // drawing changed.
  const PlotState before = window->State();
  const RenderState renderBefore = window->Render();
  const QString labelBefore = LabelText("Label2");
  const auto places = Geometries();
  ASSERT_NO_FATAL_FAILURE(BuildSlowly(0));

  // The picture so far, the bar and the busy pointer show while it draws.
  ASSERT_TRUE(RunUntil([&] { return RedPixels() > 0 && window->Graph().ProgressShown(); }));
  EXPECT_EQ(window->Graph().cursor().shape(), Qt::BusyCursor);
  EXPECT_EQ(Geometries(), places) << "nothing in the layout moves";

  // The key goes to the formula box, not the graph, so Esc has to work from where the user types.
  // The checks that follow run without settling first: the stop takes effect within the key press.
  QTest::keyClick(Find<FormulaBox>("Func"), Qt::Key_Escape);
  EXPECT_FALSE(window->DrawingInBackground());
  EXPECT_FALSE(window->Graph().ProgressShown());
  EXPECT_NE(window->Graph().cursor().shape(), Qt::BusyCursor);
  const QImage stopped = GraphImage();
  EXPECT_GT(RedPixels(), 0) << "what was drawn stays";
  // The curve grows from left to right, so red at x = 8 would mean the drawing had got nearly to
  // the end before Esc.
  EXPECT_FALSE(ColourNear(PixelOf(8, 8), kRed)) << "the right part was never drawn";
  // Gives a late result from the stopped thread time to arrive, if there were one.
  QTest::qWait(600);
  EXPECT_TRUE(GraphImage() == stopped) << "nothing is drawn after the stop";

  // Of the state, only what the start changed.
  PlotState expected = before;
  // The start itself stores the formula, the plotted mark and the precision, and cancelling does
  // not take them back. The counters are expected as they were before the start.
  expected.Formulas[0] = SlowFormula();
  expected.Plotted = true;
  expected.Precision = 100000;
  ExpectSameState(window->State(), expected);
  ExpectSameRender(window->Render(), renderBefore);
  EXPECT_EQ(LabelText("Label2"), labelBefore);
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("100000"));
  EXPECT_TRUE(boxes.shown.empty());
}

struct CancelCase {
  const char* name;
  // `project` is the path of a small project file made for each case; only Open uses it.
  std::function<void(BackgroundDrawingTest&, const QString& project)> command;
  // Differs by command: New leaves the mark set although only the grid is shown, while Clear and
  // Open remove it.
  bool plottedAfter;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancellingCommandTest : public BackgroundDrawingTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancellingCommandTest, LeavesTheGridAloneAndNoBox) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString project = folder.filePath(QStringLiteral("short.cvn"));
  QFile file(project);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x\n\n\n\n\n\n\n\n\n\n");
  // Closing writes the buffered text out before the Open command reads the file.
  file.close();

  ASSERT_NO_FATAL_FAILURE(BuildSlowly(1));
  GetParam().command(*this, project);
  EXPECT_FALSE(window->DrawingInBackground());
  ProcessEvents();
  // GridAlone is computed after the command, so it follows whatever view and state the command has
  // set.
  EXPECT_TRUE(GraphImage() == GridAlone());
  EXPECT_EQ(window->State().Plotted, GetParam().plottedAfter);
  QTest::qWait(300);
  EXPECT_TRUE(GraphImage() == GridAlone()) << "the cancelled drawing shows nothing later";
  EXPECT_TRUE(boxes.shown.empty());
}

// Fires the menu action by object name without opening a menu. A missing action ends this
// function, not the calling test.
void Trigger(BackgroundDrawingTest& t, const char* name) {
  auto* action = t.window->findChild<QAction*>(QString::fromLatin1(name));
  ASSERT_NE(action, nullptr);
  action->trigger();
  t.ProcessEvents();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancellingCommandTest,
    ::testing::Values(CancelCase{"Clear", [](T& user, const QString&) { user.Click("ClearB"); }, false},
                      CancelCase{"New", [](T& user, const QString&) { Trigger(user, "N2"); }, true},
                      CancelCase{"Open",
                                 [](T& user, const QString& project) {
                                   // The answer must be queued before the action runs, because the
                                   // action asks for the path while it is being triggered.
                                   user.dialogs.openAnswers.push_back(QFile::encodeName(project).toStdString());
                                   Trigger(user, "N3");
                                 },
                                 false}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return std::string(param.param.name); });

// The compiled form of a long slot is built once: a view change while its
// curve is still being drawn shows the other curves at once, without
// waiting for the cancelled drawing or building the form again.
TEST_F(BackgroundDrawingTest, AViewChangeAfterALongSlotWasCompiledShowsTheOtherCurvesAtOnce) {
  // Each added "-x+x" cancels itself out, so the value stays x while the text grows by 4
  // characters a turn: 2,500,000 turns give 1 + 10,000,000 = 10,000,001 characters.
  std::string big = "x";
  while (big.size() < 10000000) big += "-x+x";
  SetSlot(0, "x");
  // Slots 1 to 8 get x*2 to x*9, short curves that can show well before the long one.
  for (int slot = 1; slot < 9; ++slot) SetSlot(slot, "x*" + std::to_string(slot + 1));
  SetSlot(9, big);
  Click("BuildB");
  ASSERT_TRUE(window->DrawingInBackground());
  QElapsedTimer built;
  built.start();
  // The view change must come after the form is kept, otherwise the time measured below would
  // include compiling it.
  ASSERT_TRUE(RunUntil([&] { return window->Kept().Find(9, big) != nullptr; }));
  const auto form = window->Kept().Find(9, big);
  std::printf("the 10 MB slot compiled in %lld ms\n", static_cast<long long>(built.elapsed()));

  // Started before the click, so time spent inside the command counts too.
  QElapsedTimer shown;
  shown.start();
  Click("SpeedButton6");  // one step to the right
  ASSERT_TRUE(window->DrawingInBackground()) << "the long slot's curve follows in the background";
  ASSERT_TRUE(RunUntil([&] { return RedPixels() > 0; }, 5s));
  const qint64 answer = shown.elapsed();
  std::printf("the other curves showed %lld ms after the view change\n", static_cast<long long>(answer));
  // The bound is ten times the target, which leaves room for a slow or loaded machine.
  EXPECT_LT(answer, 1000) << "the target is 100 ms";
  // Finding the same form again, not merely an equal one, shows that the view change did not
  // compile it anew.
  EXPECT_EQ(window->Kept().Find(9, big), form) << "built once, kept while the text stays";
  EXPECT_TRUE(window->DrawingInBackground());
}

// Runs a job directly, without a window or an event loop, so Wait alone has to see it through to
// the end.
TEST(DrawingJobWait, NoLimitWaitsForTheEnd) {
  DrawingSnapshot snapshot;
  snapshot.state.Formulas[0] = "sin(x)*x";
  snapshot.state.Plotted = true;
  snapshot.precisionText = "250000";
  snapshot.canvas = RasterCanvas(389, 407);
  // The grid is laid on the snapshot's canvas first, since the job draws its curves over what is
  // there.
  ClearGraph(snapshot.state, snapshot.render, snapshot.canvas, ',');
  const std::unique_ptr<DrawingJob> job = DrawingJob::Start(std::move(snapshot));
  EXPECT_TRUE(job->Wait(BackgroundDrawing::kNoLimit));
  EXPECT_TRUE(job->Finished());
  // Finished alone would not tell a completed drawing from a stopped one.
  EXPECT_FALSE(job->Outcome().Cancelled);
}

TEST_F(BackgroundDrawingTest, APaintTheWindowSystemAsksForStartsItsOwnDrawing) {
  ASSERT_NO_FATAL_FAILURE(BuildSlowly(0));
  // The running drawing keeps the slow formula; the new text and the empty precision reach only
  // the drawing that the paint starts.
  SetSlot(0, "x");
  SetPrecision(QString());
  ExposeGraph();
  ASSERT_TRUE(Settle()) << "the paint's own drawing is short";
  // One point near each end: the slow drawing shows its left part early, so it is the right-hand
  // point that proves the new curve is complete.
  EXPECT_TRUE(ColourNear(PixelOf(-8, -8), kRed));
  EXPECT_TRUE(ColourNear(PixelOf(8, 8), kRed));
}

TEST_F(BackgroundDrawingTest, ClosingTheWindowDoesNotWaitForTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(BuildSlowly(0));
  Trigger(*this, "N7");
  // Closing only hides the window here; the object lives until the reset below.
  EXPECT_FALSE(window->isVisible());
  window.reset();  // the window goes while its drawing is still running
  // The cancelled thread ends by itself, long before its drawing would.
  EXPECT_TRUE(WaitForDrawingThreads(60s));
}

TEST(ProgramExit, EndsAtOnceWhileADrawingThreadRuns) {
  // The "threadsafe" style starts the test program afresh for the child instead of relying on a
  // bare fork, which would copy only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DrawingSnapshot snapshot;
        snapshot.state.Formulas[0] = SlowFormula();
        snapshot.state.Plotted = true;
        snapshot.precisionText = "100000";
        snapshot.canvas = RasterCanvas(200, 100);
        const auto job = DrawingJob::Start(std::move(snapshot));
        std::exit(ExitCodeWithoutWaiting(3) + 10);  // 13 would mean it returned
      },
      ::testing::ExitedWithCode(3), "");
  // The drawing thread above lived in the child process, so none runs here and the call hands its
  // argument back.
  EXPECT_EQ(ExitCodeWithoutWaiting(4), 4) << "with no thread running it returns";
}

}  // namespace
}  // namespace plotter::testing
