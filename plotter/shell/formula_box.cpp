// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/formula_box.h"

#include <QAccessible>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "plotter/shell/formula_box_accessible.h"

namespace plotter {

namespace {

// QLineEdit's margins between its contents rectangle and the text line.
constexpr int kHorizontalMargin = 2;
// Counted above and below the text in both size hints. LineRect does not use it: it centres the
// line in whatever height the style leaves.
constexpr int kVerticalMargin = 1;
// At most this many characters are laid out at once for a long text: a few
// screen widths of the narrowest glyphs.
constexpr int kSliceMax = 4096;
// Characters laid out left of the one at the view's left edge: the ink of a
// glyph may reach beyond its advance.
constexpr int kOverhang = 2;
// Characters of context on each side for finding a grapheme boundary.
constexpr int kGraphemeContext = 64;
// How much of a long text the input method sees on each side of the caret.
constexpr int kSurroundingContext = 1024;
// With a selection, Left and Right go to its ends, except with Windows keys:
// the platform's keys for that scheme are the ones that bind nothing to
// DeleteEndOfLine (X11, KDE, GNOME and macOS bind Ctrl+K).
bool WindowsKeys() { return QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine).isEmpty(); }

// As QLineEdit shows them: control characters and line or paragraph
// separators as blanks.
QChar Shown(QChar c) {
  const char16_t u = c.unicode();
  if ((u < 0x20 && u != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
      c == QChar::ObjectReplacementCharacter)
    return QChar(0x20);
  return c;
}

// Replaces characters one for one, so the result is as long as `text`. GraphemeBoundary and LayOut
// rely on that: an index into the shown text plus the start of the part is an index into text_.
QString ShownText(QStringView text) {
  QString shown = text.toString();
  for (QChar& c : shown) c = Shown(c);
  return shown;
}

// The separators at which a word move of QTextLayout stops.
bool WordSeparator(QChar c) {
  // Letters, digits and the underscore are not listed, so a name such as x_1 counts as one word.
  // The dot is listed, so a number with decimals is crossed in three moves.
  switch (c.unicode()) {
    case '.': case ',': case '?': case '!': case '@': case '#': case '$': case ':': case ';':
    case '-': case '<': case '>': case '[': case ']': case '(': case ')': case '{': case '}':
    case '=': case '/': case '+': case '%': case '&': case '^': case '*': case '\'': case '"':
    case '`': case '~': case '|': case '\\':
      return true;
    default:
      return false;
  }
}

// What a key may type: QLineEdit's rule (printable, format characters, private
// use, a surrogate pair; nothing typed with Ctrl or Ctrl+Shift).
bool AcceptableInput(const QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const QChar c = text.at(0);
  // Format characters pass before the modifiers are looked at, so they can be typed with Ctrl
  // held. The test below compares the whole set of modifiers: Ctrl together with Alt is not
  // refused by it.
  if (c.category() == QChar::Other_Format) return true;
  if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
    return false;
  if (c.isPrint()) return true;
  if (c.category() == QChar::Other_PrivateUse) return true;
  if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) return true;
  return false;
}

QString ShortcutText(QKeySequence::StandardKey key) {
  if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus)) return QString();
  // In a menu, text after a tab is shown in the shortcut column. The action itself gets no
  // shortcut, so the key still arrives at keyPressEvent.
  return QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
}

void SetActionIcon(QAction* action, const QString& name) {
  const QIcon icon = QIcon::fromTheme(name);
  if (!icon.isNull()) action->setIcon(icon);
}

// Counts halves, not pairs: one character beyond the BMP adds 2. Because of that the running total
// in surrogates_ stays right even while backspace removes a pair one half at a time.
qsizetype SurrogatesIn(QStringView text) {
  return std::count_if(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

}  // namespace

FormulaBox::FormulaBox(QWidget* parent) : QWidget(parent) {
  FormulaBoxAccessible::Install();
  setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
  setBackgroundRole(QPalette::Base);
  // Lets Qt merge waiting key presses into one event whose text holds several characters.
  // keyPressEvent inserts the whole text of an event, so nothing typed quickly is lost.
  setAttribute(Qt::WA_KeyCompression);
  setMouseTracking(true);
  setAcceptDrops(true);
  setAttribute(Qt::WA_MacShowFocusRect);
  // A threshold of zero or less turns off selecting by dragging above or below the line, see
  // mouseMoveEvent. It is read again when the style changes.
  mouseYThreshold_ = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
}

FormulaBox::~FormulaBox() = default;

// ---- the text and the caret --------------------------------------------------

void FormulaBox::setText(const QString& text) {
  // The composition belongs to the text about to be replaced, so the input method is asked to give
  // it up; a commit would ask for it to be written into that text first.
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->reset();
  preeditFormats_.clear();
  InternalDeselect();
  const bool changed = text != text_;
  if (changed) {
    // Marks the whole text as replaced, with nothing kept at either end. Going from "x+1" to
    // "sin(x)", FinishChange then reports from 0, removed 3, inserted 6, which StoreCp1251 takes
    // as a text set whole.
    changeFrom_ = 0;
    changeTail_ = 0;
    lengthBefore_ = static_cast<int>(text_.size());
  }
  if (changed && QAccessible::isActive()) {
    // Built before the assignment below, because the event reports the old text beside the new
    // one.
    QAccessibleTextUpdateEvent event(this, 0, text_, text);
    event.setCursorPosition(0);
    QAccessible::updateAccessibility(&event);
  }
  text_ = text;
  surrogates_ = SurrogatesIn(text_);
  // The recorded steps hold positions in the old text and would cut or fill the new one in the
  // wrong places. The history goes even when the same text is set again, although no textChanged
  // follows then.
  history_.clear();
  undoState_ = 0;
  separator_ = false;
  cursor_ = 0;
  leftPos_ = 0;
  hscroll_ = 0;
  textDirty_ = changed;
  InvalidateLayout();
  FinishChange(false);
}

QString FormulaBox::selectedText() const {
  return hasSelectedText() ? text_.mid(selStart_, selEnd_ - selStart_) : QString();
}

// A position past the end is ignored altogether, while a negative one goes to the start: in a text
// of 5 characters, 7 does nothing and -2 moves the caret to 0.
void FormulaBox::setCursorPosition(int position) {
  if (position <= text_.size()) MoveCursor(std::max(0, position));
}

void FormulaBox::setSelection(int start, int length) {
  // Positions count the text without the composition, so the composition has to end before they
  // are compared with the length.
  CommitPreedit();
  if (start < 0 || start > text_.size()) return;
  if (length > 0) {
    if (start == selStart_ && start + length == selEnd_ && cursor_ == selEnd_) return;
    selStart_ = start;
    // The sum is taken in a wider type and cut at the end of the text, so callers may pass a
    // length that overshoots, even one that would overflow an int.
    selEnd_ = static_cast<int>(std::min<qsizetype>(static_cast<qsizetype>(start) + length, text_.size()));
    cursor_ = selEnd_;
  } else if (length < 0) {
    // A negative length selects backwards and leaves the caret at the left end: start 5 with
    // length -3 selects 2 to 5 with the caret at 2. The selection that is already there, caret
    // included, is left without a signal.
    if (start == selEnd_ && start + length == selStart_ && cursor_ == selStart_) return;
    selStart_ = std::max(start + length, 0);
    selEnd_ = start;
    cursor_ = selStart_;
  } else if (selStart_ != selEnd_) {
    selStart_ = 0;
    selEnd_ = 0;
    cursor_ = start;
  } else {
    cursor_ = start;
    EmitCursorPositionChanged();
    return;
  }
  EmitSelectionChanged();
  EmitCursorPositionChanged();
  if (hasSelectedText()) {
    QStyleOptionFrame option;
    InitStyleOption(&option);
    if (!style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this)) SetCursorVisible(false);
  }
  update();
}

void FormulaBox::MoveCursor(int position, bool mark) {
  CommitPreedit();
  // Moving the caret ends the present run of typing, so characters typed at the new place are
  // undone apart from those typed before.
  if (position != cursor_) Separate();
  if (mark) {
    // The anchor is the end of the selection away from the caret, and it stays put while the caret
    // moves. With 2 to 5 selected and the caret at 5, a marked move to 1 keeps 2 as the anchor and
    // selects 1 to 2.
    int anchor;
    if (selEnd_ > selStart_ && cursor_ == selStart_)
      anchor = selEnd_;
    else if (selEnd_ > selStart_ && cursor_ == selEnd_)
      anchor = selStart_;
    else
      anchor = cursor_;
    selStart_ = std::min(anchor, position);
    selEnd_ = std::max(anchor, position);
  } else {
    InternalDeselect();
  }
  cursor_ = position;
  // A marked move announces the selection even when it did not change. An unmarked one does so
  // when InternalDeselect dropped a selection here or earlier without a signal.
  if (mark || selDirty_) {
    selDirty_ = false;
    EmitSelectionChanged();
  }
  EmitCursorPositionChanged();
  update();
}

// The caret shows with a selection where the style blinks it then, and
// otherwise only with the focus.
void FormulaBox::EmitSelectionChanged() {
  // While a composition is shown, the caret's visibility is left as it is.
  if (preedit_.isEmpty()) {
    QStyleOptionFrame option;
    InitStyleOption(&option);
    SetCursorVisible(hasSelectedText() ? style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &option, this) != 0
                                       : hasFocus());
  }
  emit selectionChanged();
  if (QAccessible::isActive()) {
    QAccessibleTextSelectionEvent event(this, selectionStart(), selectionEnd());
    event.setCursorPosition(cursor_);
    QAccessible::updateAccessibility(&event);
  }
}

