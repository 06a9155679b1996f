// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "plotter/render/render.h"
#include "plotter/state/plot_state.h"

namespace plotter::testing {

// Field for field; a failure names the field.
inline void ExpectSameState(const PlotState& a, const PlotState& b) {
  // EXPECT_EQ, not ASSERT_EQ: the checks go on after a mismatch, so one run reports each field
  // that differs.
  EXPECT_EQ(a.Plotted, b.Plotted);
  EXPECT_EQ(a.WorkText, b.WorkText);
  EXPECT_EQ(a.Formulas, b.Formulas);
  EXPECT_EQ(a.Undefined, b.Undefined);
  EXPECT_EQ(a.TrigMarks, b.TrigMarks);
  EXPECT_EQ(a.Asymptote, b.Asymptote);
  // Floating-point fields compare with ==, without tolerance. 0 and -0 pass as equal, while a NaN
  // fails even against another NaN.
  EXPECT_EQ(a.StepX, b.StepX);
  EXPECT_EQ(a.CurX, b.CurX);
  EXPECT_EQ(a.CurY, b.CurY);
  EXPECT_EQ(a.SelX, b.SelX);
  EXPECT_EQ(a.SelY, b.SelY);
  EXPECT_EQ(a.ScaleX, b.ScaleX);
  EXPECT_EQ(a.ScaleY, b.ScaleY);
  EXPECT_EQ(a.ShiftX, b.ShiftX);
  EXPECT_EQ(a.ShiftY, b.ShiftY);
  EXPECT_EQ(a.OriginX, b.OriginX);
  EXPECT_EQ(a.OriginY, b.OriginY);
  // Colours go channel by channel, so the failure tells which channel is off.
  EXPECT_EQ(a.CurveColor.Red, b.CurveColor.Red);
  EXPECT_EQ(a.CurveColor.Green, b.CurveColor.Green);
  EXPECT_EQ(a.CurveColor.Blue, b.CurveColor.Blue);
  EXPECT_EQ(a.ShadeColor.Red, b.ShadeColor.Red);
  EXPECT_EQ(a.ShadeColor.Green, b.ShadeColor.Green);
  EXPECT_EQ(a.ShadeColor.Blue, b.ShadeColor.Blue);
  EXPECT_EQ(a.FileName, b.FileName);
  EXPECT_EQ(a.FileNamed, b.FileNamed);
  EXPECT_EQ(a.ZoomInArmed, b.ZoomInArmed);
  EXPECT_EQ(a.ZoomOutArmed, b.ZoomOutArmed);
  EXPECT_EQ(a.CentreArmed, b.CentreArmed);
  EXPECT_EQ(a.PickPending, b.PickPending);
  EXPECT_EQ(a.Precision, b.Precision);
}

// The renderer's state passes from one drawing to the next, so two runs with equal PlotState can
// still draw differently later if they differ here. A test of a whole drawing needs this check
// beside ExpectSameState.
inline void ExpectSameRender(const RenderState& a, const RenderState& b) {
  EXPECT_EQ(a.TickStep, b.TickStep);
  EXPECT_EQ(a.FormulaBody, b.FormulaBody);
  EXPECT_EQ(a.PreparedText, b.PreparedText);
  EXPECT_EQ(a.Relation, b.Relation);
  EXPECT_EQ(a.PenUp, b.PenUp);
  EXPECT_EQ(a.DashCounter, b.DashCounter);
  EXPECT_EQ(a.ShadeCounter, b.ShadeCounter);
  EXPECT_EQ(a.XFrom, b.XFrom);
  EXPECT_EQ(a.XTo, b.XTo);
  EXPECT_EQ(a.PointX, b.PointX);
  EXPECT_EQ(a.PointY, b.PointY);
}

}  // namespace plotter::testing
