// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

// Checks where the window puts its widgets and what they carry: captions, kinds, icons, fonts,
// menu and tab order. ExpectPlacement reads the geometries live and tests them against the outer
// size and against neighbours it has already read, so the right-hand column hangs on the graph's
// right edge and Label3 on its bottom. The tests that resize call it again after each change, and
// compare with geometries saved beforehand where the amount of movement matters. WindowTest
// supplies the window, the lookup by name and the resizing.
class LayoutTest : public WindowTest {
 protected:
  QRect Geometry(const char* name) {
    // A missing widget yields the null rectangle, 0 x 0 at (0, 0), so the placement checks fail
    // with numbers instead of dereferencing null.
    QWidget* w = Find<QWidget>(name);
    return w ? w->geometry() : QRect();
  }
  // The placement rules, checked against the outer size of the moment.
  void ExpectPlacement() {
    const QSize outer = Outer();
    const QRect graph = Geometry("Graph");
    EXPECT_EQ(graph.topLeft(), QPoint(10, 40));
    // The 25 covers the 10 left of the graph, the 3 between graph and column, and what remains
    // right of the column. At an outer width of 554 the graph is 389 wide, the column spans 402 to
    // 542, and 12 remain.
    EXPECT_EQ(graph.width(), outer.width() - Geometry("Navigation").width() - 25);
    // The cast cuts the fraction off: an outer height of 512 gives 409.6, hence 409.
    EXPECT_EQ(graph.height(), static_cast<int>(outer.height() * 0.8));
    // Computed as x + width because QRect::right() is one pixel less, which would put every gap
    // below off by one.
    const int graphRight = graph.x() + graph.width();
    const int graphBottom = graph.y() + graph.height();

    const QRect items = Geometry("Items");
    const QRect func = Geometry("Func");
    EXPECT_EQ(items.topLeft(), QPoint(10, 10));
    EXPECT_EQ(func.topLeft(), QPoint(items.x() + items.width() + 3, 10));
    EXPECT_EQ(func.x() + func.width(), graphRight) << "the formula box ends where the graph ends";

    const QRect build = Geometry("BuildB");
    const QRect clear = Geometry("ClearB");
    // With the graph ending at 399, BuildB spans 402 to 467 and ClearB starts at 468: a gap of 3
    // before the first button, but of 1 between the two.
    EXPECT_EQ(build, QRect(graphRight + 3, func.y(), 65, func.height()));
    EXPECT_EQ(clear, QRect(build.x() + build.width() + 1, func.y(), 65, func.height()));

    const QRect mash = Geometry("Mash");
    const QRect navigation = Geometry("Navigation");
    const QRect view = Geometry("View");
    const QRect inform = Geometry("Inform");
    EXPECT_EQ(mash, QRect(graphRight + 3, graph.y(), 140, 66));
    // From here down each box starts 3 below the end of the one above. Mash covers 40 to 106, so
    // Navigation starts at 109, View at 273 and Inform at 395, whatever the window's height.
    EXPECT_EQ(navigation, QRect(build.x(), mash.y() + mash.height() + 3, 140, 161));
    EXPECT_EQ(view, QRect(build.x(), navigation.y() + navigation.height() + 3, 140, 119));
    EXPECT_EQ(inform, QRect(build.x(), view.y() + view.height() + 3, view.width(), 70));

    EXPECT_EQ(Geometry("Label3").topLeft(), QPoint(graph.x(), graphBottom));
  }
};

TEST_F(LayoutTest, DesignSizeAndCaption) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Curvenest- New*"));
  EXPECT_EQ(window->centralWidget()->size(), QSize(554, 509));
  // The QByteArray makes this a comparison of the text; two plain char pointers would be compared
  // as addresses.
  EXPECT_EQ(window->metaObject()->className(), QByteArray("TForm2"));
  EXPECT_EQ(window->objectName(), QStringLiteral("Form2"));
  ExpectPlacement();
  // Without a frame the graph is 165 narrower than the window.
  if (Outer().width() == window->width()) {
    EXPECT_EQ(Geometry("Graph").width(), 554 - 165);
  }
}

