// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "plotter/shell/drawing_job.h"

class QShortcut;
class QWidget;

namespace plotter {

class GraphView;

// Runs the curves of a drawing so that the window never stops answering:
// on a worker, waited for up to a short budget as if drawn on the spot, and
// beyond it left running while the graph shows the picture so far, a thin
// progress bar and a busy pointer. Esc stops it and keeps what is drawn.
// A finished drawing hands back what the drawing on the spot would have left;
// a cancelled one hands back nothing, so the state and the renderer's dash
// and shading counters stay as its start left them, and the next drawing
// carries the rhythm on from there.
class BackgroundDrawing : public QObject {
  Q_OBJECT

 public:
  // Called when a drawing has finished (never for a cancelled one), with what
  // it left; `withinBudget` when it ended before the handler that started it
  // returned.
  using Finish = std::function<void(DrawingSnapshot& result, const PlotOutcome& outcome, bool withinBudget)>;

  static constexpr std::chrono::milliseconds kBudget{50};
  // A budget that keeps every drawing on the window's thread, as drawn on the spot.
  static constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();
  static constexpr std::chrono::milliseconds kProgressAfter{300};
  static constexpr std::chrono::milliseconds kRefresh{250};

  // Esc is taken on `window`.
  BackgroundDrawing(GraphView& graph, QWidget& window);
  ~BackgroundDrawing() override;  // cancels

  void SetBudget(std::chrono::milliseconds budget) { budget_ = budget; }
  std::chrono::milliseconds Budget() const { return budget_; }
  // Starts the curves on a copy of what they read; the graph's canvas must
  // hold the grid already.
  void Start(DrawingSnapshot snapshot, Finish finish);
  // Drops the running drawing; the next drawing paints over its picture.
  void Cancel();
  // Drops the running drawing and keeps the picture drawn so far.
  void Stop();
  bool Running() const { return job_ != nullptr; }
  // While `hold` answers true, a finished drawing keeps its outcome (by
  // default: while a modal window of the program is open).
  void SetHold(std::function<bool()> hold) { hold_ = std::move(hold); }
  // Hands back a drawing that has ended while a modal window was open.
  void CompleteIfFinished() {
    if (job_ && job_->Finished()) Complete(false);
  }

 private:
  void Tick();
  void Complete(bool withinBudget);
  std::unique_ptr<DrawingJob> Release();

  GraphView& graph_;
  QShortcut* escape_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 shownAt_ = 0;  // milliseconds into the drawing of the last refresh
  std::chrono::milliseconds budget_ = kBudget;
  std::unique_ptr<DrawingJob> job_;
  Finish finish_;
  std::function<bool()> hold_;
};

}  // namespace plotter
