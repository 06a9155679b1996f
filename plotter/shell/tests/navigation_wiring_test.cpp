// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

#include "plotter/shell/tests/window_fixture.h"

namespace plotter::testing {
namespace {

// Drives the navigation buttons and the graph's clicks through the window and checks the plot
// state, labels and picture that result. A button either arms a mode for later clicks on the graph
// or acts at once, as the pans, resets and origin buttons do. Moving the pointer stores the plot
// point under it in SelX and SelY, and a zoom or centre click then works on that stored point, so
// the tests move before they click. Scale and shifts determine the origin, which a drawing sets
// again; SelectedPixel uses it to find where the stored point has gone.
class NavigationWiringTest : public WindowTest {
 protected:
  bool ZoomOutEnabled() { return Find<QToolButton>("SpeedButton2")->isEnabled(); }
  QPoint Centre() { return QPoint(window->Graph().width() / 2, window->Graph().height() / 2); }
  // Where the last pointer point lies now, in pixels of the graph.
  QPointF SelectedPixel() {
    const PlotState& s = window->State();
    // Pixel rows grow downwards and plot y upwards, hence the minus: at scale 20 the point (1,
    // -0.5) lies 20 right of the origin and 10 below it.
    return QPointF(s.OriginX + s.ScaleX * s.SelX, s.OriginY - s.ScaleY * s.SelY);
  }
  QString Readout() { return Find<QLabel>("coordinat")->text(); }
};

TEST_F(NavigationWiringTest, AClickRightAfterStartOnlyArmsThePick) {
  ClickGraph(QPoint(30, 40));
  // A reference to the live state, so the PickPending check after the move sees the new value.
  const PlotState& s = window->State();
  EXPECT_TRUE(s.PickPending);
  EXPECT_EQ(s.ScaleX, 20.0f);
  EXPECT_EQ(s.ShiftX, 0.0f);
  EXPECT_EQ(s.ShiftY, 0.0f);
  EXPECT_EQ(Find<QLabel>("Label3")->text(), QStringLiteral("Выбранная точка - ")) << "written at the next move";

  MoveOverGraph(PixelOf(1, -0.5));
  const QString picked = Find<QLabel>("Label3")->text();
  // The label repeats the readout of the move, so the point selected is the one moved to, not the
  // pixel (30, 40) that was clicked.
  EXPECT_EQ(picked, QStringLiteral("Выбранная точка - ") + Readout());
  EXPECT_FALSE(s.PickPending);
  MoveOverGraph(QPoint(5, 5));
  EXPECT_EQ(Find<QLabel>("Label3")->text(), picked) << "later moves keep the selected point";
  EXPECT_GE(Find<QLabel>("Label3")->width(), Find<QLabel>("Label3")->sizeHint().width()) << "sized to its text";
}

TEST_F(NavigationWiringTest, ZoomInPutsTheClickedPointAtTheCentre) {
  Click("SpeedButton1");
  EXPECT_FALSE(ZoomOutEnabled());
  const QPoint points[] = {{40, 50}, {300, 60}, {120, 380}};
  float expected = 20;
  for (const QPoint p : points) {
    MoveOverGraph(p);
    const float selX = window->State().SelX;
    const float selY = window->State().SelY;
    // The click changes scale and shifts but must leave SelX and SelY alone; otherwise
    // SelectedPixel below would follow another point.
    ClickGraph(p);
    expected += 20;
    EXPECT_EQ(window->State().ScaleX, expected);
    EXPECT_EQ(window->State().ScaleY, expected);
    EXPECT_EQ(window->State().SelX, selX);
    EXPECT_EQ(window->State().SelY, selY);
    const QPointF at = SelectedPixel();
    EXPECT_NEAR(at.x(), Centre().x(), 0.01);
    EXPECT_NEAR(at.y(), Centre().y(), 0.01);
    EXPECT_TRUE(ZoomOutEnabled());
    // Label2 has several lines and the first holds the scale relative to 20: after the first click
    // 40 / 20 gives 2:1.
    EXPECT_EQ(Find<QLabel>("Label2")->text().section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("Масштаб - %1:1").arg(static_cast<int>(expected / 20)));
  }
  EXPECT_FALSE(window->State().PickPending);
}

TEST_F(NavigationWiringTest, TwoClicksWithoutAMoveZoomAboutTheSamePoint) {
  Click("SpeedButton1");
  MoveOverGraph(QPoint(60, 70));
  const float selX = window->State().SelX;
  ClickGraph(QPoint(60, 70));
  // After the first click another plot point lies under this pixel. With no move in between, the
  // stored point stays and is the one zoomed about again.
  ClickGraph(QPoint(60, 70));
  EXPECT_EQ(window->State().ScaleX, 60.0f);
  EXPECT_EQ(window->State().SelX, selX);
  EXPECT_NEAR(SelectedPixel().x(), Centre().x(), 0.01);
}

TEST_F(NavigationWiringTest, ZoomOutStopsAtTwenty) {
  Click("SpeedButton1");
  MoveOverGraph(QPoint(100, 100));
  ClickGraph(QPoint(100, 100));
  ClickGraph(QPoint(100, 100));
  ASSERT_EQ(window->State().ScaleX, 60.0f);
  Click("SpeedButton2");
  ClickGraph(QPoint(100, 100));
  EXPECT_EQ(window->State().ScaleX, 40.0f);
  EXPECT_TRUE(ZoomOutEnabled());
  ClickGraph(QPoint(100, 100));
  EXPECT_EQ(window->State().ScaleX, 20.0f);
  EXPECT_FALSE(ZoomOutEnabled());
  const float shiftX = window->State().ShiftX;
  const float shiftY = window->State().ShiftY;
  // At the lowest scale a click must not shift the view either, even though the mode stays
  // ZoomOut.
  for (int i = 0; i < 3; ++i) ClickGraph(QPoint(10, 10));
  EXPECT_EQ(window->State().ScaleX, 20.0f);
  EXPECT_EQ(window->State().ShiftX, shiftX);
  EXPECT_EQ(window->State().ShiftY, shiftY);
  EXPECT_EQ(window->State().Mode(), ClickMode::ZoomOut);
}

TEST_F(NavigationWiringTest, ResetScaleKeepsTheShifts) {
  Click("SpeedButton1");
  MoveOverGraph(QPoint(50, 50));
  ClickGraph(QPoint(50, 50));
  const float shiftX = window->State().ShiftX;
  const float shiftY = window->State().ShiftY;
  // With a zero shift the checks below could not tell keeping the shifts from clearing them.
  ASSERT_NE(shiftX, 0.0f);
  Click("SpeedButton3");
  EXPECT_EQ(window->State().ScaleX, 20.0f);
  EXPECT_EQ(window->State().ShiftX, shiftX);
  EXPECT_EQ(window->State().ShiftY, shiftY);
  EXPECT_FALSE(ZoomOutEnabled());
  EXPECT_EQ(window->State().Mode(), ClickMode::ZoomIn);
  EXPECT_EQ(window->State().OriginX, static_cast<float>(Centre().x()) + shiftX) << "redrawn";
}

TEST_F(NavigationWiringTest, ArmingAModeRedrawsNothing) {
  TypeFormula(0, QStringLiteral("x"));
  Click("BuildB");
  window->State().OriginX = -1;  // a drawing would set it again
  // SpeedButton12 comes last because the check after the loop expects the mode it arms, Pick.
  for (const char* arm : {"SpeedButton1", "Button1", "SpeedButton12"}) {
    Click(arm);
    EXPECT_EQ(window->State().OriginX, -1.0f) << arm;
  }
  EXPECT_EQ(window->State().Mode(), ClickMode::Pick);
}

TEST_F(NavigationWiringTest, CentreMovesThePointWithoutZooming) {
  Click("Button1");
  MoveOverGraph(QPoint(40, 300));
  ClickGraph(QPoint(40, 300));
  EXPECT_EQ(window->State().ScaleX, 20.0f);
  EXPECT_NEAR(SelectedPixel().x(), Centre().x(), 0.01);
  EXPECT_NEAR(SelectedPixel().y(), Centre().y(), 0.01);
  EXPECT_FALSE(ZoomOutEnabled());
}

TEST_F(NavigationWiringTest, PansMoveByExactlyTwentyPixels) {
  // A fractional shift first, as a zoom about a point leaves it.
  Click("Button1");
  MoveOverGraph(QPoint(37, 41));
  ClickGraph(QPoint(37, 41));
  const struct {
    const char* button;
    float dx;
    float dy;
  } pans[] = {{"SpeedButton4", 0, 20}, {"SpeedButton7", 0, -20}, {"SpeedButton8", 20, 0}, {"SpeedButton6", -20, 0}};
  for (const auto& pan : pans) {
    // A copy, unlike the reference taken after the click; a reference here would compare the new
    // state with itself.
    const PlotState before = window->State();
    Click(pan.button);
    const PlotState& after = window->State();
    EXPECT_EQ(after.ShiftX, before.ShiftX + pan.dx) << pan.button;
    EXPECT_EQ(after.ShiftY, before.ShiftY + pan.dy) << pan.button;
    // The shift is compared exactly, but the origin is a sum of centre and shift and may round
    // differently, so a few units in the last place are allowed.
    EXPECT_FLOAT_EQ(after.OriginX, before.OriginX + pan.dx) << pan.button << " redraws";
    EXPECT_FLOAT_EQ(after.OriginY, before.OriginY + pan.dy) << pan.button;
    EXPECT_EQ(after.ScaleX, before.ScaleX);
  }
  for (const char* reset : {"SpeedButton5", "SpeedButton9"}) {
    // Moves the view off centre first, so that each reset has a shift to undo.
    Click("SpeedButton4");
    Click(reset);
    EXPECT_EQ(window->State().ShiftX, 0.0f) << reset;
    EXPECT_EQ(window->State().ShiftY, 0.0f) << reset;
    EXPECT_EQ(window->State().OriginX, static_cast<float>(Centre().x()));
  }
}

TEST_F(NavigationWiringTest, LowerLeftOriginOnOddAndEvenHeights) {
  for (int extra = 0; extra < 6; ++extra) {
    const int h = window->Graph().height();
    Click("SpeedButton10");
    EXPECT_EQ(window->State().OriginX, 0.0f);
    // Both cases give an even row: heights 388 and 389 both lead to 368.
    EXPECT_EQ(window->State().OriginY, static_cast<float>(h % 2 == 1 ? h - 21 : h - 20)) << "height " << h;
    // The x axis is drawn along that row.
    EXPECT_EQ(GraphImage().pixel(window->Graph().width() / 2 + 7, h % 2 == 1 ? h - 21 : h - 20) | 0xff000000,
              0xff000000);
    Click("SpeedButton11");
    EXPECT_EQ(window->State().OriginX, 0.0f);
    EXPECT_EQ(window->State().OriginY, static_cast<float>(h / 2));
    // The graph takes 0.8 of the outer height, so five steps of one pixel add 4 to it, in steps of
    // 0 or 1. Both odd and even heights therefore occur.
    GrowBy(0, 1);
  }
}

TEST_F(NavigationWiringTest, TrigMarkingSwitchesItsCaption) {
  auto* button2 = Find<QPushButton>("Button2");
  Click("Button2");
  EXPECT_TRUE(window->State().TrigMarks);
  // The caption names the marking the next click will switch to, not the one in force.
  EXPECT_EQ(button2->text(), QStringLiteral("Обычная разметка"));
  Click("Button2");
  EXPECT_FALSE(window->State().TrigMarks);
  EXPECT_EQ(button2->text(), QStringLiteral("Тригоном.разметка"));
}

TEST_F(NavigationWiringTest, ReadoutOnePixelRightOfTheOrigin) {
  const QPoint origin(static_cast<int>(window->State().OriginX), static_cast<int>(window->State().OriginY));
  MoveOverGraph(origin + QPoint(1, 0));
  EXPECT_EQ(Readout(), QStringLiteral("x:0,0500  y:0,0000"));
  // Two pixels left is -2 / 20 = -0.1, and three pixels down is -3 / 20 = -0.15, since y grows
  // upwards.
  MoveOverGraph(origin + QPoint(-2, 3));
  EXPECT_EQ(Readout(), QStringLiteral("x:-0,1000  y:-0,1500"));
  auto* coordinat = Find<QLabel>("coordinat");
  EXPECT_GE(coordinat->width(), coordinat->sizeHint().width()) << "sized to its text";

  // Scale 60 about the origin: one pixel is a sixtieth.
  Click("SpeedButton1");
  MoveOverGraph(origin);
  ClickGraph(origin);
  ClickGraph(origin);
  ASSERT_EQ(window->State().ScaleX, 60.0f);
  // Read again because the zoom clicks have set the origin anew.
  const QPoint zoomed(static_cast<int>(window->State().OriginX), static_cast<int>(window->State().OriginY));
  MoveOverGraph(zoomed + QPoint(1, 0));
  EXPECT_EQ(Readout(), QStringLiteral("x:0,0167  y:0,0000"));
  EXPECT_EQ(Find<QLabel>("Label3")->text(), QStringLiteral("Выбранная точка - ")) << "zoom clicks select nothing";
}

TEST_F(NavigationWiringTest, ExtremeViewsStillEnd) {
  const char* formulas[] = {"x", "1/x", "sin(x)", ">x", "<=x^2", "sqrt(x)", "tan(x)", "<>x", "ln(x)", "<x*x*x"};
  for (int i = 0; i < 10; ++i) TypeFormula(i, QString::fromLatin1(formulas[i]));
  Find<QLineEdit>("Edit1")->setText(QStringLiteral("10"));
  Click("BuildB");
  Click("SpeedButton1");
  MoveOverGraph(QPoint(2, 2));  // far from the origin
  // Calls the handler directly, without mouse events, so the stored point stays the same and the
  // origin is pushed further out with each zoom.
  for (int i = 0; i < 5000; ++i) window->GraphClick();
  // One step of 20 per call on top of the starting 20 gives 100020, a whole number that a float
  // holds exactly.
  EXPECT_EQ(window->State().ScaleX, 20.0f * 5001);
  ClickGraph(QPoint(2, 2));
  for (const char* pan : {"SpeedButton4", "SpeedButton6", "SpeedButton7", "SpeedButton8", "SpeedButton10"}) Click(pan);
  Find<QLineEdit>("Edit1")->setText(QStringLiteral("1000"));
  Click("BuildB");
  // Without a frame the stored x is about -9.6, which puts the origin nearly a million pixels
  // away. Reaching this line at all shows that the drawings at such a view came to an end.
  EXPECT_TRUE(std::isfinite(window->State().OriginX));
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace plotter::testing
