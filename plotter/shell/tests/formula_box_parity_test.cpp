// SPDX-License-Identifier: GPL-3.0-or-later
// The formula box against QLineEdit, the box it stands in for: the same keys,
// clicks and input method events on both, then the text, the caret, the
// selection, the undo history, the signals and every pixel must agree.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>
#include <QTest>
#include <QTextCharFormat>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "plotter/shell/formula_box.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter::testing {
namespace {

// What a user can see of a box and what the window reads from it.
struct Observed {
  QString text;
  int cursor = 0;
  int selectionStart = 0;
  QString selected;
  bool undo = false;
  bool redo = false;
  // Both counters run on through the whole script, so a signal sent once too often shows at its
  // step and stays visible in the later ones.
  int textChanged = 0;
  int textEdited = 0;
  QImage pixels;
  // The defaulted comparison takes in the picture as well: one differing pixel makes two
  // observations unequal.
  bool operator==(const Observed&) const = default;
};

// GoogleTest prints a failed comparison through this. Texts are shortened, as some scripts hold
// thousands of characters, and the picture is left out, so observations that print alike can still
// differ in pixels.
std::ostream& operator<<(std::ostream& out, const Observed& o) {
  return out << "text length " << o.text.size() << " \"" << o.text.left(60).toStdString() << "\", caret " << o.cursor
             << ", selection " << o.selectionStart << " \"" << o.selected.left(40).toStdString() << "\", undo "
             << o.undo << ", redo " << o.redo << ", textChanged " << o.textChanged << ", textEdited " << o.textEdited;
}

// One step of a script, done to either box through the widget interface.
using Step = std::function<void(QWidget*)>;

Step Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Captured by copy, because a step is stored and run several times after this call has returned.
  return [=](QWidget* w) { QTest::keyClick(w, key, modifiers); };
}
Step Keys(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  return [=](QWidget* w) {
    // The presses count as one step: the boxes are compared after the last of them, not in
    // between.
    for (int i = 0; i < times; ++i) QTest::keyClick(w, key, modifiers);
  };
}
// Typed a character at a time, letters outside Latin-1 and surrogate pairs included.
Step Type(const QString& text) {
  return [=](QWidget* w) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      QString one(text.at(i));
      // Both halves of a surrogate pair go in one key event, as one typed character; the index
      // then skips the second half. A high surrogate at the very end is sent alone.
      if (text.at(i).isHighSurrogate() && i + 1 < text.size()) one += text.at(++i);
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, one, Qt::NoModifier);
    }
  };
}
Step Click(int x, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
  // The boxes are 21 pixels high, so y = 10 is the middle row.
  return [=](QWidget* w) { QTest::mouseClick(w, button, modifiers, QPoint(x, 10)); };
}
Step DoubleClick(int x) {
  return [=](QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, 10));
  };
}
Step Drag(int from, int to, int y = 10) {
  return [=](QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(from, 10));
    // Four even moves, in whole pixels: Drag(15, 70) passes x = 28, 42, 56 and 70. With y = 40 the
    // pointer goes through 17, 25, 32 and 40 and so leaves the box below while the button is held.
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(w, QPoint(from + (to - from) * i / 4, 10 + (y - 10) * i / 4));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
  };
}
Step InputMethod(const QString& preedit, const QString& commit, int replaceFrom = 0, int replaceLength = 0) {
  return [=](QWidget* w) {
    QList<QInputMethodEvent::Attribute> attributes;
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, 0, static_cast<int>(preedit.size()),
                                               underline);
    // Puts the caret behind the composed text; the length of 1 keeps it visible.
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1);
    QInputMethodEvent event(preedit, attributes);
    // Without a commit or a replacement the event only changes the composition and leaves the text
    // itself alone. `replaceFrom` counts from the caret, so a negative value reaches back into
    // text already there.
    if (!commit.isEmpty() || replaceLength > 0) event.setCommitString(commit, replaceFrom, replaceLength);
    QApplication::sendEvent(w, &event);
  };
}