void FormulaBox::InternalDeselect() {
  // Remembers that a selection was dropped without announcing it. The flag adds up over several
  // calls until MoveCursor or FinishChange emits the signal once and clears it.
  selDirty_ |= selEnd_ > selStart_;
  selStart_ = selEnd_ = 0;
}

void FormulaBox::EmitCursorPositionChanged() {
  // The comparison is with the position last announced, not the one before the last step, so an
  // edit that moves the caret several times gives one signal. The input method is told even when
  // the position is the same, since the text around the caret may have changed.
  if (cursor_ == lastCursorPos_) {
    updateMicroFocus();
    return;
  }
  const int old = lastCursorPos_;
  // Stored before the signal goes out: a slot that moves the caret again then compares with the
  // position it has just been told.
  lastCursorPos_ = cursor_;
  update();
  emit cursorPositionChanged(old, cursor_);
  if (QAccessible::isActive() && !hasSelectedText()) {
    QAccessibleTextCursorEvent event(this, cursor_);
    QAccessible::updateAccessibility(&event);
  }
  updateMicroFocus();
}

void FormulaBox::FinishChange(bool edited) {
  if (textDirty_) {
    // The flag, and changeFrom_ below, are reset before any signal goes out, so an edit made by a
    // slot starts a record of its own instead of widening this one.
    textDirty_ = false;
    const int length = static_cast<int>(text_.size());
    // The text was marked as changed, but no insertion or removal was noted, as after inserting an
    // empty string. An empty change at the end of the text is reported.
    if (changeFrom_ < 0) {
      lastChange_ = {length, 0, 0};
    } else {
      // The kept tail is bounded by both lengths so that neither count goes negative. Replacing x
      // by 2x in "sin(x)" notes from 4 and tail 1 with lengths 6 and 7, so 1 character was removed
      // at 4 and 2 inserted.
      const int tail = std::min({changeTail_, length - changeFrom_, lengthBefore_ - changeFrom_});
      lastChange_ = {changeFrom_, lengthBefore_ - changeFrom_ - tail, length - changeFrom_ - tail};
    }
    changeFrom_ = -1;
    // Has to come before the signals: a slot that asks for a place in the text must not get it
    // from the layout of the old text.
    InvalidateLayout();
    if (edited) emit textEdited(text_);
    emit textChanged(text_);
  }
  if (selDirty_) {
    selDirty_ = false;
    EmitSelectionChanged();
  }
  EmitCursorPositionChanged();
  update();
}

// Every change of the text passes here, so that the first character laid
// out follows the text it stands in, and what changed is known.
void FormulaBox::InsertAt(int position, const QString& text) {
  if (QAccessible::isActive()) {
    QAccessibleTextInsertEvent event(this, position, text);
    QAccessible::updateAccessibility(&event);
  }
  // Called while text_ still has its old length; the first note of a change keeps that length as
  // lengthBefore_.
  NoteChange(position, static_cast<int>(text_.size()) - position);
  text_.insert(position, text);
  surrogates_ += SurrogatesIn(text);
  // An insertion left of the laid-out part shifts its first character along. One exactly at
  // leftPos_ does not, so the new characters become part of what is laid out.
  if (position < leftPos_) leftPos_ += static_cast<int>(text.size());
  textDirty_ = true;
}

void FormulaBox::RemoveAt(int position, int count) {
  if (QAccessible::isActive()) {
    QAccessibleTextRemoveEvent event(this, position, text_.mid(position, count));
    QAccessible::updateAccessibility(&event);
  }
  NoteChange(position, static_cast<int>(text_.size()) - position - count);
  // Counted before the removal, while the characters are still there.
  surrogates_ -= SurrogatesIn(QStringView(text_).mid(position, count));
  text_.remove(position, count);
  // When the removed stretch reaches past leftPos_, the part starts where the stretch began: with
  // leftPos_ at 100, removing 20 characters at 90 gives 90, not 80.
  if (position < leftPos_) leftPos_ = std::max(position, leftPos_ - count);
  textDirty_ = true;
}

// A change at `position` that keeps the `keptAfter` characters after it.
void FormulaBox::NoteChange(int position, int keptAfter) {
  if (changeFrom_ < 0) {
    lengthBefore_ = static_cast<int>(text_.size());
    changeFrom_ = position;
    changeTail_ = keptAfter;
    return;
  }
  // Later changes widen the span. One end is counted from the start of the text and the other from
  // its end, so both stay valid although each change may alter the length in between.
  changeFrom_ = std::min(changeFrom_, position);
  changeTail_ = std::min(changeTail_, keptAfter);
}

void FormulaBox::InternalInsert(const QString& text) {
  if (hasSelectedText()) AddCommand({Step::SetSelection, cursor_, QString(), cursor_, selStart_, selEnd_});
  textDirty_ = true;  // even for nothing inserted: textChanged follows, as in QLineEdit
  if (text.isEmpty()) return;
  InsertAt(cursor_, text);
  // Recorded before the caret moves on, because a separator that AddCommand puts in front stores
  // the caret as it was before the insertion.
  AddCommand({Step::Insert, cursor_, text, 0, -1, -1});
  cursor_ += static_cast<int>(text.size());
}

void FormulaBox::InternalDelete(bool wasBackspace) {
  // Removes the character right of the caret, so a backspace has to move the caret left first. The
  // flag only selects the recorded step, which decides whether undo puts the caret after the
  // restored character or before it.
  if (cursor_ >= text_.size()) return;
  if (hasSelectedText()) AddCommand({Step::SetSelection, cursor_, QString(), cursor_, selStart_, selEnd_});
  AddCommand({wasBackspace ? Step::Remove : Step::Delete, cursor_, QString(text_.at(cursor_)), 0, -1, -1});
  RemoveAt(cursor_, 1);
}

void FormulaBox::RemoveSelectedText() {
  if (!(selStart_ < selEnd_ && selEnd_ <= text_.size())) return;
  Separate();
  // Recorded before the removal: undo runs backwards, so it first brings the text back and then
  // selects it again.
  AddCommand({Step::SetSelection, cursor_, QString(), cursor_, selStart_, selEnd_});
  const QString removed = text_.mid(selStart_, selEnd_ - selStart_);
  // A caret inside the selection comes back where it was on undo.
  if (selStart_ <= cursor_ && cursor_ < selEnd_)
    AddCommand({Step::DeleteSelection, selStart_, removed, cursor_, -1, -1});
  else
    AddCommand({Step::RemoveSelection, selStart_, removed, 0, -1, -1});
  RemoveAt(selStart_, selEnd_ - selStart_);
  // A caret inside or at the end of the selection lands on its start, and one beyond it moves left
  // by the whole length. With 2 to 5 removed, a caret at 3 or 5 goes to 2 and one at 8 goes to 5.
  if (cursor_ > selStart_) cursor_ -= std::min(cursor_, selEnd_) - selStart_;
  InternalDeselect();
}

void FormulaBox::AddCommand(Command command) {
  // Steps that were undone and not redone end here: after a new edit their positions would no
  // longer fit the text.
  history_.erase(history_.begin() + undoState_, history_.end());
  const bool separate = separator_;
  // The separator is written only when another edit follows, and not after one that is there
  // already or at the start of the history. Repeated calls of Separate thus leave no empty steps.
  if (separator_ && undoState_ > 0 && history_.back().step != Step::Separator)
    history_.push_back({Step::Separator, cursor_, QString(), cursor_, selStart_, selEnd_});
  separator_ = false;
  // Set before the joins below, which return early: the history keeps its length there, and
  // undoState_ has to point at its end.
  undoState_ = static_cast<int>(history_.size());
  // A character that carries on the run of the previous step joins it.
  if (!separate && !history_.empty()) {
    Command& last = history_.back();
    const int length = static_cast<int>(last.run.size());
    if (command.step == last.step) {
      // Typing 1 and then 2 at position 0 records an Insert at 0; the second one arrives at 0 + 1
      // and makes the run "12", so one undo removes both.
      if (command.step == Step::Insert && command.pos == last.pos + length) {
        last.run += command.run;
        return;
      }
      // Backspaces walk left. After a Remove at 4 the next comes at 3, so its character goes in
      // front and the step starts at 3, which keeps the run in text order.
      if (command.step == Step::Remove && command.pos + 1 == last.pos) {
        last.run.prepend(command.run);
        last.pos = command.pos;
        return;
      }
      // Forward deletions all happen at the same position, because the text closes up behind them,
      // so each character goes to the end of the run.
      if (command.step == Step::Delete && command.pos == last.pos) {
        last.run += command.run;
        return;
      }
    }
  }
  history_.push_back(std::move(command));
  undoState_ = static_cast<int>(history_.size());
}

