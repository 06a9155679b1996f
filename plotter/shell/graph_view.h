#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

namespace plotter {

class Canvas;
class RasterCanvas;

// The paint box `Graph`: it only shows the image of a raster canvas of its
// own size. A paint the program did not cause (first show, resize, expose)
// asks the owner to draw into the image first; a drawing the program made
// itself is only shown, so one event never draws twice.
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

 signals:
  void clicked();
  void pointerMoved(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::unique_ptr<RasterCanvas> canvas_;
  std::function<void()> paintHandler_;
  QFont canvasFont_;
  bool drawnByProgram_ = false;
  bool pressed_ = false;
};

}  // namespace plotter
