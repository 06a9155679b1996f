// SPDX-License-Identifier: GPL-3.0-or-later
// An expose of the window that needs pixels from the program draws the graph
// anew, as any paint the program did not cause; the window system is played
// here by sending the expose to the window as the platform would.
#include <QApplication>
#include <QExposeEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QWindow>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

class ExposeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Counts the drawings that the paint path starts, then draws as before.
    window->Graph().SetPaintHandler([this] {
      ++paints;
      window->GraphPaint();
    });
  }
  // The graph's place in the window, where the window system counts exposes.
  QRect GraphInWindow() {
    GraphView& graph = window->Graph();
    return QRect(graph.mapTo(window.get(), QPoint(0, 0)), graph.size());
  }
  // Exposes sent one right after the other, then the events that follow them.
  void Expose(std::initializer_list<QRegion> together) {
    for (const QRegion& region : together) {
      QExposeEvent expose(region);
      QApplication::sendEvent(window->windowHandle(), &expose);
    }
    ProcessEvents();
  }
  int paints = 0;
};

TEST_F(ExposeTest, UncoveringTheGraphDrawsItOnceAsItStandsNow) {
  TypeFormula(0, QStringLiteral("x"));
  Click("BuildB");
  TypeFormula(0, QStringLiteral("-x"));
  ASSERT_TRUE(ColourNear(PixelOf(2.1, 2.1), kRed)) << "typing alone redraws nothing";
  paints = 0;

  const QRect graph = GraphInWindow();
  Expose({QRegion(graph.adjusted(20, 20, -20, -20))});  // a part of the graph is uncovered
  EXPECT_EQ(paints, 1) << "one expose draws once, and its repaint asks for no other";
  EXPECT_TRUE(ColourNear(PixelOf(2.1, -2.1), kRed));
  EXPECT_FALSE(ColourNear(PixelOf(2.1, 2.1), kRed));

  ProcessEvents();
  EXPECT_EQ(paints, 1);
}

TEST_F(ExposeTest, ExposesThatReachTheGraphDrawAndThoseArrivingTogetherOnce) {
  TypeFormula(0, QStringLiteral("<>x"));
  Click("BuildB");
  paints = 0;
  const QRect graph = GraphInWindow();
  Expose({QRegion(graph.right() + 5, graph.top(), 30, 30)});  // the group column alone
  Expose({QRegion()});                                         // the window was covered, not uncovered
  EXPECT_EQ(paints, 0);
  Expose({QRegion(graph.right() - 2, graph.top(), 30, 30)});  // overlaps the graph's edge
  EXPECT_EQ(paints, 1);
  // Sent before any posted event runs, as Qt's expose at mapping and the server's.
  Expose({QRegion(graph.adjusted(0, 0, 0, -graph.height() / 2)), QRegion(graph)});
  EXPECT_EQ(paints, 2);
  Expose({QRegion(graph)});  // a later expose is a request of its own
  EXPECT_EQ(paints, 3);
}

TEST_F(ExposeTest, AfterAnAbandonedPlotAnExposeShowsTheGridOnly) {
  TypeFormula(0, QStringLiteral("x"));
  TypeFormula(1, QStringLiteral("abc"));
  Click("BuildB");
  ASSERT_EQ(boxes.shown.size(), 1u);
  ASSERT_GT(CountPixels(kRed), 0) << "the curves drawn before the error stay until the next drawing";
  const QImage before = GraphImage();

  Expose({QRegion(GraphInWindow())});
  EXPECT_EQ(CountPixels(kRed), 0);
  EXPECT_EQ(boxes.shown.size(), 1u) << "the grid-only repaint reports nothing";
  const QImage exposed = GraphImage();
  EXPECT_NE(exposed, before);
  window->ClearBClick();  // what remains is exactly the picture of an empty graph
  EXPECT_EQ(exposed, GraphImage());
}

TEST_F(ExposeTest, AnExposeAfterTheProgramDrewStillDrawsOnce) {
  TypeFormula(0, QStringLiteral(">x"));
  paints = 0;
  window->BuildBClick();  // the program's own drawing, not shown yet
  Expose({QRegion(GraphInWindow())});
  EXPECT_EQ(paints, 1) << "the expose asks for a paint of its own, and that paint draws once";
  EXPECT_GT(CountPixels(kRed), 0);
}

TEST(ExposeAtFirstShow, TheFirstShowDrawsOnce) {
  RecordingBoxes boxes;
  ScriptedDialogs dialogs;
  TForm2 window(boxes, dialogs);
  int paints = 0;
  window.Graph().SetPaintHandler([&] {
    ++paints;
    window.GraphPaint();
  });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(paints, 1) << "the expose of the first show and its paint are one event";
}

// A paint handler that throws leaves the graph as one that returns: a
// later progress bar is only shown, not taken for a paint of its own.
TEST(GraphViewPaint, AThrowingPaintHandlerLeavesThePaintFinished) {
  GraphView graph;
  graph.resize(60, 40);
  int drawings = 0;
  bool fail = false;
  graph.SetPaintHandler([&] {
    ++drawings;
    (void)graph.CanvasForDrawing();
    if (std::exchange(fail, false)) throw std::runtime_error("injected");
  });
  graph.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph));
  fail = true;
  QPaintEvent paint(graph.rect());
  EXPECT_THROW(QApplication::sendEvent(&graph, &paint), std::runtime_error);
  const int before = drawings;
  graph.ShowProgress(0.5);
  graph.repaint();
  EXPECT_EQ(drawings, before) << "the bar was shown over the picture, without a drawing";
  graph.ShowProgress(-1);
}

}  // namespace
}  // namespace plotter::testing
