// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"

namespace plotter {
namespace {

// Checks the last stage alone, on postfix texts written by hand. Two parameterised suites cover
// the values with their flags and the errors by kind, and single tests cover the flags given at
// the start, the reading of numbers, the early stop and long texts. Three endings are kept apart:
// a number, an undefined point that returns 0 with one or both flags set, and an EngineError. The
// evaluator sets flags and does not clear them, so each test starts from flags of its own.
enum class Flags { None, Gap, Pole };

struct EvalCase {
  const char* postfix;
  float step;
  float value;
  Flags flags;
};

// GoogleTest finds this by argument-dependent lookup. It quotes the text because the spaces in it,
// leading and trailing ones included, decide how it is read.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << '\'' << c.postfix << "' s=" << c.step; }

class EvalPostfixTest : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvalPostfixTest, ComputesValueAndFlags) {
  const EvalCase& c = GetParam();
  bool undefined = false;
  bool asymptote = false;
  const float value = EvalPostfix(c.postfix, c.step, undefined, asymptote);
  // An exact comparison, so the expected values in the tables are rounded to single precision just
  // as the evaluator rounds them. It does not tell 0 from -0.
  EXPECT_EQ(value, c.value);
  // A pole raises both flags and a gap raises undefined alone, so each pole is also an undefined
  // point.
  EXPECT_EQ(undefined, c.flags != Flags::None);
  EXPECT_EQ(asymptote, c.flags == Flags::Pole);
}

// The step used by nearly all cases. It sets the width of the bands that count as poles: dividing
// by 0,0399 is a pole, dividing by 0,04 gives 25. The band of "ln" is narrower, with 0,004 a pole
// and 0,005 computed.
constexpr float s = 0.04f;

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, EvalPostfixTest,
    ::testing::Values(
        EvalCase{"2 2^ ", s, 4, Flags::None},
        EvalCase{"0 2- ", s, -2, Flags::None},
        EvalCase{"2 3 ^2^ ", s, 64, Flags::None},
        EvalCase{"7 2 3*\\ ", s, 1, Flags::None},
        EvalCase{"0 7 2\\- ", s, -3, Flags::None},
        EvalCase{"2sin  ", s, 0.909297406673431f, Flags::None},
        EvalCase{"2 2log  ", s, 1, Flags::None},
        EvalCase{"2 1log  ", s, 0, Flags::None},
        EvalCase{"1,02999997138977 8log  ", s, 0, Flags::Pole},
        EvalCase{"1 0/ ", s, 0, Flags::Pole},
        EvalCase{"0tg  ", s, 0, Flags::None},
        EvalCase{"0ctg  ", s, 0, Flags::Pole},
        EvalCase{"1,57079994678497tg  ", s, 0, Flags::Pole},
        EvalCase{"1,57070004940033tg  ", s, static_cast<float>(std::tan(1.57070004940033)), Flags::None},
        EvalCase{"0,00400000018998981ln  ", s, 0, Flags::Pole},
        EvalCase{"0 1-ln  ", s, 0, Flags::Gap},
        EvalCase{"0 1-sqrt  ", s, 0, Flags::Gap},
        EvalCase{"2 1SIN + ", s, 2, Flags::None}));