// PARITY_DUMP=folder keeps the two pictures of the first difference.
void KeepPictures(const QImage& expected, const QImage& actual) {
  const QByteArray folder = qgetenv("PARITY_DUMP");
  // Without the variable a failure writes no files.
  if (folder.isEmpty()) return;
  const QDir dir(QString::fromLocal8Bit(folder));
  // The folder must exist already, since QImage::save does not create it. The names are fixed, so
  // a later failure in the same run writes over the pictures of an earlier one.
  expected.save(dir.filePath(QStringLiteral("qlineedit.png")));
  actual.save(dir.filePath(QStringLiteral("formula_box.png")));
}

// The parameter is the width of the box in pixels. Each script is run on boxes that stand at the
// same place in the same host window, with the same font, so that any difference comes from the
// box itself.
class FormulaBoxParity : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The flash time belongs to the whole application, so the old value is kept here and put back
    // in TearDown.
    flashTime_ = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);  // a steady caret, the same in every picture
    // Both kinds of box inherit this font from their parent, without which their pixels could not
    // be compared.
    host_.setFont(RasterCanvas::WindowFont());
    host_.resize(GetParam() + 40, 120);
    host_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_));
    host_.activateWindow();
    // A child holds the keyboard focus only while its window is the active one, and the focused
    // runs need the caret drawn.
    QApplication::setActiveWindow(&host_);
  }
  void TearDown() override { QApplication::setCursorFlashTime(flashTime_); }

  template <typename Box>
  std::vector<Observed> Run(const QString& start, const std::vector<Step>& steps, bool focused) {
    // Only one of the two boxes exists at a time, so neither can take the focus from the other or
    // cover it.
    auto box = std::make_unique<Box>(&host_);
    // QLineEdit cuts its text at 32767 characters by default; lifted, its limit cannot cause a
    // difference.
    if constexpr (std::is_same_v<Box, QLineEdit>) box->setMaxLength(std::numeric_limits<int>::max());
    box->setGeometry(10, 10, GetParam(), 21);
    box->show();
    box->setText(start);
    // QLineEdit leaves the caret at the end after setText, so it has to be moved for the two to
    // start alike.
    box->setCursorPosition(0);  // where the formula box puts it
    if (focused) {
      box->setFocus(Qt::OtherFocusReason);
      QApplication::processEvents();
    }
    // Set anew for each run, because the steps of an earlier run may have copied something else.
    QApplication::clipboard()->setText(QStringLiteral("clip+1"));
    Observed counts;
    // Connected only after the starting text is in, so that the counts hold what the script
    // causes.
    QObject::connect(box.get(), &Box::textChanged, [&] { ++counts.textChanged; });
    QObject::connect(box.get(), &Box::textEdited, [&] { ++counts.textEdited; });
    std::vector<Observed> seen;
    const auto look = [&] {
      // Starts from the counts so far and fills in the rest from the box. The picture comes last,
      // after the getters have been read.
      Observed o = counts;
      o.text = box->text();
      o.cursor = box->cursorPosition();
      o.selectionStart = box->selectionStart();
      o.selected = box->selectedText();
      o.undo = box->isUndoAvailable();
      o.redo = box->isRedoAvailable();
      o.pixels = box->grab().toImage();
      seen.push_back(o);
    };
    // The first observation is the state before any step, so the result has one entry more than
    // the script, and entry i follows the script's step number i, counted from 1.
    look();
    for (const Step& step : steps) {
      step(box.get());
      look();
    }
    // Destroyed here by hand while `counts`, which the connected lambdas refer to, is still alive;
    // at the end of the function `counts` would go first.
    box.reset();
    QApplication::processEvents();
    return seen;
  }

  // Runs the script on both boxes, with the focus and without, and compares
  // what each step left.
  void Compare(const QString& start, const std::vector<Step>& steps) {
    // QTest sends keys straight to the widget, so the script works without the focus as well; that
    // run covers how the box looks and answers while it is not the focused one.
    for (const bool focused : {true, false}) {
      const std::vector<Observed> expected = Run<QLineEdit>(start, steps, focused);
      const std::vector<Observed> actual = Run<FormulaBox>(start, steps, focused);
      ASSERT_EQ(actual.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only the first difference is reported, because the steps after it would start from
        // unequal boxes and fail as well. "After step 0" means that the boxes differed before the
        // script began.
        if (actual[i] == expected[i]) continue;
        ADD_FAILURE() << "after step " << i << (focused ? " with" : " without") << " the focus, width "
                      << GetParam() << "\n  QLineEdit:   " << expected[i] << "\n  formula box: " << actual[i]
                      << (actual[i].pixels == expected[i].pixels ? "" : "\n  the pixels differ");
        KeepPictures(expected[i].pixels, actual[i].pixels);
        return;
      }
    }
  }

  QWidget host_;
  int flashTime_ = 0;
};

