// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/drawing_job.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace plotter {

namespace {

// Drawing threads alive, for the exit and for tests. Never destroyed: a
// cancelled thread may still end while the program's statics are destroyed.
struct ThreadCount {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};
ThreadCount& Threads() {
  static ThreadCount* const count = new ThreadCount;
  return *count;
}

// A thread kept waiting this many budgets no longer holds up the window.
constexpr int kWallBudgets = 5;
constexpr auto kPoll = std::chrono::milliseconds(1);

std::chrono::nanoseconds ThreadTime(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return std::chrono::nanoseconds::zero();
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The canvas of a drawing on a worker: every operation under the lock that
// the window takes to copy the picture so far.
class LockedCanvas : public Canvas {
 public:
  LockedCanvas(RasterCanvas& canvas, std::mutex& mutex) : canvas_(canvas), mutex_(mutex) {}
  int Width() const override {
    std::lock_guard lock(mutex_);
    return canvas_.Width();
  }
  int Height() const override {
    std::lock_guard lock(mutex_);
    return canvas_.Height();
  }
  void SetPenColor(Color c) override {
    std::lock_guard lock(mutex_);
    canvas_.SetPenColor(c);
  }
  void SetPenStyle(PenStyle s) override {
    std::lock_guard lock(mutex_);
    canvas_.SetPenStyle(s);
  }
  void SetBrushColor(Color c) override {
    std::lock_guard lock(mutex_);
    canvas_.SetBrushColor(c);
  }
  void FillRect(int left, int top, int right, int bottom) override {
    std::lock_guard lock(mutex_);
    canvas_.FillRect(left, top, right, bottom);
  }
  void MoveTo(double x, double y) override {
    std::lock_guard lock(mutex_);
    canvas_.MoveTo(x, y);
  }
  void LineTo(double x, double y) override {
    std::lock_guard lock(mutex_);
    canvas_.LineTo(x, y);
  }
  void TextOut(double x, double y, std::string_view utf8) override {
    std::lock_guard lock(mutex_);
    canvas_.TextOut(x, y, utf8);
  }

 private:
  RasterCanvas& canvas_;
  std::mutex& mutex_;
};

}  // namespace

struct DrawingJob::Shared {
  explicit Shared(DrawingSnapshot s) : snapshot(std::move(s)) {}

  DrawingSnapshot snapshot;  // the worker's own, until it has finished
  DrawControl control;
  PlotOutcome outcome;
  std::exception_ptr failure;
  mutable std::mutex canvasMutex;

