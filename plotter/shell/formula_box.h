// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBasicTimer>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <utility>
#include <vector>

#include "plotter/shell/cp1251_text.h"

class QMenu;
class QStyleOptionFrame;

namespace plotter {

// The formula box `Func`: a one-line edit box with the look, keys, mouse,
// selection, clipboard, undo, context menu and input method of QLineEdit,
// that lays out only the part of its text it shows. A formula of megabytes
// then costs no more to show, type into or move the caret through than a
// short one, and the whole text is kept as it is, without a length limit.
// Texts of up to kWholeLayoutLimit characters are laid out whole, exactly
// as QLineEdit lays them out, so they look and scroll as in that box.
class FormulaBox : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)

 public:
  static constexpr int kWholeLayoutLimit = 8192;

  explicit FormulaBox(QWidget* parent = nullptr);
  ~FormulaBox() override;

  const QString& text() const { return text_; }
  // The text set by the program: the caret goes to its start and nothing is
  // selected, as in the edit boxes of the toolkit the plotter was designed
  // for; the undo history starts anew. textChanged only when it differs.
  void setText(const QString& text);

  int cursorPosition() const { return cursor_; }
  void setCursorPosition(int position);
  bool hasSelectedText() const { return !text_.isEmpty() && selEnd_ > selStart_; }
  QString selectedText() const;
  // -1 without a selection, as QLineEdit.
  int selectionStart() const { return hasSelectedText() ? selStart_ : -1; }
  int selectionEnd() const { return hasSelectedText() ? selEnd_ : -1; }
  int selectionLength() const { return hasSelectedText() ? selEnd_ - selStart_ : -1; }
  void setSelection(int start, int length);
  bool isUndoAvailable() const { return undoState_ > 0; }
  bool isRedoAvailable() const { return undoState_ < static_cast<int>(history_.size()); }

  void cursorForward(bool mark, int steps = 1);
  void cursorBackward(bool mark, int steps = 1) { cursorForward(mark, -steps); }
  void cursorWordForward(bool mark);
  void cursorWordBackward(bool mark);
  void home(bool mark);
  void end(bool mark);
  void backspace();
  void del();
  void insert(const QString& text);

  QMenu* createStandardContextMenu();
  // The caret position nearest to a point of the box, as in QLineEdit.
  int cursorPositionAt(const QPoint& position);
  // Where the character at `position` stands in the box; empty where it is
  // not laid out (far out of view in a long text).
  QRect characterRect(int position);

  // What the change that textChanged reports did to the text before it:
  // `removed` characters at `from` gave way to `inserted` ones. A text set
  // with setText counts as replaced whole.
  using TextChange = plotter::TextChange;
  TextChange lastChange() const { return lastChange_; }
  // Whether the text holds halves of surrogate pairs (characters beyond the BMP).
  bool hasSurrogates() const { return surrogates_ > 0; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  Q_INVOKABLE QVariant inputMethodQuery(Qt::InputMethodQuery query, QVariant argument) const;

 public slots:
  void clear();
  void selectAll();
  void deselect();
  void undo();
  void redo();
  void cut();
  void copy() const;
  void paste();

 signals:
  void textChanged(const QString& text);
  void textEdited(const QString& text);
  void cursorPositionChanged(int oldPosition, int newPosition);
  void selectionChanged();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // One step of the undo history. The steps QLineEdit records a character at
  // a time are kept as runs of one kind; undo and redo stop where that box
  // stops, between steps of different kinds, so the runs change nothing.
  enum class Step { Separator, Insert, Remove, Delete, RemoveSelection, DeleteSelection, SetSelection };
  struct Command {
    Step step;
    int pos;       // where the run's characters stand in the text
    QString run;   // the characters inserted or removed, in text order
    int cursor;    // Separator, SetSelection: the caret; DeleteSelection: the caret undo restores
    int selStart;  // Separator, SetSelection: the selection
    int selEnd;
  };

  // The part of the text laid out: [start, end) of the text, as shown.
  struct Slice {
    int start = 0;
    int end = 0;
    QTextLayout layout;
    int ascent = 0;
    int boundingHeight = 0;
    bool valid = false;
  };

  void InitStyleOption(QStyleOptionFrame* option) const;
  QRect ContentsRect() const;
  bool Windowed() const { return text_.size() > kWholeLayoutLimit; }

  // Editing, as QLineEdit's line control does it.
  void MoveCursor(int position, bool mark = false);
  void InternalDeselect();
  void EmitSelectionChanged();
  void InternalInsert(const QString& text);
  void InternalDelete(bool wasBackspace);
  void RemoveSelectedText();
  void DeleteSelected();
  void CopySlot();  // copy() for a pointer to a member that is not const
  void AddCommand(Command command);
  void Separate() { separator_ = true; }
  void InternalUndo();
  void InternalRedo();
  void FinishChange(bool edited = true);
  void EmitCursorPositionChanged();
  void InsertAt(int position, const QString& text);
  void RemoveAt(int position, int count);
  void NoteChange(int position, int keptAfter);
  void CommitPreedit();
  int GraphemeBoundary(int position, bool forward) const;
  int NextCursorPosition(int position) const;
  int PreviousCursorPosition(int position) const;
  int NextWordPosition(int position) const;
  int PreviousWordPosition(int position) const;
  bool DisplayedSpace(int position) const;
  void SelectWordAt(int position);
  Qt::LayoutDirection ContentDirection() const;
  void HandleSoftwareInputPanel(Qt::MouseButton button, bool clickCausedFocus);
  void CopyTo(int mode) const;
  void PasteFrom(int mode);

  // The view.
  void LayOut(Slice& slice, int start, int end, bool withPreedit = true) const;
  void EnsureSlice(int minEnd, int minWidth);
  void EnsureSlice();
  std::pair<int, qreal> BackStart(int to, qreal width) const;
  void Reorigin(int first, qreal at);
  int PosAtSliceX(qreal x, QTextLine::CursorPosition betweenOrOn);
  void UpdateScroll();
  void InvalidateLayout();
  QRect LineRect(int fmHeight) const;
  int XToPos(int x, QTextLine::CursorPosition betweenOrOn = QTextLine::CursorBetweenCharacters);
  qreal CursorToX(int position) const;
  QRect RectForPos(int position);
  QRect AdjustedControlRect(const QRect& rect) const;
  QRect CursorRect();
  void SetCursorVisible(bool visible);
  void SetBlinkingCursorEnabled(bool enabled);
  void UpdateCursorBlinking();
  void UpdateNeeded(const QRect& rect);
  bool SendMouseEventToInputContext(QMouseEvent* event);
  void HandleWindowActivate();
  int SurroundingStart() const;

  QString text_;
  int cursor_ = 0;
  int lastCursorPos_ = 0;
  int selStart_ = 0;
  int selEnd_ = 0;
  bool textDirty_ = false;
  // The change since the last textChanged: the text before it kept its
  // first changeFrom_ and last changeTail_ characters.
  int changeFrom_ = -1;  // -1: nothing changed
  int changeTail_ = 0;
  int lengthBefore_ = 0;
  TextChange lastChange_;
  qsizetype surrogates_ = 0;
  bool selDirty_ = false;
  std::vector<Command> history_;
  int undoState_ = 0;
  bool separator_ = false;

  QString preedit_;
  int preeditCursor_ = 0;
  bool hideCursor_ = false;
  QList<QTextLayout::FormatRange> preeditFormats_;

  mutable Slice slice_;
  int leftPos_ = 0;   // the first character laid out: 0 for a text laid out whole
  int hscroll_ = 0;   // pixels of the laid-out part left of the line's left edge
  qreal phase_ = 0;   // x of the first character laid out, below one pixel
  int vscroll_ = 0;
  Qt::LayoutDirection direction_ = Qt::LayoutDirectionAuto;  // set by the direction keys only
  bool cursorVisible_ = false;
  bool clickCausedFocus_ = false;
  bool blinkEnabled_ = false;
  bool blinkOn_ = true;
  int blinkTimer_ = 0;
  QBasicTimer tripleClickTimer_;
  QPoint tripleClick_;
  QPoint mousePressPos_;
  int mouseYThreshold_ = 0;
};

// Stores the box's text in a slot, converting only what its last change touched.
inline void StoreCp1251(const FormulaBox& box, std::string& slot) {
  StoreCp1251(box.text(), box.lastChange(), box.hasSurrogates(), slot);
}

}  // namespace plotter