QString Repeat(const QString& unit, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += unit;
  return text;
}

TEST_P(FormulaBoxParity, TypingDeletingAndUndo) {
  // Undo and redo are pressed singly and in runs, so the boxes must group edits into the same undo
  // steps, not merely end with the same text. The last character is typed after the redos and
  // starts a new branch of the history.
  Compare(QString(), {Type(QStringLiteral("sin(x)+2*x^2")), Keys(Qt::Key_Backspace, 3), Keys(Qt::Key_Left, 2),
                      Key(Qt::Key_Delete), Key(Qt::Key_Home), Key(Qt::Key_Delete), Key(Qt::Key_End),
                      Type(QStringLiteral("п+ё€")), Key(Qt::Key_Backspace, Qt::ControlModifier),
                      Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier),
                      Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), Key(Qt::Key_Y, Qt::ControlModifier),
                      Key(Qt::Key_Z, Qt::ControlModifier), Keys(Qt::Key_Z, 4, Qt::ControlModifier),
                      Keys(Qt::Key_Y, 5, Qt::ControlModifier), Type(QStringLiteral("x"))});
}

TEST_P(FormulaBoxParity, WordsAndSelections) {
  // Brackets, operators, double blanks and a decimal comma give the word keys many kinds of
  // boundary to stop at, in both directions and with a selection.
  Compare(QStringLiteral("sqrt(abs(x))*cos(3*x)  -  x/5 <= 12,5"),
          {Keys(Qt::Key_Right, 4, Qt::ControlModifier), Keys(Qt::Key_Right, 2, Qt::ControlModifier | Qt::ShiftModifier),
           Keys(Qt::Key_Left, 3, Qt::ShiftModifier), Key(Qt::Key_Left), Key(Qt::Key_End, Qt::ShiftModifier),
           Key(Qt::Key_Home, Qt::ShiftModifier), Key(Qt::Key_Right), Keys(Qt::Key_Right, 6, Qt::ControlModifier),
           Key(Qt::Key_Left, Qt::ControlModifier), Key(Qt::Key_Delete, Qt::ControlModifier),
           Key(Qt::Key_Backspace, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier),
           Keys(Qt::Key_Left, 5, Qt::ControlModifier | Qt::ShiftModifier), Type(QStringLiteral("y")),
           Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Right), Key(Qt::Key_A, Qt::ControlModifier),
           Key(Qt::Key_Delete), Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_Z, Qt::ControlModifier)});
}

TEST_P(FormulaBoxParity, ClipboardKeys) {
  // Uses both sets of clipboard keys, with Ctrl and with Insert or Shift+Delete. The clipboard
  // starts as clip+1 and is changed by the script's own copies, so a wrong copy shows up at the
  // next paste.
  Compare(QStringLiteral("x^2-3*x"),
          {Keys(Qt::Key_Right, 3, Qt::ShiftModifier), Key(Qt::Key_C, Qt::ControlModifier), Key(Qt::Key_End),
           Key(Qt::Key_V, Qt::ControlModifier), Key(Qt::Key_Home), Key(Qt::Key_End, Qt::ShiftModifier),
           Key(Qt::Key_X, Qt::ControlModifier), Key(Qt::Key_V, Qt::ControlModifier), Key(Qt::Key_V, Qt::ControlModifier),
           Keys(Qt::Key_Z, 2, Qt::ControlModifier), Key(Qt::Key_Insert, Qt::ShiftModifier),
           Keys(Qt::Key_Left, 4, Qt::ShiftModifier), Key(Qt::Key_Insert, Qt::ControlModifier),
           Key(Qt::Key_Delete, Qt::ShiftModifier), Key(Qt::Key_Home), Key(Qt::Key_V, Qt::ControlModifier),
           Key(Qt::Key_K, Qt::ControlModifier), Key(Qt::Key_U, Qt::ControlModifier),
           Keys(Qt::Key_Z, 3, Qt::ControlModifier)});
}

