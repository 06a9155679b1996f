// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QWindow;

namespace plotter {

class Canvas;
class RasterCanvas;

// The paint box `Graph`: it only shows the image of a raster canvas of its
// own size. A paint the program did not cause (first show, resize, expose)
// asks the owner to draw into the image first; a drawing the program made
// itself is only shown, so one event never draws twice. An expose that the
// backing store would answer from its old pixels counts as such a paint.
class GraphView : public QWidget {
  Q_OBJECT

 public:
  explicit GraphView(QWidget* parent = nullptr);
  ~GraphView() override;

  // Runs for a paint the program did not cause; draws into CanvasForDrawing().
  void SetPaintHandler(std::function<void()> handler);
  void SetCanvasFont(const QFont& font);

  // The canvas, resized to the widget first when its size has changed.
  Canvas& CanvasForDrawing();
  // Shows what the program has just drawn, without drawing again.
  void ShowDrawn();
  // The image last drawn, for tests and the screen.
  QImage Image() const;

  // The canvas itself: a drawing that goes on elsewhere starts from a copy.
  RasterCanvas& RasterForDrawing();
  // Takes a picture drawn elsewhere in place of the canvas, without showing
  // it yet; one of another size no longer fits and is left out (false).
  bool TakePicture(const RasterCanvas& picture);
  // A thin bar along the bottom edge and a busy pointer while a drawing goes
  // on in the background; a fraction below 0 hides both.
  void ShowProgress(double fraction);
  bool ProgressShown() const { return progress_ >= 0; }

 signals:
  void clicked();
  void pointerMoved(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window whose exposes are watched; it is made when first shown.
  void WatchWindowExposes();

  std::unique_ptr<RasterCanvas> canvas_;
  std::function<void()> paintHandler_;
  QPointer<QWindow> exposedWindow_;
  bool exposeBatchDrawn_ = false;  // an expose of the current batch has drawn
  QFont canvasFont_;
  bool drawnByProgram_ = false;
  bool pressed_ = false;
  double progress_ = -1;  // below 0: no drawing in the background
  bool painting_ = false;  // the paint handler is drawing
};

}  // namespace plotter