TEST_F(LayoutTest, GrowingMovesTheColumnAndStretchesTheGraph) {
  const QRect graph0 = Geometry("Graph");
  const QRect mash0 = Geometry("Mash");
  const QRect inform0 = Geometry("Inform");
  const QRect func0 = Geometry("Func");
  const QRect label3 = Geometry("Label3");
  const QSize outer0 = Outer();

  // Width and height grow in separate steps, so that each can be seen to leave the other direction
  // alone.
  GrowBy(100, 0);
  ExpectPlacement();
  EXPECT_EQ(Geometry("Graph").width(), graph0.width() + 100);
  // Func takes the whole 100 because Items, to its left, keeps its place and width.
  EXPECT_EQ(Geometry("Func").width(), func0.width() + 100);
  EXPECT_EQ(Geometry("Mash").topLeft(), mash0.topLeft() + QPoint(100, 0));
  EXPECT_EQ(Geometry("Inform").topLeft(), inform0.topLeft() + QPoint(100, 0));
  EXPECT_EQ(Geometry("Graph").height(), graph0.height());

  GrowBy(0, 100);
  ExpectPlacement();
  EXPECT_EQ(Geometry("Graph").height(), static_cast<int>((outer0.height() + 100) * 0.8));
  // A growth of 100 adds a whole 80 (100 * 0.8), so the cut-off fraction is the same before and
  // after and the difference is exact.
  EXPECT_EQ(Geometry("Graph").height(), graph0.height() + 80);
  EXPECT_EQ(Geometry("Label3").y(), label3.y() + 80);
  EXPECT_EQ(Geometry("Mash").y(), mash0.y()) << "the column stays where it is vertically";
  EXPECT_EQ(Geometry("Inform").y(), inform0.y());
}

TEST_F(LayoutTest, ShrinkingBelowTheGraphLeavesTheWindowUsable) {
  // Without a frame the width rule would give 120 - 140 - 25 = -45 here. ExpectPlacement is
  // therefore left out until the window has grown again; at this size the widths need only not be
  // negative.
  window->resize(120, 60);
  ProcessEvents();
  EXPECT_GE(Geometry("Graph").width(), 0);
  EXPECT_GE(Geometry("Func").width(), 0);
  // Building at this size must not break anything that the growth afterwards relies on.
  Click("BuildB");
  GrowBy(600, 500);
  ExpectPlacement();
}

TEST_F(LayoutTest, ControlsCarryTheirCaptionsAndKinds) {
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {
      {"BuildB", "Строить!"},
      {"ClearB", "Очистить"},
      {"Button1", "Серединная точка"},
      {"Button2", "Тригоном.разметка"},
  };
  for (const auto& b : buttons) {
    auto* button = Find<QPushButton>(b.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
  }
  const struct {
    const char* name;
    const char* caption;
  } groups[] = {{"Mash", "Масштабирование"}, {"Navigation", "Навигация"}, {"View", "Вид"}, {"Inform", "Информация"}};
  for (const auto& g : groups) EXPECT_EQ(Find<QGroupBox>(g.name)->title(), QString::fromUtf8(g.caption)) << g.name;

  auto* items = Find<QComboBox>("Items");
  EXPECT_FALSE(items->isEditable());
  ASSERT_EQ(items->count(), 10);
  EXPECT_EQ(items->itemText(0), QStringLiteral("y1"));
  EXPECT_EQ(items->itemText(9), QStringLiteral("y10"));
  EXPECT_EQ(items->currentIndex(), 0);

  EXPECT_EQ(Find<QLabel>("Label3")->text(), QStringLiteral("Выбранная точка - "));
  EXPECT_EQ(Find<QLabel>("coordinat")->text(), QStringLiteral("coordinat"));
  EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("Точность:"));
  EXPECT_TRUE(Find<FormulaBox>("Func")->text().isEmpty());

  // Speed buttons: their group, their place, 33 x 33 with a 24 x 24 picture.
  const struct {
    const char* name;
    const char* group;
    QPoint place;
  } speed[] = {
      {"SpeedButton1", "Mash", {11, 24}},        {"SpeedButton3", "Mash", {54, 24}},
      {"SpeedButton2", "Mash", {95, 24}},        {"SpeedButton4", "Navigation", {54, 20}},
      {"SpeedButton12", "Navigation", {95, 20}}, {"SpeedButton8", "Navigation", {15, 57}},
      {"SpeedButton5", "Navigation", {54, 57}},  {"SpeedButton6", "Navigation", {95, 57}},
      {"SpeedButton7", "Navigation", {54, 95}},  {"SpeedButton9", "View", {11, 77}},
      {"SpeedButton10", "View", {53, 77}},       {"SpeedButton11", "View", {95, 77}},
  };
  for (const auto& s : speed) {
    auto* button = Find<QToolButton>(s.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget()->objectName(), QString::fromLatin1(s.group)) << s.name;
    // The place is relative to the parent, so it holds inside the group box checked just before,
    // not in the window.
    EXPECT_EQ(button->geometry(), QRect(s.place, QSize(33, 33))) << s.name;
    EXPECT_EQ(button->iconSize(), QSize(24, 24));
    // An icon whose picture file is missing can still be a non-null QIcon; asking for a pixmap
    // shows whether there is a picture.
    EXPECT_FALSE(button->icon().pixmap(24, 24).isNull()) << s.name << ": picture not loaded";
    EXPECT_TRUE(button->text().isEmpty());
  }
  EXPECT_FALSE(Find<QToolButton>("SpeedButton2")->isEnabled()) << "zoom out starts disabled at scale 20";

  const QFont font = window->font();
  // family() gives the name asked for, not the font matched to it, so this does not depend on
  // Tahoma being installed.
  EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
  // pixelSize() is -1 for a font sized in points, so this also fixes the unit. Edit1 below shows
  // that a child widget has the same size.
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_EQ(Find<QLineEdit>("Edit1")->font().pixelSize(), 11);
}