TEST_P(FormulaBoxParity, KeysTheBoxLeavesAlone) {
  // The character typed last shows that the box still takes input, and where the caret was left.
  Compare(QStringLiteral("cos(x)"),
          {Key(Qt::Key_Return), Key(Qt::Key_Enter), Key(Qt::Key_Escape), Key(Qt::Key_B, Qt::ControlModifier),
           Key(Qt::Key_F1), Key(Qt::Key_Up), Key(Qt::Key_Down), Key(Qt::Key_PageUp), Key(Qt::Key_End),
           Key(Qt::Key_Insert), Type(QStringLiteral("1"))});
}

TEST_P(FormulaBoxParity, SurrogatePairsAndControlCharacters) {
  // The literal is split after \x01 because the hex escape would otherwise take the following c as
  // one more digit. The smiling face is one character to the user but two UTF-16 units, so Left,
  // Backspace and Delete must not cut it in half.
  Compare(QStringLiteral("a\tb\x01" "c\nd"),
          {Key(Qt::Key_End), Type(QString::fromUtf8("x\xf0\x9f\x98\x80y")), Keys(Qt::Key_Left, 2),
           Key(Qt::Key_Backspace), Key(Qt::Key_Right), Key(Qt::Key_Delete), Keys(Qt::Key_Left, 3, Qt::ControlModifier),
           Key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier)});
}

TEST_P(FormulaBoxParity, AnOverlongTextScrollsAsInQLineEdit) {
  const QString text = Repeat(QStringLiteral("x-x+sin(x)*"), 30);
  // The text has 330 characters, far more than either width shows, so the horizontal scroll
  // position after each step is compared through the pixels.
  Compare(text, {Key(Qt::Key_End), Keys(Qt::Key_Left, 25), Keys(Qt::Key_Left, 25), Key(Qt::Key_Home),
                 Keys(Qt::Key_Right, 30), Keys(Qt::Key_Right, 30), Keys(Qt::Key_Right, 5, Qt::ControlModifier),
                 Key(Qt::Key_End, Qt::ShiftModifier), Key(Qt::Key_Backspace), Keys(Qt::Key_Backspace, 40),
                 Type(QStringLiteral("+cos(x)")), Key(Qt::Key_Home, Qt::ShiftModifier), Key(Qt::Key_Right),
                 Key(Qt::Key_Z, Qt::ControlModifier), Key(Qt::Key_End), Keys(Qt::Key_Backspace, 300)});
}

Step CaretTo(int position) {
  return [=](QWidget* w) {
    // The two classes have only QWidget in common here, so the call is made on the concrete type.
    // A widget that is not a FormulaBox is taken for a QLineEdit without a check.
    if (auto* box = qobject_cast<FormulaBox*>(w))
      box->setCursorPosition(position);
    else
      static_cast<QLineEdit*>(w)->setCursorPosition(position);
  };
}