void FormulaBox::InternalUndo() {
  if (!isUndoAvailable()) return;
  InternalDeselect();
  while (undoState_ > 0) {
    // undoState_ counts the steps that are in effect. It goes down before the step is taken back,
    // so a later redo starts with this very step.
    const Command& cmd = history_[static_cast<std::size_t>(--undoState_)];
    const int length = static_cast<int>(cmd.run.size());
    switch (cmd.step) {
      case Step::Insert:
        RemoveAt(cmd.pos, length);
        cursor_ = cmd.pos;
        break;
      case Step::SetSelection:
        selStart_ = cmd.selStart;
        selEnd_ = cmd.selEnd;
        cursor_ = cmd.cursor;
        break;
      case Step::Remove:
      case Step::RemoveSelection:
        InsertAt(cmd.pos, cmd.run);
        cursor_ = cmd.pos + length;
        break;
      case Step::Delete:
        InsertAt(cmd.pos, cmd.run);
        cursor_ = cmd.pos;
        break;
      case Step::DeleteSelection:
        InsertAt(cmd.pos, cmd.run);
        cursor_ = cmd.cursor;
        break;
      case Step::Separator:
        // Goes straight to the next round and skips the stop test below, so a separator never ends
        // an undo by itself and is passed on the way to the edit before it.
        continue;
    }
    if (undoState_ > 0) {
      // One undo takes back steps of one kind, together with the selection steps tied to them.
      // Typing over a selection records SetSelection, RemoveSelection and Insert: after the
      // Insert, the next step does not compare below RemoveSelection, so the loop goes on and the
      // removed text returns in the same undo. The comparison makes the order of the Step values
      // matter.
      const Step next = history_[static_cast<std::size_t>(undoState_ - 1)].step;
      if (next != cmd.step && next < Step::RemoveSelection &&
          (cmd.step < Step::RemoveSelection || next == Step::Separator))
        break;
    }
  }
  textDirty_ = true;
  // The caret is announced here, before FinishChange in undo() announces the text; the second call
  // there finds the position unchanged.
  EmitCursorPositionChanged();
}

void FormulaBox::InternalRedo() {
  if (!isRedoAvailable()) return;
  InternalDeselect();
  const int size = static_cast<int>(history_.size());
  while (undoState_ < size) {
    const Command& cmd = history_[static_cast<std::size_t>(undoState_++)];
    const int length = static_cast<int>(cmd.run.size());
    switch (cmd.step) {
      case Step::Insert:
        InsertAt(cmd.pos, cmd.run);
        cursor_ = cmd.pos + length;
        break;
      case Step::SetSelection:
      case Step::Separator:
        // A separator stores the caret and selection too, so replaying it puts both back to where
        // they were when the next edit began.
        selStart_ = cmd.selStart;
        selEnd_ = cmd.selEnd;
        cursor_ = cmd.cursor;
        break;
      case Step::Remove:
      case Step::Delete:
      case Step::RemoveSelection:
      case Step::DeleteSelection:
        RemoveAt(cmd.pos, length);
        // The SetSelection step replayed just before has selected the text that is now gone, so
        // the selection has to be cleared with it.
        selStart_ = selEnd_ = 0;
        cursor_ = cmd.pos;
        break;
    }
    if (undoState_ < size) {
      // The mirror of the test in InternalUndo. A separator that comes next does not stop the redo
      // but is replayed with it, which brings the caret to where the following edit started.
      const Step next = history_[static_cast<std::size_t>(undoState_)].step;
      if (next != cmd.step && cmd.step < Step::RemoveSelection && next != Step::Separator &&
          (next < Step::RemoveSelection || cmd.step == Step::Separator))
        break;
    }
  }
  textDirty_ = true;
  EmitCursorPositionChanged();
}

// ---- editing commands --------------------------------------------------------

void FormulaBox::insert(const QString& text) {
  // The removal leaves the caret at the start of what was selected, when it stood in or at the end
  // of the selection, so the new text takes that place.
  RemoveSelectedText();
  InternalInsert(text);
  FinishChange();
}

void FormulaBox::backspace() {
  if (hasSelectedText()) {
    RemoveSelectedText();
  } else if (cursor_ > 0) {
    // The caret moves first because InternalDelete removes what stands right of it. Apart from a
    // surrogate pair this takes one code unit, so a letter with a combining accent loses the
    // accent first, while del() removes both together.
    --cursor_;
    if (cursor_ > 0 && text_.at(cursor_).isLowSurrogate() && text_.at(cursor_ - 1).isHighSurrogate()) {
      // Both halves of a surrogate pair at once.
      InternalDelete(true);
      --cursor_;
    }
    InternalDelete(true);
  }
  FinishChange();
}

void FormulaBox::del() {
  if (hasSelectedText()) {
    RemoveSelectedText();
  } else {
    // The count is taken once, before the text shrinks. Each round removes the character that has
    // moved up to the caret, and the steps join into one for undo.
    for (int n = NextCursorPosition(cursor_) - cursor_; n > 0; --n) InternalDelete(false);
  }
  FinishChange();
}

void FormulaBox::DeleteSelected() {
  if (!hasSelectedText()) return;
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->reset();
  RemoveSelectedText();
  // Ends the step after the deletion, so that what is typed next is undone by itself.
  Separate();
  FinishChange();
}

void FormulaBox::clear() {
  if (hasFocus()) QGuiApplication::inputMethod()->reset();
  // The text is removed as a selection, which records it: unlike after setText, undo brings it
  // back. No textEdited is sent.
  selStart_ = 0;
  selEnd_ = static_cast<int>(text_.size());
  RemoveSelectedText();
  Separate();
  FinishChange(false);
}

void FormulaBox::selectAll() {
  // The caret goes to 0 first, because MoveCursor takes its anchor from the caret when nothing is
  // selected; otherwise the selection would begin at the old caret.
  selStart_ = selEnd_ = cursor_ = 0;
  MoveCursor(static_cast<int>(text_.size()), true);
}

void FormulaBox::deselect() {
  InternalDeselect();
  FinishChange();
}

void FormulaBox::undo() {
  // Recorded positions do not count a composition, so it is given up before steps are taken back.
  // The input method serves the widget with the focus, so without the focus it is left alone.
  if (hasFocus()) QGuiApplication::inputMethod()->reset();
  InternalUndo();
  FinishChange();
}

void FormulaBox::redo() {
  if (hasFocus()) QGuiApplication::inputMethod()->reset();
  InternalRedo();
  FinishChange();
}

void FormulaBox::cut() {
  if (!hasSelectedText()) return;
  copy();
  del();
}

void FormulaBox::copy() const { CopyTo(QClipboard::Clipboard); }

// The menu's table holds pointers to non-const methods, and copy() is const, so the menu needs
// this wrapper.
void FormulaBox::CopySlot() { copy(); }

void FormulaBox::paste() { PasteFrom(QClipboard::Clipboard); }

void FormulaBox::CopyTo(int mode) const {
  const QString selected = selectedText();
  // Without a selection the clipboard keeps what it held. keyPressEvent relies on this: it calls
  // here after every command key, and a plain caret move must not empty the X11 selection.
  if (!selected.isEmpty()) QGuiApplication::clipboard()->setText(selected, static_cast<QClipboard::Mode>(mode));
}

void FormulaBox::PasteFrom(int mode) {
  const QString clip = QGuiApplication::clipboard()->text(static_cast<QClipboard::Mode>(mode));
  // An empty clipboard still goes on when something is selected: inserting nothing then deletes
  // the selection.
  if (clip.isEmpty() && !hasSelectedText()) return;
  Separate();  // a paste is a step of its own
  insert(clip);
  Separate();
}

// ---- caret moves ---------------------------------------------------------------

void FormulaBox::cursorForward(bool mark, int steps) {
  // Moves by whole graphemes, backwards for a negative count, and stays put at either end. The
  // steps are made on a local position, so a move of several gives one cursor signal.
  int c = cursor_;
  for (; steps > 0; --steps) c = NextCursorPosition(c);
  for (; steps < 0; ++steps) c = PreviousCursorPosition(c);
  MoveCursor(c, mark);
}

void FormulaBox::cursorWordForward(bool mark) { MoveCursor(NextWordPosition(cursor_), mark); }

void FormulaBox::cursorWordBackward(bool mark) { MoveCursor(PreviousWordPosition(cursor_), mark); }

void FormulaBox::home(bool mark) { MoveCursor(0, mark); }

void FormulaBox::end(bool mark) { MoveCursor(static_cast<int>(text_.size()), mark); }

// The grapheme boundary after (or before) a position, found in the text
// around it as shown; the context grows while the boundary found may be
// only the edge of the context.
int FormulaBox::GraphemeBoundary(int position, bool forward) const {
  const int length = static_cast<int>(text_.size());
  if (forward ? (position < 0 || position >= length) : (position <= 0 || position > length)) return position;
  // For position 1000 of 5000 the first context is 936 to 1064, and a boundary found at 65 in it
  // means 1001. The context doubles in a 64-bit type, so it cannot overflow and covers the whole
  // text at the latest, where the search ends.
  for (qint64 context = kGraphemeContext;; context *= 2) {
    const int from = static_cast<int>(std::max<qint64>(0, position - context));
    const int to = static_cast<int>(std::min<qint64>(length, position + context));
    const QString shown = ShownText(QStringView(text_).mid(from, to - from));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
    finder.setPosition(position - from);
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (forward && found > 0 && (from + found < to || to == length)) return from + static_cast<int>(found);
    if (!forward && found >= 0 && (found > 0 || from == 0)) return from + static_cast<int>(found);
    if (from == 0 && to == length) return forward ? length : 0;
  }
}

int FormulaBox::NextCursorPosition(int position) const { return GraphemeBoundary(position, true); }

int FormulaBox::PreviousCursorPosition(int position) const { return GraphemeBoundary(position, false); }

