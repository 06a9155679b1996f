// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "plotter/navigation/navigation.h"

namespace plotter {
namespace {

// A canvas of odd size, with DrawGrid's origin rule, so the tests can follow
// where a point is drawn after each view change.
class NavigationTest : public ::testing::Test {
 protected:
  // Integer halving puts the centre pixel at column 320 and row 240, the values the traces below
  // start from.
  static constexpr int kWidth = 641;
  static constexpr int kHeight = 481;

  NavigationTest() { Draw(); }

  // PointerMoved and the two helpers below read OriginX and OriginY, not the shifts, so a test
  // that changes a shift must call this before the next Move. Otherwise the pointer is still
  // measured from the old origin.
  void Draw() {
    state.OriginX = static_cast<float>(kWidth / 2 + static_cast<long double>(state.ShiftX));
    state.OriginY = static_cast<float>(kHeight / 2 + static_cast<long double>(state.ShiftY));
  }
  void Move(int x, int y) { PointerMoved(state, x, y, ','); }
  // Redraws only when ApplyGraphClick reports a changed view, as the window does, so a wrong
  // return value leaves the origin stale and the centring checks fail.
  bool Click() {
    const bool changed = ApplyGraphClick(state);
    if (changed) Draw();
    return changed;
  }
  // Pixel at which a graph point is drawn now.
  double ColumnOf(float x) const { return static_cast<double>(state.OriginX) + state.ScaleX * double{x}; }
  // Rows grow downwards while y grows upwards, hence the minus. This and ColumnOf invert the
  // arithmetic of PointerMoved.
  double RowOf(float y) const { return static_cast<double>(state.OriginY) - state.ScaleY * double{y}; }