// The stale left operand can be traced in "5 3- + ": the subtraction leaves 2 and its left operand
// 5 stays behind, so the "+" gives 5+2 = 7 and a "-" gives 5-2 = 3. In "2 2* 3(+ " the word "("
// takes the 3, keeps the last result 4 and puts back the 4 below, so the sum is 8. Several
// expected values are computed from a float widened to double, because the evaluator's operands
// have been through single precision first.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, EvalPostfixTest,
    ::testing::Values(
        EvalCase{"3 ", s, 3, Flags::None},
        EvalCase{"0 ", s, 0, Flags::None},
        EvalCase{"3", s, 3, Flags::None},
        EvalCase{"0 7- 2\\ ", s, -3, Flags::None},
        EvalCase{"7,5 2\\ ", s, 3, Flags::None},
        EvalCase{"0 2147483648- 1\\ ", s, -2147483648.0f, Flags::None},
        // the band of "/" is open
        EvalCase{"1 0,04/ ", s, 25, Flags::None},
        EvalCase{"1 0 0,04-/ ", s, -25, Flags::None},
        EvalCase{"1 0,0399/ ", s, 0, Flags::Pole},
        EvalCase{"1 0 0,0399-/ ", s, 0, Flags::Pole},
        // "log": bases near 0 and 1 are poles, arguments near 0 poles, the rest gaps
        EvalCase{"1,04 8log  ", s, 0, Flags::Pole},
        EvalCase{"0,97 8log  ", s, 0, Flags::Pole},
        EvalCase{"0,96 8log  ", s,  // 0.96 in single precision lies just below 1 - s
                 static_cast<float>(std::log(8.0) / std::log(static_cast<double>(0.96f))), Flags::None},
        EvalCase{"0,04 8log  ", s, 0, Flags::Pole},
        EvalCase{"2 0 0,01-log  ", s, 0, Flags::Pole},
        EvalCase{"2 0,04log  ", s,  // a small positive argument is computed
                 static_cast<float>(std::log(static_cast<double>(0.04f)) / std::log(2.0)), Flags::None},
        EvalCase{"2 0 1-log  ", s, 0, Flags::Gap},
        EvalCase{"0 2- 8log  ", s, 0, Flags::Gap},
        EvalCase{"2 8log  ", s, 3, Flags::None},
        EvalCase{"0 1,5- ln  ", s, 0, Flags::Gap},
        EvalCase{"0,001ln  ", s, 0, Flags::Pole},
        EvalCase{"0 0,001-ln  ", s, 0, Flags::Pole},
        EvalCase{"0,005ln  ", s, static_cast<float>(std::log(static_cast<double>(0.005f))), Flags::None},
        EvalCase{"0,003lg  ", s, 0, Flags::Pole},
        EvalCase{"0,005lg  ", s, static_cast<float>(std::log10(static_cast<double>(0.005f))), Flags::None},
        EvalCase{"0 1-lg  ", s, 0, Flags::Gap},
        EvalCase{"1arcsin  ", s, 1.57079637050629f, Flags::None},
        EvalCase{"1,0001arcsin  ", s, 0, Flags::Gap},
        EvalCase{"0 1,0001-arccos  ", s, 0, Flags::Gap},
        EvalCase{"0 1-arccos  ", s, static_cast<float>(std::acos(-1.0)), Flags::None},
        EvalCase{"1arcctg  ", s, static_cast<float>(1.5707963267948966 - std::atan(1.0)), Flags::None},
        // "tg" catches its pole from one side only, for negative n as well
        EvalCase{"0 1,5708-tg  ", s, 0, Flags::Pole},
        EvalCase{"0 1,5707-tg  ", s, static_cast<float>(std::tan(-static_cast<double>(1.5707f))), Flags::None},
        EvalCase{"4,7124tg  ", s, 0, Flags::Pole},  // 3 pi / 2
        EvalCase{"3,1416ctg  ", s, 0, Flags::Pole},
        EvalCase{"0 0,01-ctg  ", s, 0, Flags::Pole},
        // n far beyond 32 bits: even, so computed
        EvalCase{"300000000000000000000000000000000000000tg  ", s,
                 static_cast<float>(std::tan(static_cast<double>(3e38f))), Flags::None},
        EvalCase{"3000000000tg  ", s, static_cast<float>(std::tan(3e9)), Flags::None},
        EvalCase{"3000000000ctg  ", s, 0, Flags::Pole},
        EvalCase{"0 0^ ", s, 1, Flags::None},
        EvalCase{"0 2- 3^ ", s, -8, Flags::None},
        EvalCase{"2 0 1-^ ", s, 0.5f, Flags::None},
        EvalCase{"0 5-abs  ", s, 5, Flags::None},
        EvalCase{"5umin  ", s, -5, Flags::None},
        EvalCase{"0umin  ", s, 0, Flags::None},
        EvalCase{"1th  ", s, static_cast<float>(std::tanh(1.0)), Flags::None},
        EvalCase{"1cth  ", s, static_cast<float>(1 / std::tanh(1.0)), Flags::None},
        EvalCase{"1ch  ", s, static_cast<float>(std::cosh(1.0)), Flags::None},
        // an operator that finds one value uses the stale left operand
        EvalCase{"2 + ", s, 2, Flags::None},
        EvalCase{" 2+ ", s, 2, Flags::None},
        EvalCase{"5 3- + ", s, 7, Flags::None},
        EvalCase{"5 3- - ", s, 3, Flags::None},
        // unknown words keep R and push back the value below their argument
        EvalCase{"5SIN  ", s, 0, Flags::None},
        EvalCase{"2sin(  ", s, 0, Flags::None},
        EvalCase{"2 3 +( ", s, 5, Flags::None},
        EvalCase{"2 2* 3(+ ", s, 8, Flags::None},
        EvalCase{"2 3 4sin  + + ", s,
                 static_cast<float>(2.0 + static_cast<float>(3.0 + static_cast<float>(std::sin(4.0)))),
                 Flags::None}));

