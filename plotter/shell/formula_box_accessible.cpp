// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/formula_box_accessible.h"

#include <algorithm>

#include "plotter/shell/formula_box.h"

namespace plotter {

namespace {

// How much of a long text a walk to the next word, sentence or line sees on
// each side of where it starts.
constexpr int kWalkContext = 2048;

// A part of the text, for the boundary walks that Qt's text interface makes
// over all the text it is given.
class TextPart : public QAccessibleTextInterface {
 public:
  // The offsets that come back from a walk over a part count from the start of that part, not from
  // the start of the box's text.
  explicit TextPart(QString text) : text_(std::move(text)) {}
  QString text(int startOffset, int endOffset) const override { return text_.mid(startOffset, endOffset - startOffset); }
  int characterCount() const override { return static_cast<int>(text_.size()); }
  // The walks inherited from QAccessibleTextInterface read the text and its length. The members
  // from here down exist because the base declares them pure virtual, and they give neutral
  // answers.
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return QString();
  }

 private:
  QString text_;
};

// Selects which of the three Qt walks WalkAround runs, so that the windowing and the shifting of
// offsets are written once.
enum class Walk { Before, After, At };

// Qt's walk over the text around `offset`: the whole text when it is short.
QString WalkAround(const QString& text, int offset, QAccessible::TextBoundaryType type, Walk walk, int* startOffset,
                   int* endOffset) {
  const int length = static_cast<int>(text.size());
  // With 10000 characters and offset 5000, the part runs from 2952 to 7048 and the walk starts at
  // 2048 within it. A word found there at 2050 to 2055 is reported as 5002 to 5007. A word,
  // sentence or line that reaches past the part is reported only up to its edge. An offset far
  // beyond the end clamps both bounds to the length, which leaves an empty part.
  const int from = length > FormulaBox::kWholeLayoutLimit ? std::clamp(offset - kWalkContext, 0, length) : 0;
  const int to = length > FormulaBox::kWholeLayoutLimit ? std::clamp(offset + kWalkContext, 0, length) : length;
  const TextPart part(text.mid(from, to - from));
  QString found;
  switch (walk) {
    case Walk::Before: found = part.textBeforeOffset(offset - from, type, startOffset, endOffset); break;
    case Walk::After: found = part.textAfterOffset(offset - from, type, startOffset, endOffset); break;
    case Walk::At: found = part.textAtOffset(offset - from, type, startOffset, endOffset); break;
  }
  // Qt sets the offsets to -1 when a walk finds nothing. Adding `from` to that would turn it into
  // a plausible position, so negative values pass unshifted.
  if (*startOffset >= 0) *startOffset += from;
  if (*endOffset >= 0) *endOffset += from;
  return found;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  // The name must match the class's meta-object name, namespace included, or the box gets no
  // interface of this kind. The isWidgetType test is what makes the static_cast below valid.
  if (className == QLatin1String("plotter::FormulaBox") && object && object->isWidgetType())
    return new FormulaBoxAccessible(static_cast<QWidget*>(object));
  // Null tells Qt to go on to other factories.
  return nullptr;
}

}  // namespace

FormulaBoxAccessible::FormulaBoxAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}

void FormulaBoxAccessible::Install() {
  // The static initialiser registers the factory once, however often Install is called.
  // installFactory returns void, so the comma expression supplies the value.
  static const bool installed = (QAccessible::installFactory(&Factory), true);
  (void)installed;
}

// The cast is unchecked and relies on the constructor being given a FormulaBox, which Factory
// ensures by class name.
FormulaBox* FormulaBoxAccessible::Box() const { return static_cast<FormulaBox*>(widget()); }

QString FormulaBoxAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return Box()->text();
  return QAccessibleWidget::text(t);
}

void FormulaBoxAccessible::setText(QAccessible::Text t, const QString& text) {
  if (t != QAccessible::Value) {
    QAccessibleWidget::setText(t, text);
    return;
  }
  // Goes through the editing path and not FormulaBox::setText, which would start the undo history
  // anew.
  replaceText(0, characterCount(), text);
}

QAccessible::State FormulaBoxAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.selectableText = true;
  return state;
}

void* FormulaBoxAccessible::interface_cast(QAccessible::InterfaceType t) {
  // The cast must come before the conversion to void*: each base interface sits at its own address
  // within the object, and the caller casts the pointer back to that interface type.
  if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

void FormulaBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  // The outputs are zeroed first because the box reports -1 for both ends when nothing is
  // selected.
  if (selectionIndex != 0 || !Box()->hasSelectedText()) return;
  *startOffset = Box()->selectionStart();
  *endOffset = Box()->selectionEnd();
}

int FormulaBoxAccessible::selectionCount() const { return Box()->hasSelectedText() ? 1 : 0; }

// The box holds a single selection, so adding one replaces the one it has.
void FormulaBoxAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void FormulaBoxAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) Box()->deselect();
}

void FormulaBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0) return;
  Box()->setSelection(std::clamp(startOffset, 0, characterCount()), endOffset - startOffset);
}

int FormulaBoxAccessible::cursorPosition() const { return Box()->cursorPosition(); }

void FormulaBoxAccessible::setCursorPosition(int position) { Box()->setCursorPosition(position); }

QString FormulaBoxAccessible::text(int startOffset, int endOffset) const {
  // The end is exclusive: offsets 2 and 5 give the three characters at 2, 3 and 4.
  return Box()->text().mid(startOffset, endOffset - startOffset);
}

QString FormulaBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const {
  return WalkAround(Box()->text(), offset, boundaryType, Walk::Before, startOffset, endOffset);
}

QString FormulaBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
  return WalkAround(Box()->text(), offset, boundaryType, Walk::After, startOffset, endOffset);
}

QString FormulaBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
  return WalkAround(Box()->text(), offset, boundaryType, Walk::At, startOffset, endOffset);
}

int FormulaBoxAccessible::characterCount() const { return static_cast<int>(Box()->text().size()); }

QRect FormulaBoxAccessible::characterRect(int offset) const {
  const QRect rect = Box()->characterRect(offset);
  // The box answers in its own coordinates, while accessibility clients expect screen ones. An
  // empty rectangle, meaning the character is not laid out, is returned unmapped.
  return rect.isEmpty() ? rect : QRect(Box()->mapToGlobal(rect.topLeft()), rect.size());
}

int FormulaBoxAccessible::offsetAtPoint(const QPoint& point) const {
  return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
}

void FormulaBoxAccessible::scrollToSubstring(int startIndex, int endIndex) {
  // Scrolling is done by moving the caret, which ends up at startIndex. The start comes last so
  // that it is the end of the range left in view when both don't fit.
  Box()->setCursorPosition(endIndex);
  Box()->setCursorPosition(startIndex);
}

QString FormulaBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = offset;
  return QString();
}

void FormulaBoxAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void FormulaBoxAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void FormulaBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  const int length = characterCount();
  const int from = std::clamp(startOffset, 0, length);
  // `from` is the lower bound, so a reversed range becomes an insertion: 6 and 3 give 6 and 6.
  // With length 10, a range of 8 to 20 is cut to 8 to 10.
  const int to = std::clamp(endOffset, from, length);
  Box()->setSelection(from, to - from);
  // An empty range leaves no selection to mark the place, so the caret has to stand there before
  // the insertion. A range with characters stays selected for insert to replace, and an empty
  // `text` then just deletes it.
  if (to == from) Box()->setCursorPosition(from);
  Box()->insert(text);
}

}  // namespace plotter