  PlotState state;
};

// With no mode armed, the click falls through to the last branch of ApplyGraphClick, which sets
// PickPending and leaves the view alone.
TEST_F(NavigationTest, ClickRightAfterStartOnlyArmsThePick) {
  Move(400, 100);
  EXPECT_FALSE(Click());
  EXPECT_TRUE(state.PickPending);
  EXPECT_EQ(state.ScaleX, 20);
  EXPECT_EQ(state.ShiftX, 0);
  EXPECT_EQ(state.ShiftY, 0);
  EXPECT_FALSE(ZoomOutEnabled(state));
}

// First click traced: pixel (500, 100) at scale 20 is the point (9, 7). At scale 40 the shifts
// become -360 and 280, the origin moves to (-40, 520), and the point is drawn at -40 + 9 * 40 =
// 320 and 520 - 7 * 40 = 240.
TEST_F(NavigationTest, ZoomInClicksStepBy20AndBringTheClickedPointToTheCentre) {
  ArmZoomIn(state);
  const struct {
    int x, y;
  } clicks[] = {{500, 100}, {10, 470}, {320, 240}, {633, 3}};
  float expected = 20;
  for (const auto& click : clicks) {
    expected += 20;
    Move(click.x, click.y);
    const float selX = state.SelX, selY = state.SelY;
    ASSERT_TRUE(Click());
    EXPECT_EQ(state.ScaleX, expected);
    EXPECT_EQ(state.ScaleY, expected);
    // The point and the shift are each rounded to a float, so the pixel is compared with a
    // tolerance.
    EXPECT_NEAR(ColumnOf(selX), kWidth / 2, 1e-3);
    EXPECT_NEAR(RowOf(selY), kHeight / 2, 1e-3);
    EXPECT_TRUE(ZoomOutEnabled(state));
    EXPECT_EQ(state.Mode(), ClickMode::ZoomIn);
  }
}

TEST_F(NavigationTest, ZoomOutFrom60StopsAt20AndThenDoesNothing) {
  ArmZoomIn(state);
  Move(100, 100);
  Click();
  Move(200, 300);
  Click();
  ASSERT_EQ(state.ScaleX, 60);

  ArmZoomOut(state);
  EXPECT_EQ(state.Mode(), ClickMode::ZoomOut);
  Move(50, 60);
  const float selX = state.SelX, selY = state.SelY;
  EXPECT_TRUE(Click());
  EXPECT_EQ(state.ScaleX, 40);
  EXPECT_NEAR(ColumnOf(selX), kWidth / 2, 1e-3);
  EXPECT_NEAR(RowOf(selY), kHeight / 2, 1e-3);
  EXPECT_TRUE(ZoomOutEnabled(state));

  // The pointer has not moved, so this step zooms about the same point and lands on the smallest
  // scale.
  EXPECT_TRUE(Click());
  EXPECT_EQ(state.ScaleX, 20);
  EXPECT_EQ(state.ScaleY, 20);
  EXPECT_FALSE(ZoomOutEnabled(state));

  const PlotState before = state;
  // Selects a different point first: a click that wrongly recentred would now change the shifts
  // compared below.
  Move(600, 400);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Click());
  EXPECT_EQ(state.ScaleX, 20);
  EXPECT_EQ(state.ShiftX, before.ShiftX);
  EXPECT_EQ(state.ShiftY, before.ShiftY);
  EXPECT_EQ(state.Mode(), ClickMode::ZoomOut);  // stays armed, only the button goes grey
  // The zoom-out branch returns before the pick branch, so a refused zoom does not turn into a
  // pick.
  EXPECT_FALSE(state.PickPending);
}

// Shifts are computed afresh from the point and the current scale, not added up. Pixel (520, 130)
// is the point (10, 5.5), so two clicks end at scale 60 with shifts -600 and 330, whatever the
// shifts were after the first.
TEST_F(NavigationTest, TwoZoomClicksWithoutMovingZoomAboutTheSamePoint) {
  ArmZoomIn(state);
  Move(520, 130);
  const float selX = state.SelX, selY = state.SelY;
  Click();
  Click();
  EXPECT_EQ(state.SelX, selX);
  EXPECT_EQ(state.SelY, selY);
  EXPECT_EQ(state.ScaleX, 60);
  EXPECT_EQ(state.ShiftX, static_cast<float>(-static_cast<long double>(selX) * 60));
  EXPECT_EQ(state.ShiftY, static_cast<float>(static_cast<long double>(selY) * 60));
}

// Pixel (37, 411) is the point (-14.15, -8.55), so at scale 20 the shifts become about 283 and
// -171.
TEST_F(NavigationTest, CentreKeepsTheScaleAndCentresThePoint) {
  ArmCentre(state);
  Move(37, 411);
  const float selX = state.SelX, selY = state.SelY;
  EXPECT_TRUE(Click());
  EXPECT_EQ(state.ScaleX, 20);
  EXPECT_NEAR(ColumnOf(selX), kWidth / 2, 1e-3);
  EXPECT_NEAR(RowOf(selY), kHeight / 2, 1e-3);
  EXPECT_FALSE(ZoomOutEnabled(state));
}

// The shifts stay in pixels computed for scale 60, so the point centred before is off centre after
// the reset.
TEST_F(NavigationTest, ResetScaleKeepsThePixelShifts) {
  ArmZoomIn(state);
  Move(601, 77);
  Click();
  Click();
  const float shiftX = state.ShiftX, shiftY = state.ShiftY;
  // With a zero shift the comparison below would also pass if ResetScale cleared it.
  ASSERT_NE(shiftX, 0);
  ResetScale(state);
  EXPECT_EQ(state.ScaleX, 20);
  EXPECT_EQ(state.ScaleY, 20);
  EXPECT_EQ(state.ShiftX, shiftX);
  EXPECT_EQ(state.ShiftY, shiftY);
  EXPECT_FALSE(ZoomOutEnabled(state));
  EXPECT_EQ(state.Mode(), ClickMode::ZoomIn);
}

TEST_F(NavigationTest, ArmingChangesOnlyTheFlags) {
  struct Case {
    std::function<void(PlotState&)> arm;
    float scale;
    ClickMode mode;
  };
  const std::vector<Case> cases = {
      {ArmZoomIn, 20, ClickMode::ZoomIn},   {ArmCentre, 20, ClickMode::Centre},
      {ArmPick, 40, ClickMode::Pick},       {ArmZoomOut, 40, ClickMode::ZoomOut},
      {ArmZoomOut, 20, ClickMode::Pick},  // at 20 the button cannot arm zoom out
  };
  for (const Case& c : cases) {
    PlotState s;
    s.ScaleX = s.ScaleY = c.scale;
    // The last case relies on this: ArmZoomOut at scale 20 must still clear the old mode, which
    // leaves no flag set and so gives Pick.
    s.CentreArmed = true;  // a previous mode, cleared by every button
    s.ShiftX = 3.5f;
    c.arm(s);
    EXPECT_EQ(s.Mode(), c.mode);
    // ApplyGraphClick tests the flags in a fixed order, so with two set the later one would be
    // silently ignored.
    EXPECT_LE(int{s.ZoomInArmed} + int{s.ZoomOutArmed} + int{s.CentreArmed}, 1);
    EXPECT_EQ(s.ScaleX, c.scale);
    EXPECT_EQ(s.ShiftX, 3.5f);
  }
}

// Both starting shifts are binary fractions that a float holds exactly, so the sums can be
// compared for equality. Scale 60 shows that the step is in pixels and does not grow with the
// scale.
TEST_F(NavigationTest, PansMoveByExactly20AndKeepFractions) {
  struct Case {
    void (*pan)(PlotState&);
    float shiftX, shiftY;
  };
  const Case cases[] = {
      {PanUp, 12.375f, -3.5f + 20},
      {PanDown, 12.375f, -3.5f - 20},
      {PanLeft, 12.375f + 20, -3.5f},
      {PanRight, 12.375f - 20, -3.5f},
  };
  for (const Case& c : cases) {
    PlotState s;
    s.ScaleX = s.ScaleY = 60;
    s.ShiftX = 12.375f;
    s.ShiftY = -3.5f;
    c.pan(s);
    EXPECT_EQ(s.ShiftX, c.shiftX);
    EXPECT_EQ(s.ShiftY, c.shiftY);
    EXPECT_EQ(s.ScaleX, 60);
  }
}

// Row 100 shows (240 - 100) / 60 = 2.333 before the pan and (260 - 100) / 60 = 2.667 after it.
TEST_F(NavigationTest, PanAtScale60MovesTheViewAThirdOfAUnit) {
  ArmZoomIn(state);
  Move(kWidth / 2, kHeight / 2);
  Click();
  Click();
  Move(100, 100);
  const float before = state.SelY;
  PanUp(state);
  Draw();
  Move(100, 100);
  EXPECT_NEAR(state.SelY - before, 1.0 / 3, 1e-6);  // the origin moved down: the pixel shows a higher point
}

TEST_F(NavigationTest, CentreViewsClearTheShiftsOnly) {
  for (void (*view)(PlotState&) : {ResetPan, OriginAtCentre}) {
    PlotState s;
    s.ScaleX = s.ScaleY = 80;
    s.ShiftX = -17.25f;
    s.ShiftY = 400;
    view(s);
    EXPECT_EQ(s.ShiftX, 0);
    EXPECT_EQ(s.ShiftY, 0);
    EXPECT_EQ(s.ScaleX, 80);
  }
}

// The lower-left row is twice the halved height less 20. Height 481 gives 240 + 220 = 460, one
// pixel lost to integer halving, and tiny canvases put the origin above the top edge.
TEST_F(NavigationTest, PresetOriginsFollowTheCanvasSize) {
  struct Case {
    int width, height;
    float lowerLeftRow;
  };
  const Case cases[] = {{641, 481, 481 - 21}, {640, 480, 480 - 20}, {1, 2, -18}, {0, 0, -20}};
  for (const Case& c : cases) {
    PlotState s;
    OriginAtLowerLeft(s, c.width, c.height);
    EXPECT_EQ(static_cast<float>(c.width / 2) + s.ShiftX, 0) << c.width;
    EXPECT_EQ(static_cast<float>(c.height / 2) + s.ShiftY, c.lowerLeftRow) << c.height;
    // Runs on the state the lower-left preset left, so the zero ShiftY below shows that the old
    // value is overwritten.
    OriginAtMiddleLeft(s, c.width);
    EXPECT_EQ(static_cast<float>(c.width / 2) + s.ShiftX, 0);
    EXPECT_EQ(s.ShiftY, 0);
  }
}

TEST_F(NavigationTest, TrigMarksToggleBackAndForth) {
  EXPECT_TRUE(ToggleTrigMarks(state));
  EXPECT_TRUE(state.TrigMarks);
  EXPECT_FALSE(ToggleTrigMarks(state));
  EXPECT_FALSE(state.TrigMarks);
}

// Long runs of zooms, resets and pans keep every view value finite and the
// scales whole multiples of 20.
TEST_F(NavigationTest, LongRunsStayFinite) {
  ArmZoomIn(state);
  for (int i = 0; i < 5000; ++i) {
    // Jumps between edges of the canvas, so each zoom is about a point far from the centre.
    Move(i % 2 ? 0 : kWidth - 1, i % 3 ? 0 : kHeight - 1);
    Click();
  }
  EXPECT_EQ(state.ScaleX, 20.0f * 5001);
  EXPECT_TRUE(std::isfinite(state.ShiftX) && std::isfinite(state.ShiftY));

  // Resetting the scale and zooming in at a corner again doubles the offsets
  // each round; they level off at a bound rather than overflow.
  ResetPan(state);
  // Zoom in is still armed. A round turns ShiftX into 2 * (320 + ShiftX), giving 640, 1920, 4480
  // and so on, so 400 rounds go far past the largest float unless the shift is clamped.
  for (int i = 0; i < 400; ++i) {
    ResetScale(state);
    // ResetPan and the scale reset do not move the origin themselves, so it is refreshed before
    // the pointer is read.
    Draw();
    Move(0, 0);
    Click();
  }
  constexpr float kLimit = 1e30f;
  EXPECT_EQ(state.ShiftX, kLimit);
  EXPECT_EQ(state.ShiftY, kLimit);
  Move(kWidth, kHeight);
  EXPECT_TRUE(std::isfinite(state.SelX) && std::isfinite(state.SelY));
  PanRight(state);
  EXPECT_TRUE(std::isfinite(state.ShiftX));

  // Near the largest scale every step still lands on a multiple of 20.
  state.ScaleX = state.ScaleY = 20.0f * 1048570;
  // Six steps reach the largest scale, 20 * 1048576, and the remaining ones are held there.
  for (int i = 0; i < 20; ++i) {
    ZoomInAtPoint(state);
    EXPECT_EQ(std::fmod(state.ScaleX, 20.0f), 0);
    EXPECT_EQ(state.ScaleX, state.ScaleY);
  }
  ZoomOutAtPoint(state);
  EXPECT_EQ(std::fmod(state.ScaleX, 20.0f), 0);
}

}  // namespace
}  // namespace plotter
