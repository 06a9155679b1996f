// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/background_drawing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>
#include <exception>
#include <utility>

#include "plotter/shell/graph_view.h"

namespace plotter {

namespace {
// Often enough that a finished drawing shows without a felt delay.
constexpr std::chrono::milliseconds kTick{20};
// A process that ends normally (no thread was running at its exit, or a
// test) lets cancelled threads free their Qt data before Qt itself goes.
constexpr std::chrono::seconds kEndingThreads{10};
void WaitForEndingThreads() { WaitForDrawingThreads(kEndingThreads); }
}  // namespace

BackgroundDrawing::BackgroundDrawing(GraphView& graph, QWidget& window)
    : QObject(&window), graph_(graph), escape_(new QShortcut(QKeySequence(Qt::Key_Escape), &window)) {
  static const bool waitsAtExit = (qAddPostRoutine(&WaitForEndingThreads), true);
  (void)waitsAtExit;
  escape_->setObjectName(QStringLiteral("StopDrawing"));
  escape_->setEnabled(false);  // Esc means nothing while no drawing runs
  connect(escape_, &QShortcut::activated, this, &BackgroundDrawing::Stop);
  timer_.setInterval(kTick);
  connect(&timer_, &QTimer::timeout, this, &BackgroundDrawing::Tick);
}

BackgroundDrawing::~BackgroundDrawing() { Release(); }

void BackgroundDrawing::Start(DrawingSnapshot snapshot, Finish finish) {
  Cancel();
  job_ = DrawingJob::Start(std::move(snapshot));
  finish_ = std::move(finish);
  if (job_->Wait(budget_)) {
    Complete(true);
    return;
  }
  clock_.start();
  // The curves drawn within the budget show at the first tick, then a few
  // times a second.
  shownAt_ = -kRefresh.count();
  escape_->setEnabled(true);
  timer_.start();
}

std::unique_ptr<DrawingJob> BackgroundDrawing::Release() {
  timer_.stop();
  escape_->setEnabled(false);
  graph_.ShowProgress(-1);
  std::unique_ptr<DrawingJob> job = std::move(job_);
  if (job) job->Cancel();
  return job;
}

void BackgroundDrawing::Cancel() { Release(); }

void BackgroundDrawing::Stop() {
  std::unique_ptr<DrawingJob> job = Release();
  if (job && graph_.TakePicture(job->PictureSoFar())) graph_.ShowDrawn();
}

void BackgroundDrawing::Tick() {
  if (!job_) return;
  if (job_->Finished()) {
    // While a modal dialog or box of the program is open, the outcome waits for it.
    const bool held = hold_ ? hold_() : QApplication::activeModalWidget() != nullptr;
    if (!held) Complete(false);
    return;
  }
  const qint64 elapsed = clock_.elapsed();
  const bool refresh = elapsed - shownAt_ >= kRefresh.count();
  if (refresh) {
    shownAt_ = elapsed;
    if (graph_.TakePicture(job_->PictureSoFar())) graph_.ShowDrawn();
  }
  // The bar moves with the picture, a few times a second.
  if (elapsed >= kProgressAfter.count() && (refresh || !graph_.ProgressShown()))
    graph_.ShowProgress(job_->Progress());
}

void BackgroundDrawing::Complete(bool withinBudget) {
  // Released first: the finish may open a box whose events start a new drawing.
  Finish finish = std::move(finish_);
  std::unique_ptr<DrawingJob> job = Release();
  if (const std::exception_ptr failure = job->Failure()) std::rethrow_exception(failure);
  if (job->Outcome().Cancelled) return;
  finish(job->Result(), job->Outcome(), withinBudget);
}

}  // namespace plotter