// Kept apart from EvalCase because an error leaves no value to compare, and the kind is matched by
// its text.
struct ErrorCase {
  const char* postfix;
  float step;
  const char* kind;
};

class EvalPostfixErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Catches the base class and compares Kind, so one test body serves all error classes.
TEST_P(EvalPostfixErrorTest, FailsWithItsKind) {
  const ErrorCase& c = GetParam();
  bool undefined = false;
  bool asymptote = false;
  try {
    EvalPostfix(c.postfix, c.step, undefined, asymptote);
    // Reached when nothing was thrown. Without it a case that wrongly succeeds would pass
    // unnoticed.
    ADD_FAILURE() << "no error for '" << c.postfix << "'";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.Kind(), c.kind) << '\'' << c.postfix << '\'';
  }
  // These errors come without flags, so a caller can tell a failed evaluation from a gap or a
  // pole.
  EXPECT_FALSE(undefined);
  EXPECT_FALSE(asymptote);
}

// Overflow is judged in single precision: 10^39 fits a double but exceeds the largest float, about
// 3.4e38, and 2^64 times 2^64 is 2^128, just past it. A step of 0 makes the pole band empty, since
// 0 is not smaller than 0, so the division itself fails. "2 3 " ends with two values, which do not
// read as one number.
INSTANTIATE_TEST_SUITE_P(
    Cases, EvalPostfixErrorTest,
    ::testing::Values(
        ErrorCase{"sin  ", s, "ERangeError"},
        ErrorCase{" + ", s, "ERangeError"},
        ErrorCase{"2 3 ", s, "EConvertError"},
        ErrorCase{"", s, "EConvertError"},
        ErrorCase{" ", s, "EConvertError"},
        ErrorCase{"1,2,3 ", s, "EConvertError"},
        ErrorCase{"1,2,3 1+ ", s, "EConvertError"},
        ErrorCase{", ", s, "EConvertError"},
        ErrorCase{"2 0\\ ", s, "EZeroDivide"},
        ErrorCase{"0 0\\ ", s, "EInvalidOp"},
        ErrorCase{"0cth  ", s, "EZeroDivide"},
        ErrorCase{"10000000000 1\\ ", s, "EOverflow"},
        ErrorCase{"2147483647 1\\ ", s, "EOverflow"},  // rounds to 2^31 in single precision
        ErrorCase{"100sh  ", s, "EOverflow"},
        ErrorCase{"1000sh  ", s, "EOverflow"},
        ErrorCase{"0 1000-ch  ", s, "EOverflow"},
        ErrorCase{"10 400^ ", s, "EOverflow"},
        ErrorCase{"10 39^ ", s, "EOverflow"},
        ErrorCase{"0 10- 39^ ", s, "EOverflow"},
        ErrorCase{"18446744073709551616 18446744073709551616* ", s, "EOverflow"},
        ErrorCase{"0,0000000000000000000000000000000000000000001cth  ", s, "EOverflow"},
        ErrorCase{"999999999999999999999999999999999999999999 ", s, "EOverflow"},
        ErrorCase{"999999999999999999999999999999999999999999sin  ", s, "EOverflow"},
        // non-finite powers are pushed and fail when read
        ErrorCase{"0 1- 0,5^ ", s, "EConvertError"},
        ErrorCase{"0 0 1-^ ", s, "EConvertError"},
        ErrorCase{"0 0 1-^ 1+ ", s, "EConvertError"},
        ErrorCase{"0 0 1-^ sin  ", s, "EConvertError"},
        // division by zero that no band catches: a step of 0
        ErrorCase{"1 0/ ", 0, "EZeroDivide"},
        ErrorCase{"0 0/ ", 0, "EInvalidOp"},
        ErrorCase{"0ctg  ", 0, "EZeroDivide"}));

