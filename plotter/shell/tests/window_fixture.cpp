// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/tests/window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

namespace plotter::testing {

void WindowTest::SetUp() {
  window = std::make_unique<TForm2>(boxes, dialogs);
  window->SetDecimalSeparator(',');
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ProcessEvents();
}

void WindowTest::TearDown() {
  window.reset();
  ProcessEvents();
}

void WindowTest::ProcessEvents() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void WindowTest::GrowBy(int dw, int dh) {
  window->resize(window->width() + dw, window->height() + dh);
  ProcessEvents();
}

void WindowTest::Click(const char* name) {
  auto* button = Find<QAbstractButton>(name);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ProcessEvents();
}

void WindowTest::ClickGraph(QPoint at) {
  QTest::mouseClick(&window->Graph(), Qt::LeftButton, Qt::NoModifier, at);
  ProcessEvents();
}

void WindowTest::MoveOverGraph(QPoint at) {
  // Sent directly: the offscreen platform does not turn cursor moves into events.
  GraphView& graph = window->Graph();
  QMouseEvent move(QEvent::MouseMove, QPointF(at), graph.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&graph, &move);
}

void WindowTest::TypeFormula(int slot, const QString& text) {
  Find<QComboBox>("Items")->setCurrentIndex(slot);
  auto* func = Find<FormulaBox>("Func");
  func->selectAll();
  QTest::keyClick(func, Qt::Key_Delete);
  TypeInto(func, text);
}

void WindowTest::TypeInto(QWidget* widget, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

int WindowTest::CountPixels(QRgb colour) {
  const QImage image = GraphImage().convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) | 0xff000000) == colour) ++count;
  return count;
}

bool WindowTest::ColourNear(QPoint at, QRgb colour) {
  const QImage image = GraphImage();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p = at + QPoint(dx, dy);
      if (image.valid(p) && (image.pixel(p) | 0xff000000) == colour) return true;
    }
  return false;
}

QPoint WindowTest::PixelOf(double x, double y) const {
  const PlotState& s = window->State();
  return QPoint(static_cast<int>(s.OriginX + s.ScaleX * x), static_cast<int>(s.OriginY - s.ScaleY * y));
}

}  // namespace plotter::testing