// Past kWholeLayoutLimit the box lays out only the part it shows. Moved
// through a few thousand characters at a time, it shows every pixel as
// QLineEdit shows them. (Qt lays a long line out in runs of 4096
// characters and kerns no pair across two runs; the box's parts begin
// elsewhere, so the text here has no pair the face kerns.)
TEST_P(FormulaBoxParity, ALongTextLaidOutInPartsLooksAsLaidOutWhole) {
  const QString text = Repeat(QStringLiteral("abs(x)-2*x "), 1800);
  // The text has 11 * 1800 = 19800 characters. If the limit were raised beyond that, the box would
  // lay it out whole and this test would no longer reach the layout in parts.
  ASSERT_GT(text.size(), FormulaBox::kWholeLayoutLimit);
  // The caret is set 3500 characters further on each time, from 3000 to 17000, with edits, drags
  // and undo between the moves, so that parts are laid out at many places and again after a
  // change.
  Compare(text, {Keys(Qt::Key_Right, 45), Keys(Qt::Key_Right, 45), Keys(Qt::Key_Right, 8, Qt::ControlModifier),
                 Keys(Qt::Key_Left, 5, Qt::ShiftModifier), Key(Qt::Key_Left), Click(30), Drag(20, 90), Drag(80, -60),
                 DoubleClick(50), Type(QStringLiteral("п")), CaretTo(3000), Keys(Qt::Key_Left, 30), CaretTo(6500),
                 CaretTo(10000), Keys(Qt::Key_Backspace, 12), CaretTo(13500), Type(QStringLiteral("+cos(x)")),
                 Key(Qt::Key_Z, Qt::ControlModifier), CaretTo(17000), Key(Qt::Key_End), Keys(Qt::Key_Backspace, 20),
                 Keys(Qt::Key_Left, 3, Qt::ControlModifier), Keys(Qt::Key_Left, 200), Drag(60, -30), Key(Qt::Key_Home),
                 Keys(Qt::Key_Right, 30)});
}

// The column of the caret: the one with the longest run of text-coloured
// pixels, longer than any glyph's stem.
int CaretColumn(const QImage& image) {
  int best = -1, bestRun = 0;
  for (int x = 0; x < image.width(); ++x) {
    int run = 0;
    for (int y = 0; y < image.height(); ++y) {
      // The mask drops the alpha byte, so a pixel counts when it is pure black. Any other colour
      // ends the run.
      run = (image.pixel(x, y) & 0xffffff) == 0 ? run + 1 : 0;
      // Strictly longer, so among equal runs the leftmost column wins.
      if (run > bestRun) {
        bestRun = run;
        best = x;
      }
    }
  }
  // A longest run under 9 pixels is taken for a glyph, and -1 says that no caret was found.
  return bestRun >= 9 ? best : -1;
}

// A jump of more than a few thousand characters lays the text out from where
// it lands: the text, the caret and the selection are QLineEdit's, and the
// caret stands in the same column.
TEST_P(FormulaBoxParity, AJumpThroughALongTextLandsAsInQLineEdit) {
  const QString text = Repeat(QStringLiteral("x-x+sin(x)*2 "), 1500);
  const std::vector<Step> steps = {Key(Qt::Key_End), Keys(Qt::Key_Left, 60), Key(Qt::Key_Backspace),
                                   Type(QStringLiteral("y")), Key(Qt::Key_Home), CaretTo(12000),
                                   Keys(Qt::Key_Right, 40), Key(Qt::Key_End, Qt::ShiftModifier), Key(Qt::Key_Delete),
                                   Key(Qt::Key_Z, Qt::ControlModifier), CaretTo(100), Key(Qt::Key_End),
                                   Key(Qt::Key_A, Qt::ControlModifier), Key(Qt::Key_Right)};
  // Run with the focus only, as the caret column is read from the picture and needs a drawn caret.
  const std::vector<Observed> expected = Run<QLineEdit>(text, steps, true);
  const std::vector<Observed> actual = Run<FormulaBox>(text, steps, true);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    Observed a = actual[i];
    // Both sides get the same picture, which takes the pixels out of this comparison. The box's
    // own picture stays in actual[i], where the caret column is read from it below.
    a.pixels = expected[i].pixels;
    EXPECT_EQ(a, expected[i]) << "after step " << i;
    EXPECT_EQ(CaretColumn(actual[i].pixels), CaretColumn(expected[i].pixels)) << "after step " << i;
  }
  // Entry 1 is the state after the End key. Without this check the columns could agree everywhere
  // as -1 on both sides, and the loop would have compared nothing.
  EXPECT_GT(CaretColumn(expected[1].pixels), 0) << "the caret is found";
}