// Starts with both flags set and evaluates a plain number: a reset at the start of an evaluation
// would show here.
TEST(EvalPostfix, NeverClearsTheFlags) {
  bool undefined = true;
  bool asymptote = true;
  EXPECT_EQ(EvalPostfix("2 ", s, undefined, asymptote), 2);
  EXPECT_TRUE(undefined);
  EXPECT_TRUE(asymptote);
  undefined = false;
  asymptote = false;
  // The root of -1 is a gap, so one flag goes up and the other stays clear, which shows that the
  // two are set independently.
  EXPECT_EQ(EvalPostfix("0 1-sqrt  ", s, undefined, asymptote), 0);
  EXPECT_TRUE(undefined);
  EXPECT_FALSE(asymptote);
}

// The two longest runs are the largest float and 2^128; the first must be read and the second must
// overflow. 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds.
TEST(EvalPostfix, ReadsEveryRunOfDigitsAsTheNumberReaderDoes) {
  // Around the limits of the short read: 19 and 20 digits, 2^53 and one
  // above it, the comma at either end, two commas.
  for (const char* run :
       {"1234567890123456789", "12345678901234567890", "1234567890,123456789",
        "1234567890,1234567891", "9007199254740992", "9007199254740993", "0,9007199254740993",
        "18446744073709551616", ",5", "5,", ",", "0000000000000000000000001", "1,2,3", "1,,2",
        "0,100000001490116", "340282346638528859811704183484516925440",
        "340282366920938463463374607431768211456"}) {
    bool undefined = false;
    bool asymptote = false;
    std::string got;
    std::string want;
    try {
      // The added space ends the number as it would in a translated text. The formatted text has
      // more digits than the 9 that tell any two floats apart, so equal texts mean equal values.
      got = FormatGeneral(EvalPostfix(std::string(run) + " ", s, undefined, asymptote), ',');
    } catch (const EngineError& e) {
      got = e.Kind();
    }
    try {
      // Reads the run without the evaluator and gives the expected result. Errors are turned into
      // their kind on both sides, so a run that cannot be read has to fail in the same way.
      want = FormatGeneral(ReadSingle(run, ','), ',');
    } catch (const EngineError& e) {
      want = e.Kind();
    }
    EXPECT_EQ(got, want) << run;
  }
}

TEST(EvalPostfix, StopsAtTheFirstUndefinedPoint) {
  // The rest of the text is not read: no error from what follows.
  bool undefined = false;
  bool asymptote = false;
  // Dividing by 0 is a pole at this step and ends the evaluation with 0. Had the reading gone on,
  // "1,2,3" would have raised EConvertError.
  EXPECT_EQ(EvalPostfix("1 0/ 1,2,3 sin  ", s, undefined, asymptote), 0);
  EXPECT_TRUE(undefined);
  EXPECT_TRUE(asymptote);
}

TEST(EvalPostfix, ReadsEachNumberOnceHoweverOftenItIsPushedBack) {
  // Thousands of one-argument functions above a long number: each pushes it
  // back, and the whole text still takes linear time.
  std::string text = "0," + std::string(50000, '1') + " 2";
  // Each "sin" takes the value on top and puts back the number below it. Reading that number's
  // 50000 digits again for each of the 12000 functions would mean 600 million characters.
  for (int k = 0; k < 12000; ++k) text += "sin ";
  bool undefined = false;
  bool asymptote = false;
  // The sines work on the 2 alone, so the long number is still there at the end, and two values do
  // not read as one.
  EXPECT_THROW(EvalPostfix(text, s, undefined, asymptote), EConvertError);  // two values left
  // The added "+" joins the two values into one result. The second text swaps the 50000 ones for
  // 22, and offset 50002 skips "0," and the ones. Both numbers round to the same float, so the
  // sums must be equal, which shows that the long number survived being put back.
  EXPECT_EQ(EvalPostfix(text + "+ ", s, undefined, asymptote),
            EvalPostfix(text.substr(0, 2) + "1111111111111111111111" + text.substr(50002) + "+ ", s,
                        undefined, asymptote));
}

}  // namespace
}  // namespace plotter