bool FormulaBox::DisplayedSpace(int position) const { return Shown(text_.at(position)).isSpace(); }

// Word moves as QTextLayout makes them: over a run of separators or of other
// characters, then over the blanks after it.
int FormulaBox::NextWordPosition(int position) const {
  // From the start of 3.14*x the stops are 1, 2, 4 and 5: the digits, the dot, the digits, the
  // star. In "sin + x" the move from 0 ends at 4, since the blank after the word is passed too.
  const int length = static_cast<int>(text_.size());
  if (position < 0 || position >= length) return position;
  if (WordSeparator(Shown(text_.at(position)))) {
    ++position;
    while (position < length && WordSeparator(Shown(text_.at(position)))) ++position;
  } else {
    while (position < length && !DisplayedSpace(position) && !WordSeparator(Shown(text_.at(position)))) ++position;
  }
  while (position < length && DisplayedSpace(position)) ++position;
  return position;
}

int FormulaBox::PreviousWordPosition(int position) const {
  const int length = static_cast<int>(text_.size());
  if (position <= 0 || position > length) return position;
  while (position > 0 && DisplayedSpace(position - 1)) --position;
  // The blanks were passed first, the reverse order of the forward move, so that both stop at the
  // starts of words: in "sin + x" the moves back from the end stop at 6, 4 and 0.
  if (position > 0 && WordSeparator(Shown(text_.at(position - 1)))) {
    --position;
    while (position > 0 && WordSeparator(Shown(text_.at(position - 1)))) --position;
  } else {
    while (position > 0 && !DisplayedSpace(position - 1) && !WordSeparator(Shown(text_.at(position - 1))))
      --position;
  }
  return position;
}

void FormulaBox::SelectWordAt(int position) {
  const int length = static_cast<int>(text_.size());
  // The search back starts one character to the right, so that a position at the very start of a
  // word finds this word and not the one before it.
  int next = position + 1;
  if (next > length) --next;
  const int start = PreviousWordPosition(next);
  MoveCursor(start, false);
  // The forward move ends after the blanks, which are then taken off again, though not back past
  // `position`. In "ab + cd" a double click at 0 gives start 0 and end 3, trimmed to 2, so "ab" is
  // selected.
  int end = NextWordPosition(start);
  while (end > position && text_.at(end - 1).isSpace()) --end;
  MoveCursor(end, true);
}

// ---- keys ----------------------------------------------------------------------

bool FormulaBox::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ContextMenu:
      // Swallows the menu while a composition is open, because its commands would work on a text
      // that is still being composed.
      if (!preedit_.isEmpty()) return true;
      break;
    case QEvent::WindowActivate:
      // Put off until the event loop runs again, so that the focus change that comes with the
      // activation has been made when the handler asks who has the focus.
      QTimer::singleShot(0, this, [this] { HandleWindowActivate(); });
      break;
    case QEvent::ShortcutOverride: {
      // Keys the box uses itself are not taken by the window's shortcuts.
      auto* ke = static_cast<QKeyEvent*>(event);
      if (ke == QKeySequence::Copy || ke == QKeySequence::MoveToNextWord || ke == QKeySequence::MoveToPreviousWord ||
          ke == QKeySequence::MoveToStartOfLine || ke == QKeySequence::MoveToEndOfLine ||
          ke == QKeySequence::MoveToStartOfDocument || ke == QKeySequence::MoveToEndOfDocument ||
          ke == QKeySequence::SelectNextWord || ke == QKeySequence::SelectPreviousWord ||
          ke == QKeySequence::SelectStartOfLine || ke == QKeySequence::SelectEndOfLine ||
          ke == QKeySequence::SelectStartOfBlock || ke == QKeySequence::SelectEndOfBlock ||
          ke == QKeySequence::SelectStartOfDocument || ke == QKeySequence::SelectAll ||
          ke == QKeySequence::SelectEndOfDocument || ke == QKeySequence::Paste || ke == QKeySequence::Cut ||
          ke == QKeySequence::Redo || ke == QKeySequence::Undo || ke == QKeySequence::DeleteCompleteLine) {
        ke->accept();
      } else if (ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::ShiftModifier ||
                 ke->modifiers() == Qt::KeypadModifier) {
        // In Qt the keys below Key_Escape are the ones that stand for characters. Taking them here
        // lets the user type a letter that is also a one-key shortcut of the window.
        if (ke->key() < Qt::Key_Escape) {
          ke->accept();
        } else {
          switch (ke->key()) {
            case Qt::Key_Delete:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Backspace:
            case Qt::Key_Left:
            case Qt::Key_Right:
              ke->accept();
              break;
            default:
              break;
          }
        }
      }
      break;
    }
    case QEvent::Show:
      if (hasFocus()) {
        SetBlinkingCursorEnabled(true);
        if ((!hasSelectedText() && preedit_.isEmpty()) ||
            style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, nullptr, this))
          SetCursorVisible(true);
      }
      break;
    case QEvent::StyleChange:
      mouseYThreshold_ = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void FormulaBox::HandleWindowActivate() {
  // focusOutEvent keeps the selection when the whole window loses the focus. If another widget has
  // the focus after the return, the selection is dropped here.
  if (!hasFocus() && hasSelectedText()) deselect();
}

// The direction the text is shown in: its own unless a direction key set one.
// A long text is judged by its start.
Qt::LayoutDirection FormulaBox::ContentDirection() const {
  // An empty text has no direction of its own, so the result can be Qt::LayoutDirectionAuto;
  // callers have to allow for that third value.
  if (direction_ != Qt::LayoutDirectionAuto || text_.isEmpty()) return direction_;
  const QStringView judged = Windowed() ? QStringView(text_).left(kSliceMax) : QStringView(text_);
  return judged.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void FormulaBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    // Writes an open composition into the text first, so that what the window does on Enter sees
    // all that was typed.
    inputMethod->commit();
    inputMethod->hide();
    event->ignore();  // for the window's default button, as in any edit box
    return;
  }
  // Moves to the next character go right, and so on, in a left-to-right text.
  const bool leftToRight = ContentDirection() == Qt::LeftToRight;
  bool unknown = false;
  // The platform's standard keys are tried before the plain Ctrl combinations and before the text
  // of the event, so a binding of the platform wins over typing.
  if (event == QKeySequence::Undo) {
    undo();
  } else if (event == QKeySequence::Redo) {
    redo();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else if (event == QKeySequence::Copy) {
    copy();
  } else if (event == QKeySequence::Paste) {
    // Ctrl+Shift+Insert pastes the X11 selection.
    const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                           event->modifiers() == (Qt::CTRL | Qt::SHIFT) && event->key() == Qt::Key_Insert;
    PasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
  } else if (event == QKeySequence::Cut) {
    cut();
  } else if (event == QKeySequence::DeleteEndOfLine) {
    // The length overshoots unless the caret is at the start; setSelection cuts it at the end of
    // the text. With the caret at the end nothing gets selected, and neither copy nor del does
    // anything.
    setSelection(cursor_, static_cast<int>(text_.size()));
    copy();
    del();
  } else if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfBlock) {
    home(false);
  } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
    end(false);
  } else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfBlock) {
    home(true);
  } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
    end(true);
  } else if (event == QKeySequence::MoveToNextChar) {
    if (hasSelectedText() && !WindowsKeys())
      MoveCursor(selEnd_, false);
    else
      cursorForward(false, leftToRight ? 1 : -1);
  } else if (event == QKeySequence::SelectNextChar) {
    cursorForward(true, leftToRight ? 1 : -1);
  } else if (event == QKeySequence::MoveToPreviousChar) {
    if (hasSelectedText() && !WindowsKeys())
      MoveCursor(selStart_, false);
    else
      cursorForward(false, leftToRight ? -1 : 1);
  } else if (event == QKeySequence::SelectPreviousChar) {
    cursorForward(true, leftToRight ? -1 : 1);
  } else if (event == QKeySequence::MoveToNextWord) {
    leftToRight ? cursorWordForward(false) : cursorWordBackward(false);
  } else if (event == QKeySequence::MoveToPreviousWord) {
    leftToRight ? cursorWordBackward(false) : cursorWordForward(false);
  } else if (event == QKeySequence::SelectNextWord) {
    leftToRight ? cursorWordForward(true) : cursorWordBackward(true);
  } else if (event == QKeySequence::SelectPreviousWord) {
    leftToRight ? cursorWordBackward(true) : cursorWordForward(true);
  } else if (event == QKeySequence::Delete) {
    del();
  } else if (event == QKeySequence::DeleteEndOfWord) {
    cursorWordForward(true);
    del();
  } else if (event == QKeySequence::DeleteStartOfWord) {
    cursorWordBackward(true);
    // At the start of the text the move selects nothing, and del() would then remove the character
    // right of the caret.
    if (hasSelectedText()) del();
  } else if (event == QKeySequence::DeleteCompleteLine) {
    setSelection(0, static_cast<int>(text_.size()));
    copy();
    del();
  } else if (event->modifiers() & Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_Backspace:
        cursorWordBackward(true);
        del();
        break;
      case Qt::Key_Up:
      case Qt::Key_Down:
        break;  // taken, as by a box that completes words
      default:
        unknown = true;
    }
  } else if (event->key() == Qt::Key_Backspace) {
    backspace();
  } else {
    unknown = true;
  }
  if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R) {
    // The chosen direction stays in force for later texts as well, in place of the one judged from
    // the content.
    direction_ = event->key() == Qt::Key_Direction_L ? Qt::LeftToRight : Qt::RightToLeft;
    InvalidateLayout();
    unknown = false;
  }

  if (unknown && AcceptableInput(event)) {
    insert(event->text());
    event->accept();
    // Starts the blinking afresh, so the caret stays visible while the user types.
    UpdateCursorBlinking();
    return;
  }
  if (unknown) {
    event->ignore();
    return;
  }
  // What the keys select becomes the X11 selection, as in every edit box there.
  if (QGuiApplication::clipboard()->supportsSelection()) CopyTo(QClipboard::Selection);
  event->accept();
  UpdateCursorBlinking();
}