TEST_P(FormulaBoxParity, MouseClicksDragsAndWordSelection) {
  const QString text = Repeat(QStringLiteral("abs(x) - 2*x "), 6);
  // Some drags leave the box: to x = 300, which is outside the narrow box but inside the wide one,
  // to x = -40, and to y = 40 and y = -30, below and above the 21 pixel high box.
  Compare(text, {Click(40), Click(80, Qt::ShiftModifier), Click(20), Drag(15, 70), Drag(70, 5), DoubleClick(30),
                 DoubleClick(55), Drag(30, 300), Drag(60, -40), Drag(40, 50, 40), Drag(40, 50, -30),
                 [](QWidget* w) {
                   // The click comes right after the double click and one pixel beside it, so that
                   // the boxes must agree on whether it still belongs to the same series.
                   QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(25, 10));
                   QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(26, 10));  // a third click
                 },
                 Click(60, Qt::NoModifier, Qt::RightButton), Click(33), Type(QStringLiteral("z"))});
}

TEST_P(FormulaBoxParity, InputMethodCompositions) {
  // The replacement reaches behind the caret. After the commit the text is x+yпривет and two Lefts
  // put the caret at 7; -3 and 2 then name positions 4 and 5, so "ри" gives way to c and x+yпcвет
  // remains. Compositions that are only changed must leave the text as it was.
  Compare(QStringLiteral("x+y"),
          {Key(Qt::Key_End), InputMethod(QStringLiteral("пр"), QString()), InputMethod(QStringLiteral("при"), QString()),
           InputMethod(QString(), QStringLiteral("привет")), Keys(Qt::Key_Left, 2),
           InputMethod(QStringLiteral("ab"), QString()), InputMethod(QString(), QStringLiteral("c"), -3, 2),
           Key(Qt::Key_Z, Qt::ControlModifier)});
}

TEST_P(FormulaBoxParity, FocusByTabSelectsAll) {
  for (const bool tab : {true, false}) {
    QLineEdit reference(&host_);
    FormulaBox box(&host_);
    // A fixed size, whatever the parameter, with one box on top of the other; grab renders each
    // widget by itself, so the overlap does not matter.
    for (QWidget* w : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&box)}) w->setGeometry(10, 10, 121, 21);
    reference.setText(QStringLiteral("tg(x)"));
    // Needed for QLineEdit alone, since the formula box has its caret at the start after setText.
    reference.setCursorPosition(0);
    box.setText(QStringLiteral("tg(x)"));
    reference.show();
    box.show();
    reference.setFocus(tab ? Qt::TabFocusReason : Qt::MouseFocusReason);
    // Picture and selection are taken now, because the next setFocus takes the focus, and with it
    // the caret, away from the reference.
    const QImage expected = reference.grab().toImage();
    const QString expectedSelection = reference.selectedText();
    box.setFocus(tab ? Qt::TabFocusReason : Qt::MouseFocusReason);
    EXPECT_EQ(box.selectedText(), expectedSelection);
    EXPECT_TRUE(box.grab().toImage() == expected) << (tab ? "by Tab" : "by a click");
  }
}

TEST_P(FormulaBoxParity, TheContextMenuOffersWhatQLineEditOffers) {
  const auto entries = [](QMenu* menu) {
    QStringList list;
    for (QAction* a : menu->actions())
      list << (a->isSeparator() ? QStringLiteral("--") : a->text() + (a->isEnabled() ? "" : " (off)"));
    // The caller owns a standard context menu, so it is deleted once its entries have been listed.
    // Each menu is therefore good for one call.
    delete menu;
    return list;
  };
  const struct {
    QString text;
    int selectFrom, selectLength;
    bool edited;
    // The clipboard's text decides whether Paste is enabled, so cases with and without it are
    // needed.
    QString clipboard;
  } cases[] = {
      {QString(), 0, 0, false, QString()},
      {QStringLiteral("x^2"), 0, 0, false, QStringLiteral("clip")},
      {QStringLiteral("x^2"), 1, 2, false, QString()},
      {QStringLiteral("x^2"), 0, 3, true, QStringLiteral("clip")},
  };
  for (const auto& c : cases) {
    QLineEdit reference(&host_);
    FormulaBox box(&host_);
    QApplication::clipboard()->setText(c.clipboard);
    reference.setText(c.text);
    box.setText(c.text);
    // Gives each box something to undo. Only the menus are compared afterwards, not the texts,
    // which need not be equal here.
    if (c.edited) {
      QTest::keyClick(&reference, Qt::Key_Backspace);
      QTest::keyClick(&box, Qt::Key_Backspace);
      Type(QStringLiteral("+1"))(&reference);
      Type(QStringLiteral("+1"))(&box);
    }
    reference.setSelection(c.selectFrom, c.selectLength);
    box.setSelection(c.selectFrom, c.selectLength);
    EXPECT_EQ(entries(box.createStandardContextMenu()), entries(reference.createStandardContextMenu()))
        << c.text.toStdString();
  }
}

