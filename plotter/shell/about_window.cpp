// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/about_window.h"

#include <QMouseEvent>
#include <QPalette>

#include "plotter/toolkit/raster_canvas.h"

namespace plotter {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  CellLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press that began on this label and a left release inside it; dragging off
  // before letting go cancels it. Worked out before pressed_ is cleared below.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Releasing another button leaves a held left press pending.
  if (event->button() == Qt::LeftButton) pressed_ = false;
  CellLabel::mouseReleaseEvent(event);
  // Emitted last, so nothing of the label is touched after the slots have run.
  if (click) emit clicked();
}

}  // namespace plotter

// The labels are children of the dialog, which deletes them. The opener is held by reference and
// must outlive the window.
TForm1::TForm1(plotter::UrlOpener& opener, QWidget* parent) : QDialog(parent), opener_(opener) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFont(plotter::RasterCanvas::WindowFont());
  move(402, 346);
  resize(223, 64);

  auto* label1 = new CellLabel(QString::fromUtf8(PLOTTER_ABOUT_MAKER), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(40, 16, 140, 13);
  // Replaces the size set above with that of the text; the position stays.
  label1->adjustSize();
  // What a screen reader says: the maker's line, and where the link leads.
  label1->setAccessibleName(label1->text().isEmpty() ? QStringLiteral("Автор программы") : label1->text());
  label1->setAccessibleDescription(QStringLiteral("Автор программы"));

  auto* label2 = new plotter::ClickableLabel(QString::fromUtf8(PLOTTER_ABOUT_SHOWN_URL), this);
  label2->setObjectName(QStringLiteral("Label2"));
  label2->setGeometry(56, 35, 112, 13);
  // A copy of the palette, which takes effect only through setPalette.
  QPalette palette = label2->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label2->setPalette(palette);
  label2->setCursor(Qt::PointingHandCursor);
  label2->adjustSize();
  label2->setAccessibleName(QStringLiteral("Сайт автора: ") + label2->text());
  label2->setAccessibleDescription(QStringLiteral("Щелчок открывает страницу автора в браузере"));
  connect(label2, &plotter::ClickableLabel::clicked, this, &TForm1::Label2Click);
}

// Opens the build's link address, not the text shown on the label, which is a separate setting.
void TForm1::Label2Click() { opener_.Open(PLOTTER_ABOUT_URL); }
