// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/steering/steering_model.h"

#include <gtest/gtest.h>

#include "models/forms/testing/recording_surface.h"
#include "models/forms/testing/scripted_random.h"

namespace {

using Kind = forms::testing::RecordingSurface::Kind;
using Call = forms::testing::RecordingSurface::Call;

// Runs the steering model against a surface that records its calls and a random source that
// returns listed numbers, so results can be checked exactly without a window. Each test fills
// random.numbers, issues commands and then compares the recorded calls, the coordinates as text
// and the number of reseeds. The picture and the random source are declared before the model
// because it is built on references to them.
class SteeringModelTest : public ::testing::Test {
 protected:
  SteeringModelTest() : model(picture, random) {}

  // Needs at least one recorded call, since back() on an empty list is undefined.
  const Call& Last() { return picture.calls.back(); }
  void ExpectDot(const Call& call, double x, double y, QColor colour) {
    EXPECT_EQ(call.kind, Kind::Dot);
    EXPECT_EQ(call.a, x);
    EXPECT_EQ(call.b, y);
    EXPECT_EQ(call.colour, colour);
  }
  QString ReadX() { return steering::CoordinateText(model.X()); }
  QString ReadY() { return steering::CoordinateText(model.Y()); }

  forms::testing::RecordingSurface picture;
  forms::testing::ScriptedRandom random;
  steering::SteeringModel model;
};

TEST(FieldPlace, WholePartOfTwentyTimesR) {
  // 0.0499 * 20 = 0.998 stays at 0, while 0.05 reaches 1, which pins down the edge between two
  // places.
  struct {
    double r;
    float place;
  } const cases[] = {
      {0.0, 0}, {0.0499, 0}, {0.05, 1}, {0.5, 10}, {0.97, 19},
      {0.99999999999, 19},  // rounds to 1 as a float
      {1.0, 0}, {-0.5, 0},  // outside the generator's range
  };
  for (const auto& c : cases) EXPECT_EQ(steering::FieldPlace(c.r), c.place) << c.r;
}

TEST_F(SteeringModelTest, PointSetsUpTheFieldReseedsAndSetsARedDot) {
  // Each press takes two numbers: 0.5 and 0.26 give 10 and 5 (5.2 cut down), then 0.97 and 0.0
  // give 19 and 0.
  random.numbers = {0.5, 0.26, 0.97, 0.0};
  model.Point();
  // One call for the scale and one for the dot; the scale has to come first for the dot to land in
  // the field.
  ASSERT_EQ(picture.calls.size(), 2u);
  const Call& scale = picture.calls[0];
  EXPECT_EQ(scale.kind, Kind::Scale);
  EXPECT_EQ((std::vector<double>{scale.a, scale.b, scale.c, scale.d}),
            (std::vector<double>{0, 20, 20, 0}));
  ExpectDot(Last(), 10, 5, Qt::red);
  EXPECT_EQ(random.reseeds, 1);
  EXPECT_EQ(ReadX(), QStringLiteral("10"));
  EXPECT_EQ(ReadY(), QStringLiteral("5"));

  // A second press sets the field up again, re-seeds again and starts anew;
  // nothing is cleared.
  model.Point();
  EXPECT_EQ(random.reseeds, 2);
  ASSERT_EQ(picture.calls.size(), 4u);
  EXPECT_EQ(picture.calls[2].kind, Kind::Scale);
  ExpectDot(Last(), 19, 0, Qt::red);
}

TEST_F(SteeringModelTest, ArrowsMoveByOneAndLeaveATrail) {
  random.numbers = {0.5, 0.5};
  model.Point();
  model.Up();
  ExpectDot(Last(), 10, 11, Qt::red);
  model.Left();
  ExpectDot(Last(), 9, 11, Qt::red);
  model.Down();
  model.Down();
  ExpectDot(Last(), 9, 9, Qt::red);
  model.Right();
  ExpectDot(Last(), 10, 9, Qt::red);
  // Point makes two calls, and each of the five arrow presses adds one dot and no new scale.
  EXPECT_EQ(picture.calls.size(), 2u + 5u);
}

TEST_F(SteeringModelTest, MovingPastTheEdgeHasNoLimit) {
  // As a float 0.95 is slightly too small, but 20 times it rounds to exactly 19, the last place in
  // the field.
  random.numbers = {0.95, 0.0};
  model.Point();
  EXPECT_EQ(ReadX(), QStringLiteral("19"));
  model.Right();
  EXPECT_EQ(ReadX(), QStringLiteral("20"));
  model.Right();
  EXPECT_EQ(ReadX(), QStringLiteral("21"));
  ExpectDot(Last(), 21, 0, Qt::red);
  model.Down();
  EXPECT_EQ(ReadY(), QStringLiteral("-1"));
}

TEST_F(SteeringModelTest, ArrowBeforePointLeavesTheOtherCoordinateUnset) {
  model.Right();
  EXPECT_EQ(ReadX(), QStringLiteral("1"));
  // The dot is drawn at y = 0, yet Y itself stays unset, so its text is empty until an up or down
  // arrow is used.
  EXPECT_EQ(ReadY(), QString());
  ASSERT_EQ(picture.calls.size(), 1u);  // no field: the default system
  ExpectDot(Last(), 1, 0, Qt::red);
  model.Down();
  EXPECT_EQ(ReadY(), QStringLiteral("-1"));
  // Only Point reseeds; the arrows use no random numbers.
  EXPECT_EQ(random.reseeds, 0);
}

TEST_F(SteeringModelTest, TargetDrawsTheCircleThenABlackDotOverThePoint) {
  model.Target();  // before "Точка": unset coordinates count as 0
  ASSERT_EQ(picture.calls.size(), 2u);
  const Call& circle = picture.calls[0];
  EXPECT_EQ(circle.kind, Kind::Circle);
  EXPECT_EQ((std::vector<double>{circle.a, circle.b, circle.c}), (std::vector<double>{10, 10, 5}));
  ExpectDot(Last(), 0, 0, Qt::black);
  // Drawing puts 0 in place of an unset coordinate without storing it.
  EXPECT_FALSE(model.X().has_value());
  EXPECT_FALSE(model.Y().has_value());

  // 0.3 and 0.7 give X = 6 and Y = 14. The black dot must follow the point, while the circle stays
  // about (10, 10).
  random.numbers = {0.3, 0.7};
  model.Point();
  model.Target();
  ExpectDot(Last(), 6, 14, Qt::black);
  EXPECT_EQ(ReadX(), QStringLiteral("6"));
}

}  // namespace
