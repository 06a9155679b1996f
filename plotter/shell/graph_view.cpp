#include "plotter/shell/graph_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "plotter/toolkit/raster_canvas.h"

namespace plotter {

namespace {
// A raster canvas needs at least one pixel; a window squeezed below that
// still shows a one-pixel picture instead of an empty image.
int CanvasExtent(int widgetExtent) { return std::max(1, widgetExtent); }
}  // namespace

GraphView::GraphView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);  // moves without a pressed button report too
  setAttribute(Qt::WA_OpaquePaintEvent);
}

GraphView::~GraphView() = default;

void GraphView::SetPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }

void GraphView::SetCanvasFont(const QFont& font) {
  canvasFont_ = font;
  if (canvas_) canvas_->SetFont(font);
}

Canvas& GraphView::CanvasForDrawing() {
  const int w = CanvasExtent(width());
  const int h = CanvasExtent(height());
  if (!canvas_) {
    canvas_ = std::make_unique<RasterCanvas>(w, h);
    canvas_->SetFont(canvasFont_);
  } else if (canvas_->Width() != w || canvas_->Height() != h) {
    canvas_->Resize(w, h);
  }
  return *canvas_;
}

void GraphView::ShowDrawn() {
  drawnByProgram_ = true;
  update();
}

QImage GraphView::Image() const { return canvas_ ? canvas_->Image() : QImage(); }

void GraphView::paintEvent(QPaintEvent*) {
  const bool sizeChanged =
      !canvas_ || canvas_->Width() != CanvasExtent(width()) || canvas_->Height() != CanvasExtent(height());
  if ((!drawnByProgram_ || sizeChanged) && paintHandler_) paintHandler_();
  drawnByProgram_ = false;
  if (!canvas_) return;
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_->Image());
}

void GraphView::resizeEvent(QResizeEvent* event) {
  // The image no longer fits: the next paint must draw anew.
  drawnByProgram_ = false;
  QWidget::resizeEvent(event);
}

void GraphView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void GraphView::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a left press and release on the box, as the toolkit's OnClick.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) pressed_ = false;
  QWidget::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void GraphView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit pointerMoved(p.x(), p.y());
  QWidget::mouseMoveEvent(event);
}

}  // namespace plotter