// ---- the mouse -----------------------------------------------------------------

bool FormulaBox::SendMouseEventToInputContext(QMouseEvent* event) {
  if (preedit_.isEmpty()) return false;
  // The composition is laid out at the caret, so the distance from cursor_ is the place inside it.
  // From 0 to its length, both included, the pointer counts as being on the composition, and the
  // caller leaves the event alone.
  const int position = XToPos(event->position().toPoint().x()) - cursor_;
  if (position < 0 || position > preedit_.size()) return false;
  if (event->type() == QEvent::MouseButtonRelease)
    QGuiApplication::inputMethod()->invokeAction(QInputMethod::Click, position);
  return true;
}

void FormulaBox::mousePressEvent(QMouseEvent* event) {
  // Stored before any return below, since a later drag measures its height and its start from
  // here.
  mousePressPos_ = event->position().toPoint();
  if (SendMouseEventToInputContext(event)) return;
  // A right press must not move the caret: that would drop the selection the context menu is about
  // to work on.
  if (event->button() == Qt::RightButton) return;
  // Qt has no event for a triple click. The double click starts this timer, and a press that
  // follows before it runs out, close enough to the same point, counts as the third.
  if (tripleClickTimer_.isActive() &&
      (event->position().toPoint() - tripleClick_).manhattanLength() < QApplication::startDragDistance()) {
    selectAll();
    return;
  }
  const bool mark = event->modifiers() & Qt::ShiftModifier;
  MoveCursor(XToPos(event->position().toPoint().x()), mark);
}

void FormulaBox::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    // A drag well below or above the line selects to its end or start.
    if (mouseYThreshold_ > 0 && at.y() > mousePressPos_.y() + mouseYThreshold_) {
      end(true);
    } else if (mouseYThreshold_ > 0 && at.y() + mouseYThreshold_ < mousePressPos_.y()) {
      home(true);
    } else if (!preedit_.isEmpty()) {
      // Both ends are read from the layout with the composition in it, before setSelection ends
      // that composition. A drag that stays on one position selects nothing, so a slightly shaky
      // click does not end it.
      const int start = XToPos(mousePressPos_.x());
      const int current = XToPos(at.x());
      if (start != current) setSelection(start, current - start);
    } else {
      MoveCursor(XToPos(at.x()), true);
    }
  }
  SendMouseEventToInputContext(event);
}

void FormulaBox::mouseReleaseEvent(QMouseEvent* event) {
  if (SendMouseEventToInputContext(event)) return;
  if (QGuiApplication::clipboard()->supportsSelection()) {
    if (event->button() == Qt::LeftButton) {
      CopyTo(QClipboard::Selection);
    } else if (event->button() == Qt::MiddleButton) {
      // The press has already put the caret under the pointer. Dropping what a press with Shift
      // may have marked makes the paste go in there instead of replacing it.
      deselect();
      PasteFrom(QClipboard::Selection);
    }
  }
  if (rect().contains(event->position().toPoint())) HandleSoftwareInputPanel(event->button(), clickCausedFocus_);
  clickCausedFocus_ = false;
}

void FormulaBox::HandleSoftwareInputPanel(Qt::MouseButton button, bool clickCausedFocus) {
  if (button != Qt::LeftButton || !qApp->autoSipEnabled()) return;
  const auto behaviour =
      QStyle::RequestSoftwareInputPanel(style()->styleHint(QStyle::SH_RequestSoftwareInputPanel));
  // The click that gave the box its focus opens the input panel only where the style asks for it
  // on a click; a click into a box that already had the focus opens it in either case.
  if (!clickCausedFocus || behaviour == QStyle::RSIP_OnMouseClick) QGuiApplication::inputMethod()->show();
}

void FormulaBox::keyReleaseEvent(QKeyEvent*) {
  HandleSoftwareInputPanel(Qt::LeftButton, false);
  UpdateCursorBlinking();
}

void FormulaBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    SendMouseEventToInputContext(event);
    return;
  }
  int position = XToPos(event->position().toPoint().x());
  if (!preedit_.isEmpty()) {
    // The composition ends; the word is chosen in the text it leaves.
    const int preeditPos = cursor_;
    // The places are taken while the layout still holds the composition. CommitPreedit changes
    // both the text and what a position means.
    const int inPreedit = position - cursor_;
    const int preeditLength = static_cast<int>(preedit_.size());
    const bool onPreedit = inPreedit >= 0 && inPreedit <= preeditLength;
    const int length = static_cast<int>(text_.size());
    CommitPreedit();
    const int sizeChange = static_cast<int>(text_.size()) - length;
    if (onPreedit) {
      // When the commit left no text the clicked characters are gone, so -1 means that no word is
      // selected. Otherwise the position is held within the committed characters.
      position = sizeChange == 0 ? -1 : std::clamp(position, preeditPos, preeditPos + sizeChange);
    } else if (position > preeditPos) {
      // Positions after the composition counted its characters. With the caret at 3 and 4
      // characters composed, a click at 9 meant 5 in the text; if 2 are committed, 9 + 2 - 4 gives
      // 7, the same character.
      position += sizeChange - preeditLength;
    }
  }
  if (position >= 0) SelectWordAt(position);
  tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
  tripleClick_ = event->position().toPoint();
}

void FormulaBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasFormat(QStringLiteral("text/plain"))) return;
  event->acceptProposedAction();
  MoveCursor(XToPos(event->position().toPoint().x()), false);
  // The caret marks where the drop would go, so it has to show although the box may not have the
  // focus. Leaving or dropping hides it again.
  cursorVisible_ = true;
  update();
}

void FormulaBox::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void FormulaBox::dragLeaveEvent(QDragLeaveEvent*) {
  if (!cursorVisible_) return;
  cursorVisible_ = false;
  update();
}

void FormulaBox::dropEvent(QDropEvent* event) {
  const QString dropped = event->mimeData()->text();
  // A null string means the drag carries no text; an empty one that is not null goes on and is
  // inserted as nothing.
  if (dropped.isNull()) {
    event->ignore();
    update();
    return;
  }
  if (event->source() == this && event->dropAction() == Qt::CopyAction) deselect();
  const int position = XToPos(event->position().toPoint().x());
  // Read before MoveCursor drops the selection; the code below compares the drop position with the
  // old ends.
  const int oldStart = selectionStart();
  const int oldEnd = selectionEnd();
  MoveCursor(position, false);
  cursorVisible_ = false;
  event->acceptProposedAction();
  insert(dropped);
  if (event->source() == this) {
    const int length = static_cast<int>(dropped.size());
    if (event->dropAction() == Qt::MoveAction && position > oldStart && position <= oldEnd)
      setSelection(oldStart, length);
    else if (event->dropAction() == Qt::MoveAction && position > oldEnd)
      setSelection(position - length, length);
    else
      setSelection(position, length);
  }
}

// ---- focus, blinking and the input method --------------------------------------------

void FormulaBox::focusInEvent(QFocusEvent* event) {
  // Coming in by keyboard selects the whole text, ready to be typed over, unless a selection was
  // kept. With the mouse the press that follows places the caret.
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
      event->reason() == Qt::ShortcutFocusReason) {
    if (!hasSelectedText())
      selectAll();
    else
      updateMicroFocus();
  } else if (event->reason() == Qt::MouseFocusReason) {
    clickCausedFocus_ = true;
    updateMicroFocus();
  }
  SetBlinkingCursorEnabled(true);
  if ((!hasSelectedText() && preedit_.isEmpty()) ||
      style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, nullptr, this))
    SetCursorVisible(true);
  update();
}

void FormulaBox::focusOutEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // The selection survives a switch to another window and the opening of a popup. Without the
  // second, the context menu would find nothing left to cut or copy.
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) deselect();
  SetCursorVisible(false);
  SetBlinkingCursorEnabled(false);
  QWidget::focusOutEvent(event);
}

void FormulaBox::SetCursorVisible(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  update();
}

void FormulaBox::SetBlinkingCursorEnabled(bool enabled) {
  if (blinkEnabled_ == enabled) return;
  blinkEnabled_ = enabled;
  UpdateCursorBlinking();
}

void FormulaBox::UpdateCursorBlinking() {
  if (blinkTimer_ != 0) {
    killTimer(blinkTimer_);
    blinkTimer_ = 0;
  }
  if (blinkEnabled_) {
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time is a full cycle of on and off, so the timer runs at half of it: 1000 ms
    // changes the caret every 500. Below 2, which includes the 0 of a system without blinking, no
    // timer starts and the caret stays on.
    if (flashTime >= 2) blinkTimer_ = startTimer(flashTime / 2);
  }
  blinkOn_ = true;
  UpdateNeeded(CursorRect());
}

void FormulaBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blinkTimer_) {
    blinkOn_ = !blinkOn_;
    // Only the caret's few pixels are painted again.
    UpdateNeeded(CursorRect());
    return;
  }
  if (event->timerId() == tripleClickTimer_.timerId()) {
    // The time for a third click is over. The timer would fire again otherwise, and the next press
    // now counts as a single one.
    tripleClickTimer_.stop();
    return;
  }
  QWidget::timerEvent(event);
}

void FormulaBox::UpdateNeeded(const QRect& rect) { update(AdjustedControlRect(rect)); }

void FormulaBox::CommitPreedit() {
  if (preedit_.isEmpty()) return;
  QGuiApplication::inputMethod()->commit();
  // The commit normally comes back at once through inputMethodEvent, which empties preedit_. If
  // the input method sent nothing, the composition is dropped here, so callers can count on plain
  // text positions afterwards.
  if (preedit_.isEmpty()) return;
  preeditCursor_ = 0;
  preedit_.clear();
  preeditFormats_.clear();
  InvalidateLayout();
}

void FormulaBox::inputMethodEvent(QInputMethodEvent* event) {
  // An event may carry attributes alone, such as a new caret place in the composition. It must not
  // count as typing, or it would delete the selection.
  const bool gettingInput =
      !event->commitString().isEmpty() || event->preeditString() != preedit_ || event->replacementLength() > 0;
  bool cursorChanged = false;
  bool selectionChange = false;
  if (gettingInput) RemoveSelectedText();
  const int length = static_cast<int>(text_.size());
  // Used when nothing is committed but text before the caret is removed. With the caret at 5,
  // start -3 and length 1, the character at 2 goes and the caret belongs at 4, in front of the
  // same character as before, not at 2 where the removal leaves it.
  int c = cursor_;  // the caret after the commit string
  if (event->replacementStart() <= 0)
    c += static_cast<int>(event->commitString().size()) -
         std::min(-event->replacementStart(), event->replacementLength());
  // The start of the replacement is counted from the caret and may be negative, so it is held
  // within the text before it is used as a position.
  cursor_ = std::clamp(cursor_ + event->replacementStart(), 0, length);
  if (event->replacementLength() > 0) {
    selStart_ = cursor_;
    selEnd_ = static_cast<int>(std::min<qint64>(static_cast<qint64>(selStart_) + event->replacementLength(), length));
    RemoveSelectedText();
  }
  if (!event->commitString().isEmpty()) {
    InternalInsert(event->commitString());
    cursorChanged = true;
  } else {
    cursor_ = std::clamp(c, 0, static_cast<int>(text_.size()));
  }
  const int now = static_cast<int>(text_.size());
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type != QInputMethodEvent::Selection) continue;
    // The attribute gives places in the text as it stands after the commit. A negative length puts
    // the caret at the left end, and the ends are swapped below so that selStart_ stays the
    // smaller one.
    cursor_ = std::clamp(a.start + a.length, 0, now);
    if (a.length != 0) {
      selStart_ = std::clamp(a.start, 0, now);
      selEnd_ = cursor_;
      if (selEnd_ < selStart_) std::swap(selStart_, selEnd_);
      selectionChange = true;
    } else {
      if (selStart_ != selEnd_) selectionChange = true;
      selStart_ = selEnd_ = 0;
    }
    cursorChanged = true;
  }
  // The composition is kept beside the text and never in it: it is drawn at the caret, but it is
  // not part of text(), of the undo history or of textChanged until it is committed.
  preedit_ = event->preeditString();
  const int oldPreeditCursor = preeditCursor_;
  preeditCursor_ = static_cast<int>(preedit_.size());
  hideCursor_ = false;
  preeditFormats_.clear();
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) {
      preeditCursor_ = a.start;
      // A cursor attribute of length 0 asks for a hidden caret. Without such an attribute the
      // caret shows at the end of the composition.
      hideCursor_ = a.length == 0;
    } else if (a.type == QInputMethodEvent::TextFormat) {
      const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
      if (format.isValid()) preeditFormats_.append({a.start, a.length, format});
    }
  }
  // The composition and its formats are complete at this point, so slots called by the signals
  // below see the new state and not a layout of the old one.
  InvalidateLayout();
  if (cursorChanged) {
    EmitCursorPositionChanged();
  } else if (preeditCursor_ != oldPreeditCursor) {
    updateMicroFocus();
  }
  if (gettingInput) FinishChange();
  if (selectionChange) EmitSelectionChanged();
}

// A long text shows the input method only the part around the caret.
int FormulaBox::SurroundingStart() const { return Windowed() ? std::max(0, cursor_ - kSurroundingContext) : 0; }

QVariant FormulaBox::inputMethodQuery(Qt::InputMethodQuery query) const { return inputMethodQuery(query, QVariant()); }

QVariant FormulaBox::inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const {
  // Answering with a place may need the text laid out, which fills the cached slice. The query is
  // const for Qt, so the cast lets it use the methods that do this.
  auto* self = const_cast<FormulaBox*>(this);
  const int start = SurroundingStart();
  const int length = Windowed() ? 2 * kSurroundingContext : static_cast<int>(text_.size());
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImCursorRectangle:
      return self->CursorRect();
    case Qt::ImAnchorRectangle: {
      const int anchor = !hasSelectedText() ? cursor_ : cursor_ == selStart_ ? selEnd_ : selStart_;
      return self->AdjustedControlRect(self->RectForPos(anchor));
    }
    case Qt::ImFont:
      return font();
    case Qt::ImAbsolutePosition:
    case Qt::ImCursorPosition: {
      const QPointF point = argument.toPointF();
      const int position = !point.isNull() ? self->XToPos(static_cast<int>(point.x())) : cursor_;
      // The cursor position is relative to the start of the surrounding text handed out below, and
      // the two must use the same start. In a long text with the caret at 5000 that text starts at
      // 3976 and the position is 1024.
      return query == Qt::ImAbsolutePosition ? position : std::clamp(position - start, 0, length);
    }
    case Qt::ImSurroundingText:
      return text_.mid(start, length);
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImMaximumTextLength:
      return std::numeric_limits<int>::max();  // no limit
    case Qt::ImAnchorPosition: {
      const int anchor =
          selectionStart() == selectionEnd() ? cursor_ : selectionStart() == cursor_ ? selEnd_ : selStart_;
      return std::clamp(anchor - start, 0, length);
    }
    case Qt::ImReadOnly:
      return false;
    case Qt::ImTextBeforeCursor: {
      const QPointF point = argument.toPointF();
      const int position = !point.isNull() ? self->XToPos(static_cast<int>(point.x())) : cursor_;
      const int from = Windowed() ? std::max(0, position - kSurroundingContext) : 0;
      return text_.mid(from, position - from);
    }
    case Qt::ImTextAfterCursor: {
      const QPointF point = argument.toPointF();
      const int position = !point.isNull() ? self->XToPos(static_cast<int>(point.x())) : cursor_;
      return Windowed() ? text_.mid(position, kSurroundingContext) : text_.mid(position);
    }
    default:
      return QWidget::inputMethodQuery(query);
  }
}

// ---- the context menu ------------------------------------------------------------

QMenu* FormulaBox::createStandardContextMenu() {
  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("qt_edit_menu"));
  const bool selected = hasSelectedText();
  const struct {
    const char* text;  // QLineEdit's own, so Qt's translation gives the same words
    std::optional<QKeySequence::StandardKey> key;
    bool enabled;
    const char* icon;
    void (FormulaBox::*slot)();
    bool separatorAfter;
  } entries[] = {
      {"&Undo", QKeySequence::Undo, isUndoAvailable(), "edit-undo", &FormulaBox::undo, false},
      {"&Redo", QKeySequence::Redo, isRedoAvailable(), "edit-redo", &FormulaBox::redo, true},
      {"Cu&t", QKeySequence::Cut, selected, "edit-cut", &FormulaBox::cut, false},
      {"&Copy", QKeySequence::Copy, selected, "edit-copy", &FormulaBox::CopySlot, false},
      {"&Paste", QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), "edit-paste",
       &FormulaBox::paste, false},
      {"Delete", std::nullopt, !text_.isEmpty() && selected, "edit-delete", &FormulaBox::DeleteSelected, true},
      {"Select All", QKeySequence::SelectAll, !text_.isEmpty() && !(selStart_ == 0 && selEnd_ == text_.size()),
       "edit-select-all", &FormulaBox::selectAll, false},
  };
  for (const auto& entry : entries) {
    QAction* action = popup->addAction(QCoreApplication::translate("QLineEdit", entry.text) +
                                       (entry.key ? ShortcutText(*entry.key) : QString()));
    action->setEnabled(entry.enabled);
    SetActionIcon(action, QString::fromLatin1(entry.icon));
    connect(action, &QAction::triggered, this, entry.slot);
    if (entry.separatorAfter) popup->addSeparator();
  }
  return popup;
}

void FormulaBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // popup() returns while the menu is still open, so the menu cannot be deleted here; it deletes
  // itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// ---- the view ------------------------------------------------------------------------

void FormulaBox::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
      // Fonts, margins and direction decide the widths, so what was laid out no longer fits.
      InvalidateLayout();
      break;
    case QEvent::ActivationChange:
      if (!palette().isEqual(QPalette::Active, QPalette::Inactive)) update();
      break;
    case QEvent::EnabledChange:
      update();
      break;
    default:
      break;
  }
  QWidget::changeEvent(event);
}

