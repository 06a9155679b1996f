// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/form_window.h"

#include <QFontMetrics>
#include <QPalette>

#include "common/text_cell.h"

namespace forms {

FormWindow::FormWindow(const WindowLook& look, QWidget* parent) : QWidget(parent) {
  setObjectName(look.name);
  setWindowTitle(look.caption);
  setFont(look.font);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, look.background);
  setPalette(pal);
  // A child widget does not paint its background by default, so without this the colour would be
  // lost when there is a parent.
  setAutoFillBackground(true);
  // The fixed size counts the client area alone, while move() places the corner of the window
  // frame.
  setFixedSize(TwipsToPixels(look.clientWidthTwips), TwipsToPixels(look.clientHeightTwips));
  move(TwipsToPixels(look.designedTwips.x()), TwipsToPixels(look.designedTwips.y()));
}

void FormWindow::Place(QWidget* control, const QString& name, TwipRect place,
                       const std::optional<QFont>& font) {
  control->setObjectName(name);
  control->setGeometry(ToPixels(place));
  if (font) control->setFont(*font);
}

// The window, as parent, deletes the button, so the pointer is good only while the window lives.
QPushButton* FormWindow::AddButton(const QString& name, const QString& caption, TwipRect place,
                                   std::optional<QFont> font) {
  auto* button = new QPushButton(caption, this);
  Place(button, name, place, font);
  button->setAutoDefault(false);
  return button;
}

QLabel* FormWindow::AddLabel(const QString& name, const QString& caption, TwipRect place,
                             const LabelLook& look) {
  auto* label = new QLabel(caption, this);
  Place(label, name, place, look.font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, look.background);
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  label->setAutoFillBackground(true);
  label->setAlignment(look.alignment | Qt::AlignTop);
  label->setWordWrap(true);
  if (look.border) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
  }
  return label;
}

QLineEdit* FormWindow::AddTextBox(const QString& name, TwipRect place, Qt::Alignment alignment,
                                  std::optional<QFont> font) {
  auto* box = new QLineEdit(this);
  Place(box, name, place, font);
  box->setAlignment(alignment | Qt::AlignVCenter);
  return box;
}

QListWidget* FormWindow::AddListBox(const QString& name, TwipRect place,
                                    std::optional<QFont> font) {
  auto* list = new QListWidget(this);
  Place(list, name, place, font);
  // Rows stay in the order added, which AppendLine needs: its new line is then the bottom one.
  list->setSortingEnabled(false);
  return list;
}

PictureBox* FormWindow::AddPictureBox(const QString& name, TwipRect place,
                                      const QColor& background, std::optional<QFont> font) {
  auto* box = new PictureBox(background, this);
  Place(box, name, place, font);
  return box;
}

// Links neighbours pairwise: {a, b, c} gives a to b, then b to c. An empty list changes nothing;
// the pointers must not be null.
void FormWindow::SetTabOrder(std::initializer_list<QWidget*> order) {
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  if (order.size() > 0) (*order.begin())->setFocus(Qt::OtherFocusReason);
}

// Tests the text as if it were set on the label, without changing the label: first the height for
// a single line, then the ink's left and right edges.
bool ShowsWhole(const QLabel& label, const QString& text) {
  const QFontMetrics metrics(label.font());
  const int margin = label.margin();
  const QRect inner = label.contentsRect().adjusted(margin, margin, -margin, -margin);
  const QRect room = inner.adjusted(LabelIndent(label), 0, 0, 0);
  // A wrapping label breaks a line wider than its room wherever Qt may break
  // it, even inside a number ("1." over "234544E-41"): such a text is not whole.
  const int flags = Qt::AlignLeft | Qt::AlignTop | (label.wordWrap() ? Qt::TextWordWrap : 0);
  // Two lines are taller than metrics.height(), so wrapped text and text with a line break fail
  // here.
  if (metrics.boundingRect(room, flags, text).height() > metrics.height()) return false;
  // Glyphs can reach beyond their advance width, so the drawn ink is measured and moved to where
  // the text starts.
  const QRect ink = metrics.tightBoundingRect(text).translated(room.left(), 0);
  // Text without ink, such as an empty string, counts as whole. The limit on the left is the
  // frame's inner edge, so ink may reach into the indent.
  return ink.isEmpty() || (ink.left() >= inner.left() && ink.right() <= inner.right());
}

void ShowResult(QLabel* label, const QString& meaning, const QString& text) {
  label->setText(text);
  // An empty text leaves just the meaning, so no stale value is read out.
  label->setAccessibleName(text.isEmpty() ? meaning : meaning + QStringLiteral(": ") + text);
}

void AppendLine(QListWidget* list, const QString& line) {
  list->addItem(line);
  list->scrollToBottom();
}

}  // namespace forms
