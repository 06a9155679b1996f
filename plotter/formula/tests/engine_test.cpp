// SPDX-License-Identifier: GPL-3.0-or-later
// The three stages together: the end-to-end examples, long and hostile
// formulas, and a comparison with the literal text-stack version.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"
#include "plotter/formula/tests/reference_engine.h"

namespace plotter {
namespace {

// Everything one sample shows: the texts, the value, the flags, the error.
struct Sample {
  // The fields are filled in stage order and keep what they got when a later stage throws. With
  // "abc" the prepared text is there and the postfix is empty, which shows that the translation
  // failed and not the evaluation.
  std::string prepared;
  std::string postfix;
  // Empty when a stage threw, which keeps a failed sample apart from an undefined point, whose
  // value is 0 with a flag set.
  std::optional<float> value;
  bool undefined = false;
  bool asymptote = false;
  std::string error;
};

// Takes the stages as callables so that the engine and the reference go through the same steps and
// the same error handling. Any difference between two samples then comes from the stages.
template <typename Prepare, typename Translate, typename Eval>
Sample RunWith(Prepare prepare, Translate translate, Eval eval, std::string_view formula, float x,
               float step) {
  Sample out;
  try {
    out.prepared = prepare(formula, x);
    out.postfix = translate(out.prepared);
    // The flags are passed by reference straight into the sample, so a flag raised before an error
    // would still be seen in the comparison.
    out.value = eval(out.postfix, step, out.undefined, out.asymptote);
  } catch (const EngineError& e) {
    out.error = e.Kind();
  }
  return out;
}

Sample RunEngine(std::string_view formula, float x, float step) {
  // The buffers outlive the call, as a curve's do, so every comparison also
  // shows that no result depends on what they held before.
  static std::string prepared;
  // Static buffers make this function unfit for several threads at once; the tests here call it
  // from one.
  static std::string postfix;
  // The engine's stage writes into a buffer given by the caller, while RunWith expects a returned
  // string. The wrapper bridges the two and returns a copy, so the next call can overwrite the
  // buffer without changing an earlier sample.
  const auto prepare = [](std::string_view f, float v) {
    PrepareFormula(f, v, prepared);
    return prepared;
  };
  const auto translate = [](std::string_view text) {
    InfixToPostfix(text, postfix);
    return postfix;
  };
  return RunWith(prepare, translate, EvalPostfix, formula, x, step);
}

// The reference stages already return their texts, so they need no wrappers.
Sample RunReference(std::string_view formula, float x, float step) {
  return RunWith(reference::PrepareFormula, reference::InfixToPostfix, reference::EvalPostfix,
                 formula, x, step);
}

struct EndToEndCase {
  const char* formula;
  float x;
  const char* prepared;
  const char* postfix;
  const char* value;  // number text of the result
  const char* flags;  // "", "U" or "UA"
  const char* error;  // "" when none
};

class EndToEndTest : public ::testing::TestWithParam<EndToEndCase> {};

// Each stage's text is checked as well as the final value, so a failure names the stage that went
// wrong even when a later one happens to hide it.
TEST_P(EndToEndTest, RunsAllThreeStages) {
  const EndToEndCase& c = GetParam();
  const Sample got = RunEngine(c.formula, c.x, 0.04f);
  EXPECT_EQ(got.prepared, c.prepared);
  EXPECT_EQ(got.postfix, c.postfix);
  EXPECT_EQ(got.error, c.error);
  // The value is compared as number text, so the table can state the rounding to single precision:
  // "pi" gives 3,14159250259399. A missing value becomes the empty string, as the table writes it.
  EXPECT_EQ(got.value ? FormatGeneral(*got.value, ',') : "", c.value);
  EXPECT_EQ(std::string(got.undefined ? "U" : "") + (got.asymptote ? "A" : ""), c.flags);
}

// Powers group from the left: 2^3^2 is 8^2 = 64, not 512. The operator "\\" cuts towards zero, so
// (-7)\\2 is -3, not -4. In "log(x+1;8)" the ";" does not bring the "+" out first, so it adds 1
// and 8, and the result is the base-2 logarithm of 9, about 3,17; bracketing x+1 gives the base-3
// logarithm of 8 instead. In "x*-1" the "*" finds one value and a stale 0, leaving 0-1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndToEndTest,
    ::testing::Values(
        EndToEndCase{"sin(x)+2*x^2", -1.5f, "sin((0-1,5))+2*(0-1,5)^2",
                     "0 1,5-sin 2 0 1,5- 2^*+ ", "3,50250506401062", "", ""},
        EndToEndCase{"log(2;x)", 8, "log(2;(8))", "2 8log  ", "3", "", ""},
        EndToEndCase{"-x^2+sinx", -1.5f, "0-(0-1,5)^2+sin(0-1,5)", "0 0 1,5- 2 ^-0 1,5-sin + ",
                     "-3,24749493598938", "", ""},
        EndToEndCase{"x", 0, "(0)", "0 ", "0", "", ""},
        EndToEndCase{"2^3^2", 0, "2^3^2", "2 3 ^2^ ", "64", "", ""},
        EndToEndCase{"(-7)\\2", 0, "(0-7)\\2", "0 7- 2\\ ", "-3", "", ""},
        EndToEndCase{"-7\\2", 0, "0-7\\2", "0 7 2\\- ", "-3", "", ""},
        EndToEndCase{"2+SIN(x)", 1, "2+SIN((1))", "2 1SIN + ", "2", "", ""},
        EndToEndCase{"log(x;8)", 1.03f, "log((1,02999997138977);8)", "1,02999997138977 8log  ",
                     "0", "UA", ""},
        EndToEndCase{"1/x", 0, "1/(0)", "1 0/ ", "0", "UA", ""},
        EndToEndCase{"tgx", 1.5708f, "tg(1,57079994678497)", "1,57079994678497tg  ", "0", "UA", ""},
        EndToEndCase{"sqrt(x)", -1, "sqrt((0-1))", "0 1-sqrt  ", "0", "U", ""},
        EndToEndCase{"lnx", 0.004f, "ln(0,00400000018998981)", "0,00400000018998981ln  ", "0",
                     "UA", ""},
        EndToEndCase{"2x", 2, "2(2)", "22 ", "22", "", ""},
        EndToEndCase{"x*-1", 2, "(2)*-1", "2  *1- ", "-1", "", ""},
        EndToEndCase{"x+", 2, "(2)+", "2 + ", "2", "", ""},
        EndToEndCase{"+x", 2, "+(2)", " 2+ ", "2", "", ""},
        EndToEndCase{"log(x+1;8)", 2, "log((2)+1;8)", "2 1 8+log  ", "3,16992497444153", "", ""},
        EndToEndCase{"log((x+1);8)", 2, "log(((2)+1);8)", "2 1+ 8log  ", "1,89278924465179", "", ""},
        EndToEndCase{"sin(x", 2, "sin((2)", "2sin(  ", "0", "", ""},
        EndToEndCase{"pi", 0, "3,1415926", "3,1415926 ", "3,14159250259399", "", ""},
        EndToEndCase{"e", 0, "2,7182818", "2,7182818 ", "2,71828174591064", "", ""},
        EndToEndCase{"", 0, "", " ", "", "", "EConvertError"},
        EndToEndCase{"2;3", 0, "2;3", "2 3 ", "", "", "EConvertError"},
        EndToEndCase{"sin()", 0, "sin()", "sin  ", "", "", "ERangeError"},
        EndToEndCase{"abc", 0, "abc", "", "", "", "ERangeError"},
        EndToEndCase{"exp(x)", 2, "2,7182818(2)p((2))", "2,718281822p  ", "0", "", ""},
        EndToEndCase{"1,2,3", 0, "1,2,3", "1,2,3 ", "", "", "EConvertError"},
        EndToEndCase{"x\\0", 2, "(2)\\0", "2 0\\ ", "", "", "EZeroDivide"},
        EndToEndCase{"cth(x)", 0, "cth((0))", "0cth  ", "", "", "EZeroDivide"},
        EndToEndCase{"sh(100)", 0, "sh(100)", "100sh  ", "", "", "EOverflow"},
        EndToEndCase{"10^400", 0, "10^400", "10 400^ ", "", "", "EOverflow"},
        EndToEndCase{"0^(-1)", 0, "0^(0-1)", "0 0 1-^ ", "", "", "EConvertError"},
        EndToEndCase{"(-8)^(1/3)", 0, "(0-8)^(1/3)", "0 8- 1 3/^ ", "", "", "EConvertError"},
        EndToEndCase{"1000000000000000000000000000000000000000+x", 0,
                     "1000000000000000000000000000000000000000+(0)",
                     "1000000000000000000000000000000000000000 0+ ", "", "", "EOverflow"},
        EndToEndCase{"1E5", 0, "1E5", "", "", "", "ERangeError"},
        EndToEndCase{"umin(x)", 0, "umin((0))", "0umin  ", "0", "", ""},
        EndToEndCase{"x\\0,5", 3e9f, "(3000000000)\\0,5", "3000000000 0,5\\ ", "", "",
                     "EOverflow"}));

TEST(Engine, AgreesWithTheLiteralTextStacksOnRandomFormulas) {
  // Pieces of the language, pieces of malformed formulas and odd bytes.
  const char* const pieces[] = {
      "x", "x", "x", "pi", "e", "1", "2", "0", "10", "0,5", "1.5", ",", ".", "+", "-", "-", "*",
      "/", "^", "\\", "(", "(", ")", ")", ";", " ", " ", "sin", "cos", "tg", "ctg", "arcsin",
      "arccos", "arctg", "arcctg", "ch", "sh", "th", "cth", "ln", "lg", "sqrt", "abs", "umin",
      "log(", "SIN", "X", "(-", "00", "999999999999", "\x01", "\xff", "[", "=", "E", "sin(",
  };
  const float xs[] = {0, 1, -1, 2, -1.5f, 0.1f, 0.004f, 1.5708f, -20, 123.456f, 1e-5f, -3e9f};
  const float steps[] = {0.04f, 0.02f, 0, 0.5f};
  std::mt19937 rng(12345);
  for (int k = 0; k < 30000; ++k) {
    std::string formula;
    // Between 0 and 11 pieces, so the empty formula is drawn too.
    const int count = static_cast<int>(rng() % 12);
    for (int p = 0; p < count; ++p) formula += pieces[rng() % std::size(pieces)];
    const float x = xs[rng() % std::size(xs)];
    const float step = steps[rng() % std::size(steps)];
    const Sample got = RunEngine(formula, x, step);
    const Sample want = RunReference(formula, x, step);
    // Compared in stage order and with ASSERT, so the first message belongs to the earliest stage
    // that differs and later differences that merely follow from it are not reported.
    ASSERT_EQ(got.prepared, want.prepared) << formula;
    ASSERT_EQ(got.postfix, want.postfix) << formula;
    ASSERT_EQ(got.error, want.error) << formula << " x=" << x;
    // Both must agree on having a value before the next step reads want.value, since the check
    // there looks at got alone.
    ASSERT_EQ(got.value.has_value(), want.value.has_value()) << formula;
    if (got.value) {
      // A byte comparison tells 0 from -0 and accepts a NaN that equals the other bit for bit;
      // "==" would do neither.
      ASSERT_EQ(std::memcmp(&*got.value, &*want.value, sizeof(float)), 0) << formula;
    }
    ASSERT_EQ(got.undefined, want.undefined) << formula;
    ASSERT_EQ(got.asymptote, want.asymptote) << formula;
  }
}

TEST(Engine, AgreesWithTheLiteralTextStacksOnRandomPostfixTexts) {
  // Postfix texts no translation would give: spaces in odd places, words
  // between numbers, operators with no operands.
  const char* const pieces[] = {"1", "2", "0", ",", "5,5", " ", " ", "  ", "+", "-", "*", "/",
                                "^", "\\", "sin", "log", "SIN", "(", "ln", "sqrt", "1,2,3", "E"};
  std::mt19937 rng(99);
  // Calls the two evaluators directly, since texts of this kind have to skip the preparation and
  // the translation. The error handling is repeated here because RunWith covers just the full
  // chain.
  for (int k = 0; k < 30000; ++k) {
    std::string text;
    const int count = static_cast<int>(rng() % 14);
    for (int p = 0; p < count; ++p) text += pieces[rng() % std::size(pieces)];
    Sample got;
    Sample want;
    try {
      got.value = EvalPostfix(text, 0.04f, got.undefined, got.asymptote);
    } catch (const EngineError& e) {
      got.error = e.Kind();
    }
    try {
      want.value = reference::EvalPostfix(text, 0.04f, want.undefined, want.asymptote);
    } catch (const EngineError& e) {
      want.error = e.Kind();
    }
    ASSERT_EQ(got.error, want.error) << '\'' << text << '\'';
    ASSERT_EQ(got.value.has_value(), want.value.has_value()) << '\'' << text << '\'';
    if (got.value) {
      ASSERT_EQ(std::memcmp(&*got.value, &*want.value, sizeof(float)), 0) << text;
    }
    ASSERT_EQ(got.undefined, want.undefined) << text;
    ASSERT_EQ(got.asymptote, want.asymptote) << text;
  }
}

TEST(Engine, NoByteCrashesOrHangsAnyStage) {
  // The string keeps its length of two and has its bytes replaced, so all 65536 pairs are tried,
  // the zero byte included.
  std::string formula(2, '\0');
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      formula[0] = static_cast<char>(first);
      formula[1] = static_cast<char>(second);
      // The result is dropped on purpose. RunWith catches EngineError, so any other exception, a
      // crash or a hang is what would make this test fail.
      RunEngine(formula, 1, 0.04f);
    }
  }
  std::mt19937 rng(2024);
  for (int k = 0; k < 20000; ++k) {
    std::string random(rng() % 40, '\0');
    for (char& c : random) c = static_cast<char>(rng() % 256);
    // Up to 39 random bytes go through the whole chain first. A failure in an early stage would
    // keep them from the evaluator, so they are also given to it directly below.
    RunEngine(random, -2.5f, 0.04f);
    bool undefined = false;
    bool asymptote = false;
    // An EngineError is an allowed answer to random bytes, hence the empty handler; other
    // exceptions pass through and fail the test.
    try {
      EvalPostfix(random, 0.04f, undefined, asymptote);
    } catch (const EngineError&) {
    }
  }
}