void FormulaBox::InitStyleOption(QStyleOptionFrame* option) const {
  option->initFrom(this);
  option->rect = contentsRect();
  option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
  option->midLineWidth = 0;
  option->state |= QStyle::State_Sunken;
  option->features = QStyleOptionFrame::None;
}

QRect FormulaBox::ContentsRect() const {
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

QSize FormulaBox::sizeHint() const {
  // The style may set the font when it polishes the widget, so the measuring below has to wait for
  // that.
  ensurePolished();
  const QFontMetrics fm(font());
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  // The height does not go below 14 pixels or the small icon size less 2. A font 17 high with
  // icons of 16 gives 17 + 2 = 19, before the style adds its frame.
  const int h = std::max(fm.height(), std::max(14, iconSize - 2)) + 2 * kVerticalMargin;
  const int w = fm.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin;
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

QSize FormulaBox::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics fm = fontMetrics();
  const int h = fm.height() + std::max(2 * kVerticalMargin, fm.leading());
  const int w = fm.maxWidth() + 2 * kHorizontalMargin;
  QStyleOptionFrame option;
  InitStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(w, h), this);
}

void FormulaBox::InvalidateLayout() {
  // Marks the layout as stale without doing any work; several changes in a row cost one layout,
  // made by the next EnsureSlice.
  slice_.valid = false;
  update();
}

// Lays out [start, end) of the text as QLineEdit lays out its whole text.
void FormulaBox::LayOut(Slice& slice, int start, int end, bool withPreedit) const {
  QTextLayout& layout = slice.layout;
  layout.setText(ShownText(QStringView(text_).mid(start, end - start)));
  layout.setFont(font());
  QTextOption option = layout.textOption();
  // A long text is laid out in parts: they take the direction of the whole.
  option.setTextDirection(Windowed() ? ContentDirection() : direction_);
  // Blanks at the end count in the natural width. Otherwise a caret after a typed blank would
  // stand outside the width that UpdateScroll works with.
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  // The composition goes into the part that holds the caret. Parts that are laid out only to be
  // measured leave it out, so that its width is not counted twice.
  const bool preeditHere = withPreedit && !preedit_.isEmpty() && cursor_ >= start && cursor_ <= end;
  layout.setPreeditArea(preeditHere ? cursor_ - start : -1, preeditHere ? preedit_ : QString());
  QList<QTextLayout::FormatRange> formats;
  if (preeditHere) {
    for (QTextLayout::FormatRange range : preeditFormats_) {
      // The formats count from the start of the composition, while the layout counts from the
      // start of the part.
      range.start += cursor_ - start;
      formats.append(range);
    }
  }
  layout.setFormats(formats);
  // No width is set for the line, so the text is never wrapped and the single line holds all of
  // the part.
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  slice.start = start;
  slice.end = end;
  slice.ascent = qRound(line.ascent());
  const QString raw = text_.mid(start, end - start);
  // Glyphs from a fallback font or with stacked marks may be taller than the box's own font.
  // paintEvent takes the larger of the two heights to place the line.
  slice.boundingHeight = fontMetrics().boundingRect(preeditHere ? raw + preedit_ : raw).height();
  slice.valid = true;
}

// The laid-out part: the whole text when it is short; otherwise from
// leftPos_ on, to `minEnd` at least and at least `minWidth` pixels wide
// where the text and kSliceMax allow.
void FormulaBox::EnsureSlice(int minEnd, int minWidth) {
  const int length = static_cast<int>(text_.size());
  if (!Windowed()) {
    const int wasLeft = std::min(leftPos_, length);
    // Both old values are kept because the short text is laid out from 0 with no sub-pixel offset.
    // If the old first character stood at 0.4 and is now at 2400.4, hscroll_ grows by 2400 and the
    // picture does not move.
    const qreal wasPhase = phase_;
    leftPos_ = 0;
    phase_ = 0;
    if (!slice_.valid || slice_.start != 0 || slice_.end != length) LayOut(slice_, 0, length);
    // A text that became short: the view keeps its place, counted from the start now.
    if (wasLeft > 0) hscroll_ += qRound(slice_.layout.lineAt(0).cursorToX(wasLeft) - wasPhase);
    return;
  }
  leftPos_ = std::clamp(leftPos_, 0, length);
  const int limit = static_cast<int>(std::min<qint64>(length, static_cast<qint64>(leftPos_) + kSliceMax));
  minEnd = std::clamp(minEnd, leftPos_, limit);
  // The part is reused when it starts at the same character, reaches far enough and is wide
  // enough, or cannot be longer. Plain caret moves and blinking thus lay out nothing.
  if (slice_.valid && slice_.start == leftPos_ && slice_.end >= minEnd &&
      (slice_.end == limit || slice_.layout.lineAt(0).naturalTextWidth() >= minWidth))
    return;
  const int average = std::max(1, fontMetrics().averageCharWidth());
  // A first guess of about twice the average glyphs that fit: 600 pixels at 8 each give 166
  // characters. Where narrow glyphs leave the part too short, the count doubles until the width or
  // the limit is reached.
  int count = std::max(64, 2 * minWidth / average + 16);
  for (;;) {
    const int end = std::max(minEnd, static_cast<int>(std::min<qint64>(limit, static_cast<qint64>(leftPos_) + count)));
    LayOut(slice_, leftPos_, end);
    if (end == limit || slice_.layout.lineAt(0).naturalTextWidth() >= minWidth) return;
    count *= 2;
  }
}

void FormulaBox::EnsureSlice() {
  const QRect r = ContentsRect();
  EnsureSlice(leftPos_, hscroll_ + r.width());
}

// The first character of a part that ends at `to` and is at least `width`
// pixels wide, where the text and kSliceMax allow, and that part's width.
std::pair<int, qreal> FormulaBox::BackStart(int to, qreal width) const {
  const int average = std::max(1, fontMetrics().averageCharWidth());
  // The width is capped before the conversion, so a very large one cannot overflow the int.
  int count = std::max(64, 2 * static_cast<int>(std::min<qreal>(width, kSliceMax)) / average + 16);
  for (;;) {
    count = std::min(count, kSliceMax);
    const int from = std::max(0, to - count);
    // Measured in a layout of its own, so that slice_ and the view's coordinates stay as they are.
    Slice part;
    LayOut(part, from, to, false);
    const QTextLine line = part.layout.lineAt(0);
    const qreal shown = line.naturalTextWidth();
    if (shown >= width || from == 0 || count == kSliceMax) {
      if (shown <= width) return {from, shown};
      // Starts a little further left than the width asks for, so the ink of the glyphs at the edge
      // is drawn. The width returned is counted from that character and is therefore the one to
      // shift by.
      const int first = std::max(0, line.xToCursor(shown - width, QTextLine::CursorOnCharacter) - kOverhang);
      return {from + first, shown - line.cursorToX(first)};
    }
    count *= 2;
  }
}

// The laid-out part starts at `first` now, which stands at x `at` of the
// view's present coordinates: the view and the glyphs' sub-pixel places
// stay as they were.
void FormulaBox::Reorigin(int first, qreal at) {
  // Whole pixels go to hscroll_ and the fraction to phase_. A character at 130.4 with hscroll_ at
  // 150 becomes phase_ 0.4 and hscroll_ 20, so it still stands at -19.6 in the view.
  const qreal base = std::floor(at);
  leftPos_ = first;
  phase_ = at - base;
  hscroll_ -= static_cast<int>(base);
}

