// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <random>

#include "plotter/shell/cp1251_text.h"
#include "plotter/shell/qt_seams.h"
#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

// Checks that formula text keeps its CP1251 form on the way from a box to the window's slots, and
// that the drawing follows those slots. The first tests call the conversion functions and drive a
// lone box; the rest work the fixture's window through key events, slot changes, clicks and
// repaints, then read back its State, its widgets and the pixels of its canvas. Some of them write
// State directly to set up a situation. Where a paint or a message box may be queued,
// ProcessEvents has to run before the result is read.
TEST(Cp1251Text, ConvertsBothWaysAndNeverWritesTheSubstituteByte) {
  const struct {
    QString shown;
    std::string bytes;
  } cases[] = {
      {QStringLiteral("sin(x)"), "sin(x)"},
      {QStringLiteral("x+п"), "x+\xef"},
      {QStringLiteral("Ёж€"), "\xa8\xe6\x88"},
      {QStringLiteral("x中y"), "x?y"},
      {QString::fromUtf8("\xf0\x9f\x98\x80"), "?"},  // one character outside the BMP
      {QStringLiteral(""), ""},
  };
  for (const auto& c : cases) {
    const std::string bytes = ToCp1251(c.shown);
    EXPECT_EQ(bytes, c.bytes) << c.shown.toStdString();
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
  }
  // A hex escape runs on through every hex digit after it; the space ends \x88 here.
  EXPECT_EQ(FromCp1251("\xa8\xe6\x88 x"), QStringLiteral("Ёж€ x"));
}

TEST(QtFileFilter, WritesTheToolkitFilterTheQtWay) {
  EXPECT_EQ(QtFileFilter("Проекты CVN|*.cvn"), QStringLiteral("Проекты CVN (*.cvn)"));
  // Labels and patterns alternate between bars: a semicolon inside a pattern list becomes a space,
  // and label-pattern pairs are joined by two semicolons.
  EXPECT_EQ(QtFileFilter("Тексты|*.txt;*.log|Все|*.*"), QStringLiteral("Тексты (*.txt *.log);;Все (*.*)"));
}

// The slot a box stores into, after any edit, is the conversion of the whole
// text, though only the changed part is converted: random edits, surrogate
// pairs, undo groups and pastes over selections among them.
TEST(StoreCp1251, KeepsTheSlotTheConversionOfTheWholeText) {
  FormulaBox box;
  std::string slot;
  QObject::connect(&box, &FormulaBox::textChanged, [&] { StoreCp1251(box, slot); });
  // The fixed seed repeats the same edits on every run with the same standard library, so a
  // failing step can be reached again.
  std::mt19937 random(20240601);
  // Gives 0 to n - 1, so n must be at least 1; a cursor position is therefore drawn with length +
  // 1, which also allows the end of the text.
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Order matters: the default branch below draws only from the first four, which all have CP1251
  // bytes. The pair, 0x1A, the Chinese character and the long run come in through the full draws.
  const QString pieces[] = {QStringLiteral("x"), QStringLiteral("+sin(x)"), QStringLiteral("п"), QStringLiteral(" "),
                            QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("\x1a"), QStringLiteral("中"),
                            QString(3000, QLatin1Char('y'))};
  for (int step = 0; step < 3000; ++step) {
    // Counted in UTF-16 units, so a position drawn from it can fall between the halves of a
    // surrogate pair.
    const int length = static_cast<int>(box.text().size());
    switch (pick(9)) {
      case 0: box.insert(pieces[pick(std::size(pieces))]); break;
      case 1: box.backspace(); break;
      case 2: box.del(); break;
      case 3: box.setCursorPosition(pick(length + 1)); break;
      // The length runs from -20 to 19; a negative one selects leftwards from the start. The next
      // insertion or deletion then replaces or removes the selection.
      case 4: box.setSelection(pick(length + 1), pick(40) - 20); break;
      case 5: box.undo(); break;
      case 6: box.redo(); break;
      case 7: box.cursorWordBackward(true); box.del(); break;
      default:
        // Replacing the whole text also drops the undo history, so it is kept rare, about 17 times
        // in 3000 steps, to leave undo and redo something to work on.
        if (pick(20) == 0) box.setText(pieces[pick(std::size(pieces))] + QStringLiteral("sqrt(x)"));
        else box.insert(pieces[pick(4)]);
    }
    // Stops at the first mismatch, since later steps would start from a slot that is already
    // wrong.
    ASSERT_EQ(slot, ToCp1251(box.text())) << "after step " << step;
  }
  EXPECT_EQ(ToCp1251(QString::fromUtf8("x\xf0\x9f\x98\x80\x1a")), "x??") << "a pair is one character, 0x1A never stored";
}

