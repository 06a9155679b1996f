// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "plotter/render/render.h"
#include "plotter/state/plot_state.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {

// What the curves of one drawing read and write, copied when it starts.
struct DrawingSnapshot {
  PlotState state;
  RenderState render;
  RasterCanvas canvas{1, 1};  // the graph's picture, its grid already drawn
  std::string precisionText;
  char decimalSeparator = '.';
  // The window's kept compiled forms: read, and added to, by the drawing.
  std::shared_ptr<KeptFormulas> kept;
};

// The curves of one drawing, computed by a thread of its own on a snapshot.
// The thread touches nothing but the data it shares with this object and the
// kept compiled forms, which are immutable, so the window may drop the job at
// any time: a cancelled thread ends within a few milliseconds and then frees
// what it held. A newer drawing does not wait for it.
class DrawingJob {
 public:
  static std::unique_ptr<DrawingJob> Start(DrawingSnapshot snapshot);
  ~DrawingJob();  // cancels
  DrawingJob(const DrawingJob&) = delete;
  DrawingJob& operator=(const DrawingJob&) = delete;

  // Waits until the drawing has ended (true), or has had `budget` of the
  // processor, or `budget` has passed while an earlier drawing was still
  // ending or while other threads sampled for it. A thread kept from the
  // processor by other programs stops the wait after a few budgets all the
  // same. Any budget beyond a day waits a day at most.
  bool Wait(std::chrono::milliseconds budget);
  bool Finished() const;
  void Cancel();
  // How much of the drawing is done, from 0 to 1.
  double Progress() const;
  // The picture as drawn so far.
  RasterCanvas PictureSoFar() const;

  // Once finished: what the drawing left, and the error that escaped it.
  DrawingSnapshot& Result();
  const PlotOutcome& Outcome() const;
  std::exception_ptr Failure() const;

 private:
  struct Shared;
  explicit DrawingJob(std::shared_ptr<Shared> shared);
  static void Run(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

// Whether the state asks for any curve: only then is a drawing worth a thread.
bool HasCurvesToDraw(const PlotState& state);

// Copies the fields that PlotCurves writes from a finished drawing's state;
// what the window changed meanwhile (slots, pointer, click mode, file) stays.
void TakeDrawnFields(PlotState& into, PlotState&& drawn);

// Drawing threads that have not ended yet, cancelled ones included.
int DrawingThreadsRunning();
// Waits until every drawing thread has ended; false when the time ran out.
bool WaitForDrawingThreads(std::chrono::milliseconds timeout);

// The program's exit: returns `code` when no drawing thread runs. Otherwise
// it ends the process at once, without destroying anything: a thread stuck in
// a long evaluation must not hold up the close, and static objects must not
// be destroyed under a thread that is still running.
int ExitCodeWithoutWaiting(int code);

}  // namespace plotter
