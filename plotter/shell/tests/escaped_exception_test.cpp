// SPDX-License-Identifier: GPL-3.0-or-later
// An exception that escapes a handler, on the window's thread or from the
// drawing's worker, shows its message in a box and the program goes on.
// The faults are injected: a handler that throws, and an allocation on
// the worker that fails (this program's own operator new).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>

#include "plotter/shell/application.h"
#include "plotter/shell/background_drawing.h"
#include "plotter/shell/drawing_job.h"
#include "plotter/shell/tests/window_fixture.h"

namespace {

// Armed, the next allocation that a thread other than the window's makes fails.
std::atomic<bool> failOnAWorker{false};
std::thread::id windowThread;

void* Allocate(std::size_t size) {
  if (failOnAWorker.load(std::memory_order_relaxed) && std::this_thread::get_id() != windowThread &&
      failOnAWorker.exchange(false))
    throw std::bad_alloc();
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace plotter::testing {
namespace {

using namespace std::chrono_literals;

class EscapedExceptionTest : public WindowTest {
 protected:
  // Runs `cause` and waits for the box it brings; closes the box, returning its text.
  QString BoxAfter(const std::function<void()>& cause) {
    QString text = QStringLiteral("no box");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text = box->text();
        box->done(0);
      }
    });
    poll.start(5);
    cause();
    for (int i = 0; i < 400 && text == QStringLiteral("no box"); ++i) QTest::qWait(5);
    ProcessEvents();
    return text;
  }
  // The window goes on: a keystroke reaches the slot and "Строить!" draws.
  void ExpectTheWindowGoesOn() {
    TypeFormula(0, QStringLiteral("x"));
    EXPECT_EQ(window->State().Formulas[0], "x");
    window->SetDrawingBudget(BackgroundDrawing::kNoLimit);
    Click("BuildB");
    EXPECT_GT(CountPixels(kRed), 0) << "the curve is drawn";
    EXPECT_TRUE(window->isVisible());
  }
};

TEST_F(EscapedExceptionTest, OnTheWindowThread) {
  // A paste whose handler runs out of memory.
  auto* func = Find<FormulaBox>("Func");
  bool armed = true;
  QObject::connect(func, &FormulaBox::textChanged, [&] {
    if (std::exchange(armed, false)) throw std::bad_alloc();
  });
  QApplication::clipboard()->setText(QString(100000, QLatin1Char('9')));
  const QString shown = BoxAfter([&] { QTest::keyClick(func, Qt::Key_V, Qt::ControlModifier); });
  EXPECT_EQ(shown, QString::fromLocal8Bit(std::bad_alloc().what()));
  EXPECT_TRUE(boxes.shown.empty()) << "the program's own box is not used for it";
  ExpectTheWindowGoesOn();
}

TEST_F(EscapedExceptionTest, OnTheDrawingWorker) {
  window->SetDrawingBudget(0ms);  // on a worker
  TypeFormula(0, QStringLiteral("sin(x)"));
  // A first drawing sets up what all drawings share; the fault comes in the second.
  Click("BuildB");
  ASSERT_TRUE(WaitForDrawingThreads(60s));
  ProcessEvents();
  windowThread = std::this_thread::get_id();
  failOnAWorker = true;
  const QString shown = BoxAfter([&] { Click("BuildB"); });
  failOnAWorker = false;
  EXPECT_EQ(shown, QString::fromLocal8Bit(std::bad_alloc().what()));
  EXPECT_TRUE(WaitForDrawingThreads(60s));
  EXPECT_FALSE(window->DrawingInBackground());
  ExpectTheWindowGoesOn();
}

}  // namespace
}  // namespace plotter::testing

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  windowThread = std::this_thread::get_id();
  plotter::PlotterApplication app(argc, argv);  // catches what escapes a handler
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
