// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "plotter/formula/engine_errors.h"

namespace plotter {
namespace {

// Tests the conversion between numbers and their texts in both directions. Tables pin exact
// results, and printf serves as a second opinion on random bit patterns, curve samples and values
// near powers of ten. A round trip then feeds the output of FormatGeneral to ReadSingle. The
// reading tests expect EConvertError for malformed text and EOverflow for values too large to
// hold.
struct FormatCase {
  double value;
  const char* text;
};

// Fifteen significant digits expose the rounding of a single: 0.1f becomes 0,100000001490116. The
// exponent form starts below 0.0001 and at 1E15, and its exponent has neither a plus sign nor
// leading zeros. Negative zero loses its sign.
TEST(FormatGeneral, WritesTheGeneralFormat) {
  const FormatCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {2, "2"},
      {-20, "-20"},
      {0.5, "0,5"},
      {static_cast<double>(0.1f), "0,100000001490116"},
      {static_cast<double>(-1.5f), "-1,5"},
      {static_cast<double>(0.004f), "0,00400000018998981"},
      {static_cast<double>(1.03f), "1,02999997138977"},
      {static_cast<double>(1.5708f), "1,57079994678497"},
      {static_cast<double>(1.5707964f), "1,57079637050629"},
      {0.0001, "0,0001"},
      {0.00001, "1E-5"},
      {0.000099999, "9,9999E-5"},
      {1.5e20, "1,5E20"},
      {-2.5e-7, "-2,5E-7"},
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E15"},  // rounds up into the exponent form
      {123456789012345678.0, "1,23456789012346E17"},
      {123456789012345.0, "123456789012345"},
      {0.000123456789012345678, "0,000123456789012346"},
      {1.0 / 3.0, "0,333333333333333"},
      {2.0 / 3.0, "0,666666666666667"},
      {100, "100"},
      {static_cast<double>(FLT_MAX), "3,40282346638529E38"},
      {static_cast<double>(std::numeric_limits<float>::denorm_min()), "1,40129846432482E-45"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, ','), c.text) << c.value;
  EXPECT_EQ(FormatGeneral(0.5, '.'), "0.5");
  EXPECT_EQ(FormatGeneral(1.5e20, '.'), "1.5E20");
}

// printf's %.15g has the same digits and the same switch to the exponent
// form; only the layout of the exponent and the separator differ.
std::string FromPrintf(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s(buf);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    // atoi drops the plus sign and the zero padding: 1.5e+20 becomes 1,5E20 and 1e-05 becomes
    // 1E-5.
    const int exponent = std::atoi(s.c_str() + e + 1);
    s = s.substr(0, e) + "E" + std::to_string(exponent);
  }
  return s;
}

TEST(FormatGeneral, AgreesWithFifteenDigitPrintfOnManyValues) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < 200000; ++k) {
    double v;
    if (k % 2 == 0) {
      std::uint32_t bits = static_cast<std::uint32_t>(rng());
      float f;
      std::memcpy(&f, &bits, sizeof f);
      // Zero is left out because printf keeps the sign of -0, and infinities and NaN because it
      // spells them in lower case.
      if (!std::isfinite(f) || f == 0) continue;
      v = f;
    } else {
      std::uint64_t bits = rng();
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v) || v == 0) continue;
    }
    ASSERT_EQ(FormatGeneral(v, ','), FromPrintf(v)) << v;
  }
}

TEST(FormatGeneral, AgreesWithFifteenDigitPrintfWhereCurvesAreSampled) {
  // The x of every sample of a default curve, and values around powers of ten.
  for (int k = 0; k <= 1000; ++k) {
    // At k = 500 the product rounds to 10, so x is a positive zero, which both sides write as 0.
    const float x = -10.0f + 0.02f * static_cast<float>(k);
    ASSERT_EQ(FormatGeneral(x, ','), FromPrintf(x)) << x;
  }
  for (int e = -45; e <= 38; ++e) {
    const float p = std::pow(10.0f, static_cast<float>(e));
    for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, std::numeric_limits<float>::infinity())}) {
      // Stepping down from the smallest denormal gives 0, which is skipped.
      if (v == 0 || !std::isfinite(v)) continue;
      ASSERT_EQ(FormatGeneral(v, ','), FromPrintf(v)) << v;
    }
  }
  // The values ending in .5 are exact in binary, so their fifteenth digit is decided by a true
  // tie. 123456789012345.5 and 123456789012344.5 have an odd and an even last digit, which tells
  // rounding to even from rounding up.
  for (double v : {1e15, 1e15 - 0.5, 1e15 - 0.0625, 999999999999999.5, 0.0001, 0.0001 - 1e-20,
                   0.00009999999999999995, 123456789012345.5, 123456789012344.5}) {
    ASSERT_EQ(FormatGeneral(v, ','), FromPrintf(v)) << v;
  }
}