using FormulaBoxTest = WindowTest;

TEST_F(FormulaBoxTest, EveryKeystrokeIsStoredInTheChosenSlot) {
  auto* func = Find<FormulaBox>("Func");
  const std::string typed = "sin(x)";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    QTest::keyClick(func, typed[i]);
    EXPECT_EQ(window->State().Formulas[0], typed.substr(0, i + 1));
  }
  TypeInto(func, QStringLiteral("+п"));
  EXPECT_EQ(window->State().Formulas[0], "sin(x)+\xef");
  for (std::size_t i = 1; i < window->State().Formulas.size(); ++i) EXPECT_TRUE(window->State().Formulas[i].empty());
}

// Slot 4 starts empty, so this also shows that a change of slot neither carries the old text into
// the new slot nor empties the one left behind.
TEST_F(FormulaBoxTest, ChoosingASlotShowsItsText) {
  TypeFormula(0, QStringLiteral("x^2"));
  auto* items = Find<QComboBox>("Items");
  auto* func = Find<FormulaBox>("Func");
  items->setCurrentIndex(4);
  EXPECT_TRUE(func->text().isEmpty()) << "an empty slot empties the formula box";
  QTest::keyClicks(func, QStringLiteral("<=cos(x)"));
  items->setCurrentIndex(0);
  EXPECT_EQ(func->text(), QStringLiteral("x^2"));
  items->setCurrentIndex(4);
  EXPECT_EQ(func->text(), QStringLiteral("<=cos(x)"));
  EXPECT_EQ(window->State().Formulas[0], "x^2");
  EXPECT_EQ(window->State().Formulas[4], "<=cos(x)");
}

TEST_F(FormulaBoxTest, FirstPaintFillsPrecisionAndInformation) {
  EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), QStringLiteral("1000"));
  EXPECT_EQ(Find<QLabel>("Label2")->text(), QStringLiteral("Масштаб - 1:1\nТочность:1000"));
  EXPECT_EQ(CountPixels(kRed), 0);
  EXPECT_FALSE(window->State().Plotted);
  // The halving is done in integers before the cast: a width of 801 would give 400, not 400.5.
  EXPECT_EQ(window->State().OriginX, static_cast<float>(window->Graph().width() / 2));
}

TEST_F(FormulaBoxTest, BuildDrawsAndClearRemovesTheCurves) {
  TypeFormula(0, QStringLiteral("x"));
  EXPECT_EQ(CountPixels(kRed), 0) << "typing draws nothing";
  Click("BuildB");
  EXPECT_TRUE(window->State().Plotted);
  // y = x through the origin: red across the canvas, and at the origin itself.
  EXPECT_GT(CountPixels(kRed), window->Graph().width() / 2);
  EXPECT_TRUE(ColourNear(PixelOf(2.1, 2.1), kRed));

  Click("ClearB");
  EXPECT_FALSE(window->State().Plotted);
  EXPECT_EQ(CountPixels(kRed), 0);
  EXPECT_EQ(window->State().Formulas[0], "x") << "clearing keeps the formulas";

  Click("BuildB");
  EXPECT_GT(CountPixels(kRed), window->Graph().width() / 2);
}