// QLineEdit's scrolling, done where the paint does it: the caret stays in
// view, a text that fits stands at the left, and no blank shows after the
// end of a text that does not fit. A long text counts as never fitting.
void FormulaBox::UpdateScroll() {
  const QRect r = ContentsRect();
  const int width = r.width() - 2 * kHorizontalMargin;
  const int length = static_cast<int>(text_.size());
  const int caret = cursor_ + preeditCursor_;
  if (!Windowed()) {
    EnsureSlice(length, 0);
    const QTextLine line = slice_.layout.lineAt(0);
    const int cix = qRound(line.cursorToX(caret));
    // One pixel more than the text, as room for the caret after the last character.
    const int widthUsed = qRound(line.naturalTextWidth()) + 1;
    if (widthUsed <= width) {
      // A text that fits stands at the start of its direction.
      hscroll_ = ContentDirection() == Qt::RightToLeft ? widthUsed - width + 1 : 0;
    } else if (cix - hscroll_ >= width) {
      // Puts the caret into the last column of the view: with a width of 200 and the caret at 300,
      // hscroll_ becomes 101 and the caret shows at 199.
      hscroll_ = cix - width + 1;
    } else if (cix - hscroll_ < 0 && hscroll_ < widthUsed) {
      hscroll_ = cix;
    } else if (widthUsed - hscroll_ < width) {
      // Closes a blank at the right after text was deleted: with 301 pixels used, a width of 200
      // and hscroll_ at 150, the view goes back to 102.
      hscroll_ = widthUsed - width + 1;
    } else {
      hscroll_ = std::max(0, hscroll_);
    }
    return;
  }
  // A long text: leftPos_ is the first character laid out, at x phase_ of
  // the view's coordinates, in which hscroll_ counts as in QLineEdit. Moves
  // within a few thousand characters carry the coordinates on, so the text
  // looks as laid out whole; a farther jump starts them anew.
  leftPos_ = std::clamp(leftPos_, 0, length);
  if (cursor_ < leftPos_) {
    if (leftPos_ - cursor_ <= kSliceMax) {
      const int first = std::max(0, cursor_ - kOverhang);
      Slice before;
      LayOut(before, first, leftPos_, false);
      // The stretch lies left of the present origin by its own width. Reorigin raises hscroll_ by
      // as much, so nothing moves yet; the tests below then scroll just far enough to show the
      // caret.
      Reorigin(first, phase_ - before.layout.lineAt(0).naturalTextWidth());
    } else {
      leftPos_ = cursor_;
      phase_ = 0;
      hscroll_ = 0;
    }
  }
  EnsureSlice(cursor_, hscroll_ + width);
  if (cursor_ > slice_.end) {
    // Even the largest part does not reach the caret. The view starts anew with a part that ends
    // at the caret and fills the width, which puts the caret near the right edge.
    leftPos_ = BackStart(cursor_, width - 1).first;
    phase_ = 0;
    hscroll_ = 0;
    EnsureSlice(cursor_, width);
  }
  QTextLine line = slice_.layout.lineAt(0);
  const int cix = qRound(phase_ + line.cursorToX(caret - slice_.start));
  // Where the part laid out does not reach the end, the text is wider than any view.
  const bool atEnd = slice_.end == length;
  const int widthUsed = atEnd ? qRound(phase_ + line.naturalTextWidth()) + 1 : std::numeric_limits<int>::max();
  if (cix - hscroll_ >= width) {
    hscroll_ = cix - width + 1;
  } else if (cix - hscroll_ < 0 && hscroll_ < widthUsed) {
    hscroll_ = cix;
  } else if (atEnd && widthUsed - hscroll_ < width) {
    hscroll_ = widthUsed - width + 1;
    if (hscroll_ < 0 && leftPos_ > 0) {
      // The end stands in view with text left of the view: the end goes to the right edge.
      const auto [first, shown] = BackStart(leftPos_, -hscroll_);
      Reorigin(first, phase_ - shown);
      EnsureSlice(length, width);
      // The part was laid out anew, so the line taken from the old layout cannot be used any more.
      line = slice_.layout.lineAt(0);
      hscroll_ = qRound(phase_ + line.naturalTextWidth()) + 1 - width + 1;
    }
  }
  hscroll_ = std::max(0, hscroll_);
  // The part laid out starts at the character at the left edge, so that it
  // stays small; not while a composition is shown inside it.
  if (hscroll_ > 0 && preedit_.isEmpty()) {
    const int first = line.xToCursor(hscroll_ - phase_, QTextLine::CursorOnCharacter) - kOverhang;
    if (first > 0) {
      const qreal at = phase_ + line.cursorToX(first);
      // The new start must not stand right of the view's left edge; given that, hscroll_ stays at
      // zero or above after Reorigin.
      if (at <= hscroll_) {
        Reorigin(slice_.start + first, at);
        EnsureSlice(cursor_, hscroll_ + width);
      }
    }
  }
}

QRect FormulaBox::LineRect(int fmHeight) const {
  const QRect r = ContentsRect();
  // Centres the line, with an odd pixel going above it: a line of 17 in a height of 20 starts 2
  // pixels down.
  return QRect(r.x() + kHorizontalMargin, r.y() + (r.height() - fmHeight + 1) / 2, r.width() - 2 * kHorizontalMargin,
               fmHeight);
}

void FormulaBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette pal = palette();
  QStyleOptionFrame panel;
  InitStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
  const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  p.setClipRect(r);

  // Has to come before slice_, phase_ and hscroll_ are read. The view is scrolled here and nowhere
  // else, so edits and caret moves only have to ask for a repaint.
  UpdateScroll();
  const QFontMetrics fm = fontMetrics();
  const int fmHeight = std::max(slice_.boundingHeight, fm.height());
  const QRect lineRect = LineRect(fmHeight);
  // Kept for AdjustedControlRect and characterRect, which report places between two paints and
  // must agree with the picture on the screen.
  vscroll_ = lineRect.y();
  // A fallback font can raise the ascent of the line. Taking off the difference keeps the baseline
  // where the box's own font has it, so the text does not jump when such a character is typed.
  const QPoint topLeft = lineRect.topLeft() - QPoint(hscroll_, slice_.ascent - fm.ascent());

  p.setPen(pal.text().color());
  QList<QTextLayout::FormatRange> selections;
  if (hasSelectedText()) {
    // The selection may reach far beyond the part that is laid out, so its ends are cut to the
    // part and then counted from its start.
    const int from = std::clamp(selStart_, slice_.start, slice_.end);
    const int to = std::clamp(selEnd_, slice_.start, slice_.end);
    if (to > from) {
      QTextLayout::FormatRange range;
      range.start = from - slice_.start;
      range.length = to - from;
      range.format.setBackground(pal.brush(QPalette::Highlight));
      range.format.setForeground(pal.brush(QPalette::HighlightedText));
      selections.append(range);
    }
  }
  const QPointF origin = QPointF(topLeft) + QPointF(phase_, 0);
  slice_.layout.draw(&p, origin, selections, r);
  if (cursorVisible_ && !hideCursor_ && blinkOn_ && cursor_ >= slice_.start && cursor_ <= slice_.end) {
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
    slice_.layout.drawCursor(&p, origin, cursor_ + preeditCursor_ - slice_.start, width);
  }
}

// A position at x of the part laid out; left or right of it, in the text
// before or after it.
int FormulaBox::PosAtSliceX(qreal x, QTextLine::CursorPosition betweenOrOn) {
  const QTextLine line = slice_.layout.lineAt(0);
  if (Windowed() && x < 0 && slice_.start > 0) {
    const int from = BackStart(slice_.start, -x).first;
    Slice part;
    LayOut(part, from, slice_.start, false);
    const QTextLine before = part.layout.lineAt(0);
    // `x` is negative and counts from the right end of this part: with 500 pixels laid out, -30
    // looks up 470.
    return from + before.xToCursor(before.naturalTextWidth() + x, betweenOrOn);
  }
  if (Windowed() && x > line.naturalTextWidth() && slice_.end < text_.size()) {
    // Looks at most one part ahead, so a pointer far to the right costs no more than one extra
    // layout.
    const int to = static_cast<int>(std::min<qint64>(text_.size(), static_cast<qint64>(slice_.end) + kSliceMax));
    Slice part;
    LayOut(part, slice_.end, to, false);
    return slice_.end + part.layout.lineAt(0).xToCursor(x - line.naturalTextWidth(), betweenOrOn);
  }
  return slice_.start + line.xToCursor(x, betweenOrOn);
}

int FormulaBox::XToPos(int x, QTextLine::CursorPosition betweenOrOn) {
  EnsureSlice();
  const QRect cr = ContentsRect();
  // Takes off the margin and adds the scroll as of the last paint, so the position is the one
  // under the pointer in the picture the user sees.
  return PosAtSliceX(x - (cr.x() - hscroll_ + kHorizontalMargin) - phase_, betweenOrOn);
}

qreal FormulaBox::CursorToX(int position) const {
  // A position outside the laid-out part gives the nearer edge of it, not its true place;
  // characterRect therefore checks the range itself.
  return phase_ + slice_.layout.lineAt(0).cursorToX(std::clamp(position, slice_.start, slice_.end) - slice_.start);
}

QRect FormulaBox::RectForPos(int position) {
  EnsureSlice();
  const QTextLine line = slice_.layout.lineAt(0);
  const int cix = qRound(CursorToX(position + preeditCursor_));
  QStyleOptionFrame panel;
  InitStyleOption(&panel);
  const int w = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
  // Wider than the caret by 9 pixels and counted from the start of the line, not from the widget.
  // A caret at 100 and 1 wide gives 95 to 104, so repainting the rectangle covers the caret and
  // the edges of the glyphs beside it.
  return QRect(cix - 5, 0, w + 9, static_cast<int>(line.height() + 1));
}

QRect FormulaBox::AdjustedControlRect(const QRect& rect) const {
  // An empty rectangle stands for the whole widget.
  const QRect widgetRect = !rect.isEmpty() ? rect : this->rect();
  const QRect cr = ContentsRect();
  const int cix = cr.x() - hscroll_ + kHorizontalMargin;
  return widgetRect.translated(QPoint(cix, vscroll_ - slice_.ascent + fontMetrics().ascent()));
}

QRect FormulaBox::CursorRect() { return AdjustedControlRect(RectForPos(cursor_)); }

int FormulaBox::cursorPositionAt(const QPoint& position) { return XToPos(position.x()); }

QRect FormulaBox::characterRect(int position) {
  EnsureSlice();
  // Characters that are not laid out have no known place, so they get an empty rectangle.
  if (position < slice_.start || position >= slice_.end) return QRect();
  const QRect cr = ContentsRect();
  const int left = cr.x() - hscroll_ + kHorizontalMargin;
  const int x = qRound(CursorToX(position));
  // Both ends are rounded before they are subtracted, so the rectangles of neighbours meet without
  // a gap. The result can be zero for a combining mark, or negative in right-to-left text; the
  // rectangle is then made 1 pixel wide.
  const int width = qRound(CursorToX(position + 1)) - x;
  const QFontMetrics fm = fontMetrics();
  return QRect(left + x, vscroll_, std::max(width, 1), fm.height());
}

}  // namespace plotter