TEST(FormatGeneral, EverySingleValueReadsBackExactly) {
  // A stride through all bit patterns, denormals and the largest values included.
  for (std::uint64_t bits = 1; bits < 0x7f800000u; bits += 2999) {
    const auto b32 = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &b32, sizeof f);
    for (float v : {f, -f}) {
      ASSERT_EQ(ReadSingle(FormatGeneral(v, ','), ','), v) << FormatGeneral(v, ',');
    }
  }
  // The stride jumps over the largest value, so it gets its own check.
  ASSERT_EQ(ReadSingle(FormatGeneral(FLT_MAX, ','), ','), FLT_MAX);
}

struct ReadCase {
  const char* text;
  double value;
};

// 1E-400 underflows to 0 without an error, and zero digits give 0 however large the exponent is.
TEST(ReadNumber, ReadsNumberTexts) {
  const ReadCase cases[] = {
      {"0", 0},
      {"2", 2},
      {"-20", -20},
      {"+7", 7},
      {"1,5", 1.5},
      {"  1,5  ", 1.5},
      {",5", 0.5},
      {"5,", 5},
      {"1E-5", 1e-5},
      {"1,5E20", 1.5e20},
      {"1,5e+20", 1.5e20},
      {"-2,5E-7", -2.5e-7},
      {"0,100000001490116", 0.100000001490116},
      {"000123", 123},
      {"12345678901234567890", 12345678901234567890.0},
      {"0,000000000000000000000000000001", 1e-30},
      {"1E-400", 0},
      {"0E999999999999999999", 0},
      {"1E308", 1e308},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.text, ','), c.value) << c.text;
  EXPECT_EQ(ReadNumber("1.5", '.'), 1.5);
  // -0 equals 0 in a comparison, so the sign bit is looked at instead.
  EXPECT_TRUE(std::signbit(ReadNumber("-0", ',')));
}

TEST(ReadNumber, RejectsWhatIsNotOneNumber) {
  const char* const texts[] = {
      "",      " ",    ",",      "-",     "+",    "1,2,3", "1.5",  "1 2",  "2  3",
      "E5",    "1E",   "1E+",    "1e-",   "--1",  "+-1",   "1-",   "NAN",  "INF",
      "-INF",  "nan",  "inf",    "0x10",  "1E5,5", "\t1",  "1\t",  "1;",   "(1)",
  };
  // 1.5 fails because the separator here is a comma, and tabs are refused although blanks at the
  // ends are skipped. The quotes make blank texts visible in a failure message.
  for (const char* t : texts) EXPECT_THROW(ReadNumber(t, ','), EConvertError) << '"' << t << '"';
}

TEST(ReadNumber, LongDigitRunsAreRead) {
  const std::string ones(100000, '1');
  EXPECT_THROW(ReadNumber(ones, ','), EOverflow);
  // The digit 1 stands at decimal place 5001, and 10^-5001 times 10^5001 is 1. The exponent has to
  // be joined with the digit position before the range is judged.
  EXPECT_EQ(ReadNumber("0," + std::string(5000, '0') + "1E5001", ','), 1.0);
  EXPECT_EQ(ReadNumber(std::string(300, '0') + "25", ','), 25.0);
}

TEST(ReadSingle, RoundsAndRejectsWhatSinglePrecisionCannotHold) {
  EXPECT_EQ(ReadSingle("0,1", ','), 0.1f);
  EXPECT_EQ(ReadSingle("3,40282346638529E38", ','), FLT_MAX);
  EXPECT_EQ(ReadSingle("3,4028235677973E38", ','), FLT_MAX);  // just below the rounding point
  // The double nearest to this text lies exactly halfway between FLT_MAX and 2^128. The tie goes
  // to the even side, which is 2^128 and out of range.
  EXPECT_THROW(ReadSingle("3,4028235677973366E38", ','), EOverflow);
  EXPECT_THROW(ReadSingle("1E39", ','), EOverflow);
  EXPECT_THROW(ReadSingle("-1E39", ','), EOverflow);
  EXPECT_THROW(ReadSingle("1E400", ','), EOverflow);
  // Below half the smallest denormal the result is 0 without an error.
  EXPECT_EQ(ReadSingle("1E-50", ','), 0.0f);
  EXPECT_THROW(RoundToSingle(1e300L), EOverflow);
  EXPECT_EQ(RoundToSingle(-1.0L), -1.0f);
}

}  // namespace
}  // namespace plotter
