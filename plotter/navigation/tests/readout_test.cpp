// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "plotter/navigation/navigation.h"

namespace plotter {
namespace {

struct ReadoutCase {
  float value;
  char separator;
  const char* text;
};

// GoogleTest finds this overload through the namespace of ReadoutCase and uses it to name the
// parameter in its output, instead of dumping the bytes of the struct.
void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.text; }

class FormatReadoutTest : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(FormatReadoutTest, WritesFourDecimals) {
  EXPECT_EQ(FormatReadout(GetParam().value, GetParam().separator), GetParam().text);
}

// 1/60 scales to 166.67 and rounds to 167. For -0.03125 the scaled value is -312.5: floor gives
// -313, which is odd, so the half moves it up to -312. -0.0000499 rounds to a count of 0 and so
// loses its sign. 1e14 still fits the 64-bit count, while 1e15 takes the std::to_chars path.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatReadoutTest,
    ::testing::Values(
        ReadoutCase{0.05f, ',', "0,0500"}, ReadoutCase{1.25f, ',', "1,2500"},
        ReadoutCase{-0.05f, ',', "-0,0500"}, ReadoutCase{0.025f, ',', "0,0250"},
        ReadoutCase{1.0f / 60, ',', "0,0167"}, ReadoutCase{-1.0f / 60, ',', "-0,0167"},
        ReadoutCase{12.3456f, '.', "12.3456"}, ReadoutCase{123456.789f, ',', "123456,7891"},
        // k/32 with odd k are the floats that lie exactly halfway between two
        // ten-thousandths: the half goes to the even neighbour.
        ReadoutCase{0.03125f, ',', "0,0312"}, ReadoutCase{0.09375f, ',', "0,0938"},
        ReadoutCase{0.15625f, ',', "0,1562"}, ReadoutCase{-0.03125f, ',', "-0,0312"},
        ReadoutCase{-0.09375f, ',', "-0,0938"}, ReadoutCase{1.03125f, ',', "1,0312"},
        // No sign on a value that shows as zero.
        ReadoutCase{0.0f, ',', "0,0000"}, ReadoutCase{-0.0f, ',', "0,0000"},
        ReadoutCase{-0.0000499f, ',', "0,0000"}, ReadoutCase{0.0000499f, ',', "0,0000"},
        ReadoutCase{-0.00005001f, ',', "-0,0001"},
        // Large values, within and beyond a 64-bit count of ten-thousandths.
        ReadoutCase{1e14f, ',', "100000000376832,0000"},
        ReadoutCase{1e15f, ',', "999999986991104,0000"},
        ReadoutCase{-std::numeric_limits<float>::max(), ',',
                    "-340282346638528859811704183484516925440,0000"}));

// Neither value passes the finite check, so both go through std::to_chars. Only the presence of
// text is required, not its spelling.
TEST(FormatReadout, NonFiniteValuesGiveSomeText) {
  EXPECT_FALSE(FormatReadout(std::numeric_limits<float>::infinity(), ',').empty());
  EXPECT_FALSE(FormatReadout(std::numeric_limits<float>::quiet_NaN(), ',').empty());
}

// Start view of a 640 x 480 canvas: origin at the centre pixel.
class PointerTest : public ::testing::Test {
 protected:
  // Sets the origin directly, because PointerMoved does not look at the shifts.
  PointerTest() {
    state.OriginX = 320;
    state.OriginY = 240;
  }
  PlotState state;
};

// Pixel (345, 215) is 25 pixels right of and above the origin, so at scale 20 both coordinates are
// 25 / 20 = 1.25.
TEST_F(PointerTest, ReadoutOfPixelsAroundTheOrigin) {
  struct Case {
    int x, y;
    float scale;
    const char* text;
  };
  const Case cases[] = {
      {321, 240, 20, "x:0,0500  y:0,0000"},
      {319, 241, 20, "x:-0,0500  y:-0,0500"},
      {345, 215, 20, "x:1,2500  y:1,2500"},
      {321, 239, 60, "x:0,0167  y:0,0167"},
  };
  for (const Case& c : cases) {
    state.ScaleX = state.ScaleY = c.scale;
    const PointerReadout readout = PointerMoved(state, c.x, c.y, ',');
    EXPECT_EQ(readout.Coordinat, c.text);
    EXPECT_FALSE(readout.Label3.has_value());
  }
  // The state keeps the last case's full float value; the rounding to four decimals affects the
  // text only.
  EXPECT_EQ(state.SelX, 1.0f / 60);
  EXPECT_EQ(state.SelY, 1.0f / 60);
}

// The label takes the position of the move after the click, here (321, 240), not the (10, 10)
// where the clicks happened. That move also clears PickPending, so the following one gives no
// label.
TEST_F(PointerTest, PickWritesLabel3OnceAtTheNextMove) {
  PointerMoved(state, 10, 10, ',');
  EXPECT_FALSE(ApplyGraphClick(state));
  EXPECT_FALSE(ApplyGraphClick(state));  // a second click leaves it armed
  const PointerReadout first = PointerMoved(state, 321, 240, ',');
  ASSERT_TRUE(first.Label3.has_value());
  EXPECT_EQ(*first.Label3, "Выбранная точка - x:0,0500  y:0,0000");
  EXPECT_FALSE(state.PickPending);
  EXPECT_FALSE(PointerMoved(state, 330, 240, ',').Label3.has_value());
}

TEST_F(PointerTest, ViewClicksNeverWriteLabel3) {
  for (void (*arm)(PlotState&) : {ArmZoomIn, ArmCentre, ArmZoomOut}) {
    PlotState s;
    // ArmZoomOut arms only above the smallest scale. At 20 it would leave pick mode on, and the
    // click would set PickPending.
    s.ScaleX = s.ScaleY = 40;
    arm(s);
    PointerMoved(s, 5, 5, ',');
    ApplyGraphClick(s);
    EXPECT_FALSE(s.PickPending);
    EXPECT_FALSE(PointerMoved(s, 6, 6, ',').Label3.has_value());
  }
}

}  // namespace
}  // namespace plotter