TEST_F(FormulaBoxTest, ARepaintPlotsOnlyWhilePlotted) {
  TypeFormula(1, QStringLiteral("x"));
  window->Graph().repaint();
  EXPECT_EQ(CountPixels(kBlue), 0);
  Click("BuildB");
  Click("ClearB");
  window->Graph().repaint();
  EXPECT_EQ(CountPixels(kBlue), 0);
  Click("BuildB");
  TypeFormula(1, QStringLiteral("-x"));
  window->Graph().repaint();  // the slot as it stands now
  EXPECT_TRUE(ColourNear(PixelOf(2.1, -2.1), kBlue));
  EXPECT_FALSE(ColourNear(PixelOf(2.1, 2.1), kBlue));
}

TEST_F(FormulaBoxTest, APaintAfterTheProgramDrewOnlyShowsTheImage) {
  TypeFormula(0, QStringLiteral("x"));
  for (void (TForm2::*handler)() : {&TForm2::BuildBClick, &TForm2::Redraw, &TForm2::ClearBClick}) {
    (window.get()->*handler)();
    // No canvas width gives a centre of -1, so the value survives only if the queued paint draws
    // nothing.
    window->State().OriginX = -1;  // any drawing sets it again
    ProcessEvents();
    EXPECT_EQ(window->State().OriginX, -1.0f) << "the paint that shows a drawing must not draw again";
  }
  // OriginX is still -1 from the last pass, so finding the centre afterwards proves that this
  // paint drew.
  window->Graph().repaint();  // a paint the program did not cause draws
  EXPECT_EQ(window->State().OriginX, static_cast<float>(window->Graph().width() / 2));
}

TEST_F(FormulaBoxTest, PrecisionIsReadAndShownBack) {
  auto* edit1 = Find<QLineEdit>("Edit1");
  // The leading zero makes the writing back visible: with 500 typed, the check after the build
  // would pass even if the box were never rewritten.
  edit1->setText(QStringLiteral("0500"));
  EXPECT_EQ(edit1->text(), QStringLiteral("0500")) << "a new precision takes effect at the next drawing";
  Click("BuildB");
  EXPECT_EQ(edit1->text(), QStringLiteral("500"));
  EXPECT_EQ(window->State().Precision, 500);
  EXPECT_EQ(Find<QLabel>("Label2")->text(), QStringLiteral("Масштаб - 1:1\nТочность:500"));
}

TEST_F(FormulaBoxTest, AnAbandonedPlotShowsOneBoxAndClearsPlotted) {
  TypeFormula(0, QStringLiteral("x"));
  TypeFormula(2, QStringLiteral("abc"));
  Click("BuildB");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], kBadFormulaText);
  EXPECT_FALSE(window->State().Plotted);
  EXPECT_GT(CountPixels(kRed), 0) << "curves drawn before the error stay until the next drawing";

  window->Graph().repaint();
  // Delivers anything the repaint may have posted; counting the boxes before this could miss a
  // late one.
  ProcessEvents();
  EXPECT_EQ(boxes.shown.size(), 1u) << "the repaint after it shows no second box";
  EXPECT_EQ(CountPixels(kRed), 0);

  Click("BuildB");
  EXPECT_EQ(boxes.shown.size(), 2u) << "building again reports again until the formula is mended";
  EXPECT_EQ(window->State().Formulas[2], "abc");
}

