// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRect>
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

  // A menu of the program's own has just closed over `globalArea`: the
  // window system's request for the pixels it covered is answered with the
  // picture as it stands, so that the menu changes nothing of the drawing.
  void OwnPopupClosed(const QRect& globalArea);

 signals:
  void clicked();
  void pointerMoved(int x, int y);
  // The right button (or the menu key) asks for the graph's own menu.
  void menuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window whose exposes are watched; it is made when first shown.
  void WatchWindowExposes();
  // Whether an expose asks only for pixels that a menu of our own covered.
  bool ExposedUnderOwnPopup(const QRegion& exposed) const;

  std::unique_ptr<RasterCanvas> canvas_;
  std::function<void()> paintHandler_;
  QPointer<QWindow> exposedWindow_;
  bool exposeBatchDrawn_ = false;  // an expose of the current batch has drawn
  QFont canvasFont_;
  bool drawnByProgram_ = false;
  bool pressed_ = false;
  double progress_ = -1;  // below 0: no drawing in the background
  bool painting_ = false;  // the paint handler is drawing
  QRect popupArea_;  // in the window's coordinates
  QElapsedTimer popupClosed_;
};

}  // namespace plotter