TEST(Engine, LongFormulasPassAllStages) {
  // Each piece is 13 characters long, and the loop stops at the first length of at least 100000: 1
  // + 13*7693 = 100010.
  std::string formula = "x";
  while (formula.size() < 100000) formula += "+sin(x)*2-x/3";
  const Sample got = RunEngine(formula, 0.5f, 0.04f);
  EXPECT_EQ(got.error, "");
  // Guards the dereference below. The tolerance there follows from the rounding: the sum stays
  // below 8192, where one rounding is off by at most 2^-12, and two roundings for each of 7693
  // pieces come to about 3.8.
  ASSERT_TRUE(got.value.has_value());
  // 7693 pieces; the running sum is rounded to single precision at every step
  EXPECT_NEAR(*got.value, 0.5 + 7693 * (std::sin(0.5) * 2 - 0.5 / 3), 5.0);

  // The "-" directly after a bracket gets a 0 in front, and the brackets leave nothing in the
  // postfix text, so 10000 levels shrink to "0 2- ".
  const std::string nested = std::string(10000, '(') + "-x" + std::string(10000, ')');
  const Sample deep = RunEngine(nested, 2, 0.04f);
  EXPECT_EQ(deep.postfix, "0 2- ");
  EXPECT_EQ(deep.value, -2.0f);

  std::string functions;
  // The sine of 0 is 0 at every level, so the expected value is exact at any depth and no rounding
  // has to be allowed for.
  for (int k = 0; k < 10000; ++k) functions += "sin(";
  functions += "x";
  functions += std::string(10000, ')');
  EXPECT_EQ(RunEngine(functions, 0, 0.04f).value, 0.0f);
}

}  // namespace
}  // namespace plotter