TEST_P(FormulaBoxParity, TheInputMethodIsToldWhatQLineEditTellsIt) {
  QLineEdit reference(&host_);
  // The maximum length is one of the answers compared below, so the reference must report the same
  // one as the formula box.
  reference.setMaxLength(std::numeric_limits<int>::max());
  FormulaBox box(&host_);
  for (QWidget* w : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&box)}) w->setGeometry(10, 10, 121, 21);
  reference.show();
  box.show();
  for (const int caret : {0, 2, 7}) {
    reference.setText(QStringLiteral("sin(x)+1"));
    reference.setCursorPosition(0);
    box.setText(QStringLiteral("sin(x)+1"));
    // One character is selected, so that the caret and the anchor are at different places and
    // mixing up their queries would show. Starting at 7 the selection takes the last of the eight
    // characters and ends at the end of the text.
    reference.setSelection(caret, 1);
    box.setSelection(caret, 1);
    (void)reference.grab();
    (void)box.grab();
    // The pictures just taken bring both boxes to their painted state first, since the rectangles
    // depend on how far the text is scrolled.
    for (const Qt::InputMethodQuery query :
         {Qt::ImEnabled, Qt::ImCursorRectangle, Qt::ImAnchorRectangle, Qt::ImFont, Qt::ImCursorPosition,
          Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImMaximumTextLength, Qt::ImAnchorPosition,
          Qt::ImAbsolutePosition, Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor, Qt::ImHints})
      EXPECT_EQ(box.inputMethodQuery(query), reference.inputMethodQuery(query)) << "query " << query << " at " << caret;
  }
  // Equal size hints let a layout treat the formula box as it would a QLineEdit.
  EXPECT_EQ(box.sizeHint(), reference.sizeHint());
  EXPECT_EQ(box.minimumSizeHint(), reference.minimumSizeHint());
}

