// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/balltoss/ball_throw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "models/forms/number_text.h"
#include "models/forms/testing/recording_surface.h"

namespace {

using balltoss::ComputeThrow;
using balltoss::Verdict;
using Kind = forms::testing::RecordingSurface::Kind;

// Checks the throw arithmetic, the drawing and the model without opening a window. Tables of
// inputs go through ComputeThrow, whose result is compared as text, as a verdict or as missing.
// DrawThrow and Press run against a recording surface that stores each call in order, so the tests
// can count the calls and read their arguments. The expected values depend on the single-precision
// constants 3.14 and 9.81, and change if either does.
struct ThrowCase {
  const char* name;
  double v0, a, s, h;
  const char* height;  // L in single precision, seven significant digits
  Verdict verdict;
};

// The level throw can be followed by hand: tan 0 is 0 and cos 0 is 1, so L = -9.81 * 900 / (2 *
// 324) = -13.625. At 90 degrees the angle becomes 1.57 rather than pi / 2, so the cosine is about
// 0.0008 instead of 0 and L is huge but finite. With S = 0 both terms vanish and H alone settles
// the verdict.
TEST(ComputeThrow, HeightAtTheWallAndVerdict) {
  const ThrowCase cases[] = {
      {"window example", 18, 35, 30, 1, "0.6959749", Verdict::Hit},
      {"too slow", 10, 45, 30, 1, "-58.24364", Verdict::Short},
      {"too fast", 20, 45, 30, 1, "7.921182", Verdict::Over},
      {"level throw", 18, 0, 30, 1, "-13.625", Verdict::Short},
      {"upright throw, 3.14 is short of pi", 18, 90, 30, 1, "-2.145108E+07", Verdict::Short},
      {"wall at the thrower", 18, 45, 0, 1, "0", Verdict::Hit},
      {"wall at the thrower, target below ground", 18, 45, 0, -1, "0", Verdict::Over},
      {"L equal to H is a hit", 18, 45, 0, 0, "0", Verdict::Hit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shot = ComputeThrow(c.v0, c.a, c.s, c.h);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(forms::SingleToText(shot->height, QLocale::c()), QString::fromLatin1(c.height));
    EXPECT_EQ(shot->verdict, c.verdict);
  }
}

TEST(ComputeThrow, VerdictComparesWithHRoundedToSingle) {
  // L of the example is 0.69597495904866591 before rounding; an H just below
  // it that rounds to the same float makes L equal to H, a hit.
  const float l = ComputeThrow(18, 35, 30, 1)->height;
  // Neighbouring floats near 0.696 lie about 6e-8 apart, so taking off 1e-12 rounds back to l.
  // Comparing with the unrounded H would turn this hit into Over.
  EXPECT_EQ(ComputeThrow(18, 35, 30, static_cast<double>(l) - 1e-12)->verdict, Verdict::Hit);
  EXPECT_EQ(ComputeThrow(18, 35, 30, static_cast<double>(l))->verdict, Verdict::Hit);
  EXPECT_EQ(ComputeThrow(18, 35, 30, 0.69)->verdict, Verdict::Over);
}

TEST(ComputeThrow, FlightIsOneHundredAndOneDotsOverTenSeconds) {
  const auto shot = ComputeThrow(18, 35, 30, 1);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->flight.size(), 101u);
  EXPECT_EQ(shot->flight.front().t, 0.0);
  EXPECT_EQ(shot->flight.front().x, 0.0f);
  EXPECT_EQ(shot->flight.front().y, 0.0f);
  // Adding 0.1 a hundred times falls just short of 10; computing t as i * 0.1 would print 10 here
  // and fail.
  EXPECT_EQ(QString::number(shot->flight.back().t, 'g', 15), QStringLiteral("9.99999999999998"));
  // x = (V0 cos th) t, y = (V0 sin th) t - g t^2 / 2 with th = 0.6105555759535896
  const double theta = 0.6105555759535896;
  const auto& d = shot->flight[10];
  EXPECT_NEAR(d.x, 18 * std::cos(theta) * d.t, 1e-5);
  EXPECT_NEAR(d.y, 18 * std::sin(theta) * d.t - 9.81 * d.t * d.t / 2, 1e-5);
}

// The cases fail at different checks. Speed 0 divides by zero, giving an infinity, or NaN when S
// is 0 too. At 1e40 L is fine and the first dot is 0, but the second is near 8e38, past the float
// limit of 3.4e38. With speed 1e37 and S = 1e39, L is about -49050 and the dots reach only 1e38,
// so S alone is refused.
TEST(ComputeThrow, NoNumberNoThrow) {
  struct Case {
    const char* name;
    double v0, a, s, h;
  } const cases[] = {
      {"speed 0", 0, 35, 30, 1},
      {"speed 0 at the wall, 0/0", 0, 35, 0, 1},
      {"dots beyond single precision", 1e40, 35, 30, 1},
      {"L beyond single precision", 1, 35, 1e30, 1},
      {"distance beyond single precision", 1e37, 0.0, 1e39, 1},
      {"height beyond single precision", 18, 35, 30, 1e39},
      {"infinite angle", 18, HUGE_VAL, 30, 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ComputeThrow(c.v0, c.a, c.s, c.h).has_value()) << c.name;
  }
}

TEST(DrawThrow, DotsThenAxesWithTicksThenTarget) {
  forms::testing::RecordingSurface picture;
  balltoss::DrawThrow(*ComputeThrow(18, 35, 30, 1), picture);
  const auto& calls = picture.calls;
  // scale, 101 dots, x axis, 9 ticks, y axis, 4 ticks, target
  ASSERT_EQ(calls.size(), 1u + 101 + 1 + 2 * 9 + 1 + 2 * 4 + 1);
  EXPECT_EQ(calls[0].kind, Kind::Scale);
  EXPECT_EQ((std::vector<double>{calls[0].a, calls[0].b, calls[0].c, calls[0].d}),
            (std::vector<double>{0, 10, 40, -5}));
  for (size_t i = 1; i <= 101; ++i) {
    ASSERT_EQ(calls[i].kind, Kind::Dot) << i;
    EXPECT_EQ(calls[i].colour, QColor(Qt::black));
  }
  // Index 0 is the scale and 1 to 101 are the dots, so the x axis is call 102. Its ticks fill 103
  // to 120, the y axis is 121, its ticks fill 122 to 129, and the target is 130.
  size_t k = 102;
  EXPECT_EQ(calls[k].kind, Kind::Line);
  EXPECT_EQ(calls[k].c, 40);
  ++k;
  // Each tick makes two calls, a dot and then its number, so k moves by 2. The order matters
  // because Print is given no position of its own.
  for (int i = 0; i <= 40; i += 5, k += 2) {
    EXPECT_EQ(calls[k].kind, Kind::Dot);
    EXPECT_EQ(calls[k].a, i);
    EXPECT_EQ(calls[k].b, 0);
    EXPECT_EQ(calls[k + 1].text, QString::number(i));
  }
  EXPECT_EQ(calls[k].kind, Kind::Line);
  EXPECT_EQ(calls[k].b, -5);
  EXPECT_EQ(calls[k].d, 10);
  ++k;
  for (int i = -5; i <= 10; i += 5, k += 2) {
    EXPECT_EQ(calls[k].a, 0);
    EXPECT_EQ(calls[k].b, i);
    EXPECT_EQ(calls[k + 1].text, QString::number(i));
  }
  const auto& target = calls.back();
  EXPECT_EQ(target.kind, Kind::Line);
  EXPECT_EQ((std::vector<double>{target.a, target.b, target.c, target.d}),
            (std::vector<double>{30, 0, 30, 1}));
}

TEST(BallTossModel, PressReadsTextsAndShowsTheLocaleSeparator) {
  forms::testing::RecordingSurface picture;
  balltoss::BallTossModel model(picture, QLocale(QLocale::Russian, QLocale::Russia),
                                [](const QString& text) { return text.size() <= 9; });
  auto shown = model.Press(QStringLiteral("18"), QStringLiteral("35"), QStringLiteral("30"),
                           QStringLiteral("1"));
  EXPECT_EQ(shown.height, QStringLiteral("0,6959749"));
  EXPECT_EQ(shown.verdict, QStringLiteral("Попадание"));
  const size_t drawn = picture.calls.size();

  // A second press draws over the first; nothing is cleared.
  shown = model.Press(QStringLiteral("20"), QStringLiteral("45"), QStringLiteral("30,0"),
                      QStringLiteral("1"));
  EXPECT_EQ(shown.height, QStringLiteral("7,921182"));
  EXPECT_EQ(shown.verdict, QStringLiteral("Перелет"));
  EXPECT_EQ(picture.calls.size(), 2 * drawn);

  // L is written to fit the room the window gives it, nine characters here.
  shown = model.Press(QStringLiteral("18"), QStringLiteral("90"), QStringLiteral("30"), QStringLiteral("1"));
  // Written with all seven digits, -2,145108E7 takes 11 characters; five digits bring it down to
  // exactly 9.
  EXPECT_EQ(shown.height, QStringLiteral("-2,1451E7"));
  EXPECT_EQ(shown.verdict, QStringLiteral("Недолет"));
  EXPECT_EQ(picture.calls.size(), 3 * drawn);

  // An empty speed box has no throw: both labels empty, nothing drawn.
  shown = model.Press(QString(), QStringLiteral("35"), QStringLiteral("30"), QStringLiteral("1"));
  EXPECT_TRUE(shown.height.isEmpty());
  EXPECT_TRUE(shown.verdict.isEmpty());
  // Press returns before DrawThrow when there is no throw, so the count stays where three good
  // presses left it.
  EXPECT_EQ(picture.calls.size(), 3 * drawn);
}

}  // namespace
