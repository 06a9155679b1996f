// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/graph_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "plotter/shell/progress_strip.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {

namespace {
// A raster canvas needs at least one pixel; a window squeezed below that
// still shows a one-pixel picture instead of an empty image.
int CanvasExtent(int widgetExtent) { return std::max(1, widgetExtent); }
// The window system asks for the pixels under a closed menu at once; later
// requests for that area come from something else and draw anew.
constexpr qint64 kOwnPopupExposeMs = 1000;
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

RasterCanvas& GraphView::RasterForDrawing() { return static_cast<RasterCanvas&>(CanvasForDrawing()); }

bool GraphView::TakePicture(const RasterCanvas& picture) {
  // After a resize the paint that follows draws anew; the old picture must not take its place.
  if (!canvas_ || picture.Width() != CanvasExtent(width()) || picture.Height() != CanvasExtent(height()) ||
      picture.Width() != canvas_->Width() || picture.Height() != canvas_->Height())
    return false;
  *canvas_ = picture;
  return true;
}

void GraphView::ShowProgress(double fraction) {
  const double shown = fraction < 0 ? -1 : std::min(fraction, 1.0);
  if (shown == progress_) return;
  if ((shown >= 0) != (progress_ >= 0)) {
    if (shown >= 0) {
      setCursor(Qt::BusyCursor);
    } else {
      unsetCursor();
    }
  }
  progress_ = shown;
  // The bar is painted over the picture; nothing is drawn anew. A request made
  // while a paint draws would come back as a paint the program did not cause.
  if (painting_) {
    QTimer::singleShot(0, this, [this] { ShowDrawn(); });
  } else {
    ShowDrawn();
  }
}

void GraphView::paintEvent(QPaintEvent*) {
  const bool sizeChanged =
      !canvas_ || canvas_->Width() != CanvasExtent(width()) || canvas_->Height() != CanvasExtent(height());
  if ((!drawnByProgram_ || sizeChanged) && paintHandler_) {
    painting_ = true;
    const auto done = qScopeGuard([this] { painting_ = false; });  // also when the handler throws
    paintHandler_();
  }
  drawnByProgram_ = false;
  if (!canvas_) return;
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_->Image());
  if (progress_ >= 0) PaintProgressStrip(painter, rect(), progress_);
}

void GraphView::resizeEvent(QResizeEvent* event) {
  // The image no longer fits: the next paint must draw anew.
  drawnByProgram_ = false;
  QWidget::resizeEvent(event);
}

void GraphView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  WatchWindowExposes();
}

void GraphView::WatchWindowExposes() {
  QWindow* handle = window()->windowHandle();
  if (handle == exposedWindow_) return;
  if (exposedWindow_) exposedWindow_->removeEventFilter(this);
  exposedWindow_ = handle;
  if (handle) handle->installEventFilter(this);
}

bool GraphView::eventFilter(QObject* watched, QEvent* event) {
  // The window system asks for pixels (uncovered, restored, mapped again):
  // that is a paint the program did not cause. Marked before the window
  // answers the expose, so its one repaint draws anew instead of showing
  // the stored pixels; the repaint itself causes no further expose.
  if (watched == exposedWindow_ && event->type() == QEvent::Expose && exposedWindow_->isExposed() && isVisible()) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
    QT_WARNING_POP
    if (!exposeBatchDrawn_ && exposed.intersects(QRect(mapTo(window(), QPoint(0, 0)), size())) &&
        !ExposedUnderOwnPopup(exposed)) {
      drawnByProgram_ = false;
      update();
      // Exposes that arrive together, before the loop turns to posted events
      // (Qt's own at mapping and the server's that follows it), are one
      // request: the first draws the whole graph, the others show it.
      exposeBatchDrawn_ = true;
      QMetaObject::invokeMethod(this, [this] { exposeBatchDrawn_ = false; }, Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void GraphView::OwnPopupClosed(const QRect& globalArea) {
  popupArea_ = QRect(window()->mapFromGlobal(globalArea.topLeft()), globalArea.size());
  popupClosed_.start();
}

bool GraphView::ExposedUnderOwnPopup(const QRegion& exposed) const {
  return popupClosed_.isValid() && popupClosed_.elapsed() < kOwnPopupExposeMs &&
         exposed.subtracted(QRegion(popupArea_)).isEmpty();
}

void GraphView::contextMenuEvent(QContextMenuEvent* event) {
  // The menu takes the release of a left press made before it: no click follows.
  pressed_ = false;
  emit menuRequested(event->globalPos());
  event->accept();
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