TEST_F(LayoutTest, TheSlotListHasRowsOfTheDesignedHeight) {
  auto* items = Find<QComboBox>("Items");
  ASSERT_NE(items, nullptr);
  items->showPopup();
  ProcessEvents();
  QAbstractItemView* list = items->view();
  ASSERT_TRUE(list->isVisible());
  for (int row = 0; row < items->count(); ++row) {
    const QRect place = list->visualRect(items->model()->index(row, 0));
    EXPECT_EQ(place.height(), 13) << "row " << row;
    // Measured from row 0, so a margin at the top of the list does not matter: row 3 must start 39
    // below it. Equal heights alone would not reveal spacing between rows.
    EXPECT_EQ(place.top(), list->visualRect(items->model()->index(0, 0)).top() + 13 * row) << "row " << row;
  }
  items->hidePopup();
  EXPECT_EQ(items->height(), 21) << "the box itself keeps its height";
}

TEST_F(LayoutTest, MenuHasItsItemsInOrder) {
  auto* bar = Find<QMenuBar>("MainMenu1");
  ASSERT_NE(bar, nullptr);
  const QList<QAction*> top = bar->actions();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->text(), QStringLiteral("Файл"));
  EXPECT_EQ(top[1]->objectName(), QStringLiteral("N6"));
  EXPECT_EQ(top[1]->text(), QStringLiteral("О программе"));
  const QList<QAction*> file = top[0]->menu()->actions();
  const char* names[] = {"N2", "N3", "N4", "N5", "N8", "N7"};
  const char* captions[] = {"Создать", "Открыть", "Сохранить", "Сохранить как...", "", "Выход"};
  // An assertion that stops the test, since the loop below indexes the list up to 5.
  ASSERT_EQ(file.size(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(file[i]->objectName(), QString::fromLatin1(names[i]));
    // N8, at index 4, is the separator; its empty caption just keeps the two arrays in step.
    EXPECT_EQ(file[i]->isSeparator(), i == 4);
    if (i != 4) {
      EXPECT_EQ(file[i]->text(), QString::fromUtf8(captions[i]));
    }
    EXPECT_TRUE(file[i]->shortcut().isEmpty());
  }
}

TEST_F(LayoutTest, TabOrderFollowsTheDesign) {
  const char* chain[] = {"Func", "BuildB", "ClearB", "Items", "Button1", "Edit1", "Button2"};
  QWidget* w = Find<QWidget>(chain[0]);
  for (std::size_t i = 1; i < std::size(chain); ++i) {
    // Skip widgets that take no focus from the keyboard.
    QWidget* next = w->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    ASSERT_NE(next, nullptr);
    // A widget that accepts Tab between two of the names fails here, so the order is checked
    // without gaps from Func to Button2.
    EXPECT_EQ(next->objectName(), QString::fromLatin1(chain[i]));
    w = next;
  }
}

}  // namespace
}  // namespace plotter::testing