TEST_F(FormulaBoxTest, AnAbandonedPaintPostsItsBoxAfterThePaint) {
  TypeFormula(0, QStringLiteral("abc"));
  window->State().Plotted = true;  // as if built before the formula was spoiled
  // repaint() runs the paint handler before it returns, without going through the event queue, so
  // the next checks see the state before a posted box can appear.
  window->Graph().repaint();
  EXPECT_TRUE(boxes.shown.empty()) << "no box inside the paint handler";
  EXPECT_FALSE(window->State().Plotted);
  ProcessEvents();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], kBadFormulaText);
  window->Graph().repaint();
  ProcessEvents();
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// Every byte but 0x1A (which the conversion never writes), cycled to the length.
std::string AllBytes(std::size_t length) {
  std::string bytes;
  bytes.reserve(length);
  // Counts the bytes kept, not i, because each round of 256 values yields 255. For 100001 that is
  // 392 full rounds and 41 bytes more, ending at 0x29.
  for (std::size_t i = 0; bytes.size() < length; ++i) {
    const char c = static_cast<char>(i % 256);
    if (c != '\x1a') bytes += c;
  }
  return bytes;
}

TEST_F(FormulaBoxTest, AHundredThousandCharactersGoThroughTheBoxByteForByte) {
  // Well past the 32767 characters a QLineEdit accepts by default, so a box left at that limit
  // would cut the text.
  const std::string bytes = AllBytes(100001);
  window->State().Formulas[3] = bytes;
  auto* items = Find<QComboBox>("Items");
  auto* func = Find<FormulaBox>("Func");
  items->setCurrentIndex(3);
  ASSERT_EQ(func->text().size(), 100001);
  // Compared inside EXPECT_TRUE so that a failure does not print both hundred-thousand-byte
  // strings.
  EXPECT_TRUE(window->State().Formulas[3] == bytes) << "shown and stored back";

  // Choosing a slot leaves the caret at the start, so without this the plus would go in front.
  func->end(false);
  QTest::keyClick(func, Qt::Key_Plus);
  EXPECT_EQ(window->State().Formulas[3], bytes + "+");
  QTest::keyClick(func, Qt::Key_Backspace);
  EXPECT_TRUE(window->State().Formulas[3] == bytes) << "typed and deleted";

  QTest::keyClick(func, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(func, Qt::Key_C, Qt::ControlModifier);
  items->setCurrentIndex(5);
  EXPECT_TRUE(func->text().isEmpty());
  // The clipboard has to carry control characters too, the null byte and line breaks among them.
  QTest::keyClick(func, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(window->State().Formulas[5] == bytes) << "copied and pasted into another slot";
  QTest::keyClick(func, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(window->State().Formulas[5].empty()) << "the paste undone";
  QTest::keyClick(func, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_TRUE(window->State().Formulas[5] == bytes) << "and done again";
}

// A text set by the program shows its start with the caret before it, as the
// edit boxes of the toolkit the window was designed in do; typing goes on there.
TEST_F(FormulaBoxTest, AChosenSlotShowsTheStartOfItsFormula) {
  QString formula;
  // Comes to 550 characters, far more than the 120 the comparison box below is given.
  for (int i = 0; i < 40; ++i) formula += QStringLiteral("sin(x)+%1*x^2-").arg(i);
  window->State().Formulas[1] = ToCp1251(formula);
  auto* items = Find<QComboBox>("Items");
  auto* func = Find<FormulaBox>("Func");
  items->setFocus();  // the slot is chosen there, and the box shows no caret to compare
  items->setCurrentIndex(1);
  EXPECT_EQ(func->cursorPosition(), 0);
  EXPECT_FALSE(func->hasSelectedText());

  // The start of the text, as a box that holds no more than that start shows it.
  FormulaBox start(window.get());
  start.setFont(func->font());
  start.setGeometry(func->geometry());
  start.setText(formula.left(120));
  start.show();
  EXPECT_TRUE(func->grab().toImage() == start.grab().toImage());

  TypeInto(func, QStringLiteral("2*"));
  EXPECT_EQ(window->State().Formulas[1], ToCp1251(QStringLiteral("2*") + formula));
  // Typing moved the caret on from the start, so coming back to this slot shows that it is reset
  // on each choice.
  items->setCurrentIndex(0);
  items->setCurrentIndex(1);
  EXPECT_EQ(func->cursorPosition(), 0) << "again after another slot";
}

}  // namespace
}  // namespace plotter::testing