// What a screen reader asks of the box, it answers as QLineEdit does.
TEST_P(FormulaBoxParity, AScreenReaderIsToldWhatQLineEditTellsIt) {
  QLineEdit reference(&host_);
  reference.setMaxLength(std::numeric_limits<int>::max());
  FormulaBox box(&host_);
  for (QWidget* w : {static_cast<QWidget*>(&reference), static_cast<QWidget*>(&box)}) {
    w->setGeometry(10, 10, GetParam(), 21);
    w->setAccessibleName(QStringLiteral("Формула"));
    w->show();
  }
  const QString text = QStringLiteral("sqrt(abs(x)) * cos(3*x). x/5 <= 12,5");
  reference.setText(text);
  reference.setSelection(5, 3);
  box.setText(text);
  box.setSelection(5, 3);
  // Qt keeps and owns the interfaces, so the test must not delete them.
  QAccessibleInterface* expected = QAccessible::queryAccessibleInterface(&reference);
  QAccessibleInterface* actual = QAccessible::queryAccessibleInterface(&box);
  // Checked before use: the calls below go through these pointers without another test.
  ASSERT_TRUE(expected && actual && actual->textInterface() && actual->editableTextInterface());
  EXPECT_EQ(actual->role(), expected->role());
  EXPECT_EQ(actual->text(QAccessible::Name), expected->text(QAccessible::Name));
  EXPECT_EQ(actual->text(QAccessible::Value), expected->text(QAccessible::Value));
  EXPECT_EQ(actual->state().editable, expected->state().editable);
  EXPECT_EQ(actual->state().selectableText, expected->state().selectableText);
  QAccessibleTextInterface* e = expected->textInterface();
  QAccessibleTextInterface* a = actual->textInterface();
  EXPECT_EQ(a->characterCount(), e->characterCount());
  EXPECT_EQ(a->cursorPosition(), e->cursorPosition());
  EXPECT_EQ(a->selectionCount(), e->selectionCount());
  int es = 0, ee = 0, as = 0, ae = 0;
  e->selection(0, &es, &ee);
  a->selection(0, &as, &ae);
  // Three characters from 5 are selected, so both must answer 5 and 8, the end lying one past the
  // last selected character.
  EXPECT_EQ(std::pair(as, ae), std::pair(es, ee));
  for (const int offset : {0, 3, 12, 20, 35})
    for (const auto type : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                            QAccessible::LineBoundary}) {
      for (int walk = 0; walk < 3; ++walk) {
        // The same question goes to both interfaces: walk 0 asks for the text before the offset, 1
        // for the text after it and 2 for the text at it. The offsets run from the first of the 36
        // characters to the last.
        const auto ask = [&](QAccessibleTextInterface* t, int* s, int* x) {
          return walk == 0 ? t->textBeforeOffset(offset, type, s, x)
                           : walk == 1 ? t->textAfterOffset(offset, type, s, x) : t->textAtOffset(offset, type, s, x);
        };
        EXPECT_EQ(ask(a, &as, &ae), ask(e, &es, &ee)) << offset << " " << type << " " << walk;
        // The bounds are compared as well as the text, since the same word or blank can occur at
        // several places.
        EXPECT_EQ(std::pair(as, ae), std::pair(es, ee)) << offset << " " << type << " " << walk;
      }
    }

  // Edits through the interface are a user's edits: the box can undo them.
  actual->editableTextInterface()->insertText(4, QStringLiteral("h"));
  EXPECT_EQ(box.text(), QStringLiteral("sqrth(abs(x)) * cos(3*x). x/5 <= 12,5"));
  // The first five characters, sqrth, become exp, which leaves exp(abs(x)) at the front; deleting
  // position 0 up to 1 then takes the e away.
  actual->editableTextInterface()->replaceText(0, 5, QStringLiteral("exp"));
  actual->editableTextInterface()->deleteText(0, 1);
  EXPECT_EQ(box.text(), QStringLiteral("xp(abs(x)) * cos(3*x). x/5 <= 12,5"));
  // Three edits need exactly three undos, so each call through the interface must be an undo step
  // of its own.
  box.undo();
  box.undo();
  box.undo();
  EXPECT_EQ(box.text(), text);
  EXPECT_FALSE(a->characterRect(0).isEmpty()) << "a character in view has a place";
}

// In a long text a screen reader's walk looks only around where it starts.
TEST(FormulaBoxAccessibility, WalksInALongTextStayNearTheirStart) {
  FormulaBox box;
  box.resize(121, 21);
  box.show();
  QString text;
  // Each word is x, a digit and a blank, so word i begins at 3 * i and the whole text has 60000
  // characters.
  for (int i = 0; i < 20000; ++i) text += QStringLiteral("x%1 ").arg(i % 10);
  box.setText(text);
  QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(&box)->textInterface();
  int start = 0, end = 0;
  // Offset 30001 lies in word 10000, which begins at 30000 and ends in the digit 10000 % 10 = 0;
  // its bounds leave out the blank.
  EXPECT_EQ(t->textAtOffset(30001, QAccessible::WordBoundary, &start, &end), QStringLiteral("x0"));
  EXPECT_EQ(std::pair(start, end), std::pair(30000, 30002));
  // The last character of the text, a blank: the walk must stop at the end and not look past it.
  EXPECT_EQ(t->textAtOffset(59999, QAccessible::CharBoundary, &start, &end), QStringLiteral(" "));
  EXPECT_EQ(std::pair(start, end), std::pair(59999, 60000));
  EXPECT_TRUE(t->characterRect(50000).isEmpty()) << "far out of view: not laid out";
  // The caret stands at the start after setText, so the first characters are in view and have a
  // rectangle.
  EXPECT_FALSE(t->characterRect(1).isEmpty());
}

// The design width of the box, and its width in the window at the design size.
INSTANTIATE_TEST_SUITE_P(Widths, FormulaBoxParity, ::testing::Values(121, 345));

}  // namespace
}  // namespace plotter::testing