  mutable std::mutex mutex;  // guards what follows
  std::condition_variable ended;
  bool behindAnother = false;  // another drawing thread was running at the start
  bool evaluating = false;     // the worker draws
  bool hasClock = false;
  clockid_t clock{};
  bool finished = false;
};

std::unique_ptr<DrawingJob> DrawingJob::Start(DrawingSnapshot snapshot) {
  auto shared = std::make_shared<Shared>(std::move(snapshot));
  ThreadCount& threads = Threads();
  {
    std::lock_guard lock(threads.mutex);
    shared->behindAnother = threads.running > 0;
    ++threads.running;
  }
  try {
    std::thread(&DrawingJob::Run, shared).detach();
  } catch (...) {
    std::lock_guard lock(threads.mutex);
    --threads.running;
    throw;
  }
  return std::unique_ptr<DrawingJob>(new DrawingJob(std::move(shared)));
}

DrawingJob::DrawingJob(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

DrawingJob::~DrawingJob() { Cancel(); }

void DrawingJob::Run(std::shared_ptr<Shared> s) {
  {
    std::lock_guard lock(s->mutex);
    s->hasClock = pthread_getcpuclockid(pthread_self(), &s->clock) == 0;
    s->evaluating = true;
  }
  try {
    LockedCanvas canvas(s->snapshot.canvas, s->canvasMutex);
    DrawingSnapshot& d = s->snapshot;
    s->outcome = PlotCurves(d.state, d.render, canvas, d.precisionText, d.decimalSeparator, &s->control,
                            d.kept.get());
  } catch (...) {
    s->failure = std::current_exception();  // shown by the window, as an escaped error is
  }
  {
    std::lock_guard lock(s->mutex);
    s->finished = true;
    s->evaluating = false;
    s->ended.notify_all();
  }
  s.reset();  // the last owner frees the snapshot here, before the thread counts as ended
  ThreadCount& threads = Threads();
  std::lock_guard lock(threads.mutex);
  --threads.running;
  threads.ended.notify_all();
}

bool DrawingJob::Wait(std::chrono::milliseconds budget) {
  const auto begin = std::chrono::steady_clock::now();
  // Bounded before any use: "no limit" in nanoseconds, as the clocks count,
  // would not fit.
  budget = std::min(budget, std::chrono::milliseconds(std::chrono::hours(24)));
  const auto cap = begin + budget * kWallBudgets;
  std::unique_lock lock(shared_->mutex);
  while (!shared_->finished) {
    if (budget <= std::chrono::milliseconds::zero()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= cap) return false;
    // The drawing thread's own clock does not count what other threads
    // sample for it, nor what an earlier drawing still ending takes.
    const bool byWallTime = shared_->behindAnother || shared_->control.Parallel.load(std::memory_order_relaxed);
    if (byWallTime && now - begin >= budget) return false;
    // The clock is read under the lock before `finished`: the thread still lives.
    if (shared_->evaluating && shared_->hasClock && ThreadTime(shared_->clock) >= budget) return false;
    shared_->ended.wait_for(lock, kPoll);
  }
  return true;
}

bool DrawingJob::Finished() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->finished;
}

void DrawingJob::Cancel() { shared_->control.Cancel.store(true, std::memory_order_relaxed); }

double DrawingJob::Progress() const {
  const auto planned = shared_->control.Planned.load(std::memory_order_relaxed);
  const auto done = shared_->control.Done.load(std::memory_order_relaxed);
  if (planned <= 0) return 0;
  return std::min(1.0, static_cast<double>(done) / static_cast<double>(planned));
}

RasterCanvas DrawingJob::PictureSoFar() const {
  std::lock_guard lock(shared_->canvasMutex);
  return shared_->snapshot.canvas;
}

DrawingSnapshot& DrawingJob::Result() { return shared_->snapshot; }

const PlotOutcome& DrawingJob::Outcome() const { return shared_->outcome; }

std::exception_ptr DrawingJob::Failure() const { return shared_->failure; }

bool HasCurvesToDraw(const PlotState& state) {
  if (!state.Plotted) return false;
  return std::any_of(state.Formulas.begin(), state.Formulas.end(),
                     [](const std::string& f) { return HasFormulaBody(f); });
}

void TakeDrawnFields(PlotState& into, PlotState&& drawn) {
  into.Plotted = drawn.Plotted;
  into.WorkText = std::move(drawn.WorkText);
  into.Undefined = drawn.Undefined;
  into.Asymptote = drawn.Asymptote;
  into.StepX = drawn.StepX;
  into.CurX = drawn.CurX;
  into.CurY = drawn.CurY;
  into.CurveColor = drawn.CurveColor;
  into.ShadeColor = drawn.ShadeColor;
  into.Precision = drawn.Precision;
}

int DrawingThreadsRunning() {
  ThreadCount& threads = Threads();
  std::lock_guard lock(threads.mutex);
  return threads.running;
}

bool WaitForDrawingThreads(std::chrono::milliseconds timeout) {
  ThreadCount& threads = Threads();
  std::unique_lock lock(threads.mutex);
  return threads.ended.wait_for(lock, timeout, [&threads] { return threads.running == 0; });
}

int ExitCodeWithoutWaiting(int code) {
  if (DrawingThreadsRunning() == 0) return code;
  std::fflush(nullptr);
  std::quick_exit(code);
}

}  // namespace plotter
