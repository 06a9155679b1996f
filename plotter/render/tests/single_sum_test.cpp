// SPDX-License-Identifier: GPL-3.0-or-later
// The double forms of the view arithmetic against the long double forms they replace.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "plotter/render/single.h"
#include "plotter/render/single_sum.h"

namespace {

using plotter::detail::Single;
using plotter::detail::SingleOfSum;
using plotter::detail::Trunc;
using plotter::detail::TruncSingle;

std::uint32_t Bits(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

std::uint64_t Bits(double d) {
  std::uint64_t b = 0;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

float FloatFromBits(std::uint32_t b) {
  float f = 0;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Equal bits, or both NaN (a NaN is never drawn).
void ExpectSame(float want, float got, double p, double o) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << p << " + " << o;
    return;
  }
  ASSERT_EQ(Bits(want), Bits(got)) << std::hexfloat << p << " + " << o << " -> " << want << " / " << got;
}

void CheckSum(double p, double o) {
  ExpectSame(Single(static_cast<long double>(p) + static_cast<long double>(o)), SingleOfSum(p, o), p, o);
}

class Values {
 public:
  explicit Values(std::uint32_t seed) : rng_(seed) {}
  // Any float bit pattern: every exponent, subnormals, infinities and NaN.
  float AnyFloat() { return FloatFromBits(static_cast<std::uint32_t>(rng_())); }
  // Mostly view-sized numbers, some of any size.
  float Float() {
    if (rng_() % 4 == 0) return AnyFloat();
    std::uniform_real_distribution<float> near(-2000.0f, 2000.0f);
    return near(rng_);
  }
  // A float close to f: same or a neighbouring exponent, so sums cancel or carry.
  float Near(float f) { return std::ldexp(f, static_cast<int>(rng_() % 60) - 30) * (rng_() % 2 ? 1 : -1); }
  std::uint32_t Next() { return static_cast<std::uint32_t>(rng_()); }

 private:
  std::mt19937 rng_;
};

const std::vector<float>& EdgeFloats() {
  static const std::vector<float> edges = {
      0.0f, -0.0f, 1.0f, -1.0f, 0x1p-24f, 0x1p-25f, 0x1.000002p-24f, FLT_MIN, -FLT_MIN,
      0x1p-149f, -0x1p-149f, FLT_MAX, -FLT_MAX, 0x1.fffffcp127f, 0x1p104f, 0x1p70f, 0x1p75f,
      0x1p23f, -0x1p23f, 8388607.5f, 0.5f, 194.0f, 203.0f, 20.0f, 0.05f, 1e15f, 1e-4f,
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN()};
  return edges;
}

TEST(SingleSum, SumsOfTwoFloatsMatchLongDouble) {
  for (const float a : EdgeFloats())
    for (const float b : EdgeFloats()) CheckSum(a, b);
  Values v(20261222);
  for (int k = 0; k < 2000000; ++k) {
    const float a = v.Float();
    const float b = k % 2 ? v.Float() : v.Near(a);
    CheckSum(a, b);
  }
}

TEST(SingleSum, ProductPlusFloatMatchesLongDouble) {
  // The point mapping: scale * x + origin, the product exact in both.
  Values v(7);
  for (int k = 0; k < 2000000; ++k) {
    const float s = k % 3 ? std::ldexp(1.0f + static_cast<float>(v.Next() % 1000) / 100, static_cast<int>(v.Next() % 20))
                          : v.AnyFloat();
    const float x = v.Float();
    const float o = k % 5 ? v.Float() : v.Near(s * x);
    ExpectSame(Single(static_cast<long double>(s) * x + o),
               SingleOfSum(static_cast<double>(s) * x, o), static_cast<double>(s) * x, o);
    ExpectSame(Single(-static_cast<long double>(s) * x + o),
               SingleOfSum(-static_cast<double>(s) * x, o), -static_cast<double>(s) * x, o);
  }
}

TEST(SingleSum, SumsAtAndNextToFloatMidpointsMatchLongDouble) {
  // The one place where rounding twice could go wrong: sums on or within a few
  // double places of halfway between two floats, and beside FLT_MAX.
  Values v(99);
  for (int k = 0; k < 1000000; ++k) {
    float f = v.AnyFloat();
    if (!std::isfinite(f)) continue;
    f = std::fabs(f);
    const double up = std::nextafter(f, std::numeric_limits<float>::infinity());
    const double mid = (static_cast<double>(f) + up) / 2;  // exact: one more bit
    const float o = k % 2 ? v.Float() : v.Near(f);
    const double offsets[] = {0.0, std::ldexp(mid, -53), -std::ldexp(mid, -53), std::ldexp(mid, -60),
                              -std::ldexp(mid, -70), std::ldexp(mid, -52)};
    for (const double off : offsets) {
      // p = mid + off - o, rounded to a double; the sum lands on or right beside mid.
      const double p = mid + off - o;
      CheckSum(p, o);
      CheckSum(-p, -static_cast<double>(o));
    }
  }
  // Sums just over FLT_MAX that double rounds back onto it but long double does not.
  CheckSum(FLT_MAX, 0x1p70);
  CheckSum(-FLT_MAX, -0x1p70);
  CheckSum(FLT_MAX, 0x1p63);
  CheckSum(FLT_MAX, 0x1p103);
}

TEST(SingleSum, TruncOfAFloatMatchesTheLongDoubleTrunc) {
  Values v(3);
  const auto check = [](float f) {
    const double want = Trunc(f);
    const double got = TruncSingle(f);
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      ASSERT_EQ(Bits(want), Bits(got)) << std::hexfloat << f;
    }
  };
  for (const float f : EdgeFloats()) {
    check(f);
    check(std::nextafter(f, 0.0f));
    check(std::nextafter(f, std::numeric_limits<float>::infinity()));
  }
  for (const float f : {-0.5f, 0.5f, -0.99999994f, 8388607.5f, -8388607.5f, 0x1.fffffep22f})
    check(f);
  for (int k = 0; k < 2000000; ++k) check(k % 2 ? v.AnyFloat() : v.Float());
}

}  // namespace
