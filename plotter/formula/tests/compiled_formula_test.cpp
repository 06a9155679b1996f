// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled form against the three text stages: chosen cases with the
// rules that are easiest to lose in a translation, and random triples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

#include "plotter/formula/compiled_formula.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/eval_operation.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/tests/compiled_differential.h"

namespace plotter {
namespace {

using testing::Compiled;
using testing::Stages;

// Holds a prebuilt formula to the result of running its text through the three stages: same value
// bits, same flags, same error class. The tests build a CompiledFormula, evaluate it one sample at
// a time or in blocks, and compare with Stages at the same x and step. The choice between program
// and text stages is made per sample, from x, so the case table also records which path is
// expected and checks it against the counters in CompiledScratch. The formula object is const
// after its build and is shared between threads, while each thread keeps its own scratch.
struct Case {
  const char* formula;
  float x;
  bool compiled;  // computed by the program rather than the stages
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the case in failure
// messages. Without it the parameter would be printed as raw bytes, which say nothing about the
// formula.
void PrintTo(const Case& c, std::ostream* os) { *os << '\'' << c.formula << "' x=" << c.x; }

class CompiledCaseTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompiledCaseTest, GivesWhatTheStagesGive) {
  const Case& c = GetParam();
  const CompiledFormula compiled(c.formula);
  CompiledScratch scratch;
  EXPECT_EQ(compiled.Compiles(c.x), c.compiled);
  // The step sets how wide the bands around poles are. With 1/x at 0, a step of 0.04 reports a
  // pole, while a step of 0 leaves the band empty and the division fails with EZeroDivide; both
  // outcomes have to match.
  for (const float step : {0.04f, 0.0f, 1.0f}) {
    const testing::Outcome want = Stages(c.formula, c.x, step);
    EXPECT_EQ(Compiled(compiled, scratch, c.x, step), want)
        << c.formula << " at x=" << c.x << " step=" << step;
    EXPECT_EQ(testing::CompiledBlock(compiled, scratch, {c.x}, step).front(), want)
        << c.formula << " in a block at x=" << c.x << " step=" << step;
  }
  // Three steps, each evaluated once singly and once in a block, make six samples. Agreement alone
  // would not show that a program ran, because the fallback uses the stages themselves, so the
  // counters pin down the path.
  EXPECT_EQ(scratch.stats.compiledSamples, c.compiled ? 6u : 0u);
  EXPECT_EQ(scratch.stats.fallbackSamples, c.compiled ? 0u : 6u);
}

// The joined digits follow from pasting the text of x into the formula: "2x" at 2 becomes "2(2)",
// whose brackets vanish in postfix, and reads as 22 rather than 4. In the same way "0.5x" reads
// 0,53 at 3, but at 3.5 it reads 0,53,5, which is no number. One formula can therefore give a
// value at one x and an error at the next.
INSTANTIATE_TEST_SUITE_P(
    Rules, CompiledCaseTest,
    ::testing::Values(
        Case{"sin(x)+2*x^2", -1.5f, true}, Case{"log(2;x)", 8, true},
        Case{"log(x;8)", 1.03f, true},                    // a pole at the base
        Case{"log(x+1;8)", 2, true},                      // the "+" lands after 8
        Case{"x", -0.0f, true}, Case{"-x", 0, true},      // zeros lose their sign in text
        Case{"umin(x)", 0, true}, Case{"x*0-0", -3, true},
        Case{"1/x", 0, true}, Case{"tgx", 1.5708f, true}, Case{"ctg(x)", 0, true},
        Case{"lnx", 0.004f, true}, Case{"sqrt(x)", -1, true}, Case{"arcsin(x)", 1, true},
        Case{"2x", 2, true}, Case{"2x", -2.5f, true}, Case{"x2", 0.5f, true},  // digits joined
        Case{"0.5x", 3, true}, Case{"0.5x", 3.5f, true},                   // two commas or one
        Case{"xx", 1.25f, true}, Case{"sin(2)x", 3, true},                 // x inside a word
        Case{"x*-1", 2, true}, Case{"x+", 2, true}, Case{"+x", 2, true},   // a stale B
        Case{"2+SIN(x)", 1, true}, Case{"sin(x", 2, true}, Case{"x;5 sin", 2, true},
        Case{"(-8)^(1/3)+x", 1, true}, Case{"0^(-1)*x", 1, true},          // NaN and INF read
        Case{"((0-1)^0.5)4 5 SIN(x)", 1, true},  // a word passes a NaN on
        Case{"x\\0", 2, true}, Case{"0\\x", 0, true}, Case{"x\\0,5", 3e9f, true},
        Case{"cth(x)", 0, true}, Case{"sh(x)", 100, true}, Case{"x^400", 10, true},
        Case{"1000000000000000000000000000000000000000+x", 0, true},
        Case{"1,2,3+x", 1, true}, Case{"2;3", 0, true}, Case{"", 0, true}, Case{"sin()", 1, true},
        Case{"abc", 1, true}, Case{"abc", -1, true}, Case{"exp(x)", 2, true}, Case{"1E5", 0, true},
        Case{"x", 1e-5f, false}, Case{"x", -1e20f, false},               // texts with an exponent
        Case{"x", std::numeric_limits<float>::max(), false},
        Case{"1/x", std::numeric_limits<float>::quiet_NaN(), false},
        Case{"x", 999999986991104.0f, true}, Case{"x", 1.00000005e-4f, true}));

// Calls Evaluate directly, with both flags already set. A curve may carry flags from one sample to
// the next, so an evaluation that succeeds must leave them as they were.
TEST(CompiledFormula, KeepsItsFlagsOnlyEverSet) {
  const CompiledFormula compiled("x+1");
  CompiledScratch scratch;
  bool undefined = true;
  bool asymptote = true;
  EXPECT_EQ(compiled.Evaluate(1, 0.04f, undefined, asymptote, scratch), 2.0f);
  EXPECT_TRUE(undefined);
  EXPECT_TRUE(asymptote);
}

TEST(CompiledFormula, FallsBackForAFormulaWithEveryByte) {
  // No byte is left to mark x with, so neither sign class gets a program.
  std::string formula;
  // The counter is an int because an unsigned char would wrap before reaching 256 and the loop
  // would not end. It starts at 1, so the zero byte is absent, and both classes are still expected
  // to fall back.
  for (int c = 1; c < 256; ++c) formula += static_cast<char>(c);
  const CompiledFormula compiled(formula);
  CompiledScratch scratch;
  EXPECT_EQ(compiled.FallbackClasses(), 2u);
  EXPECT_FALSE(compiled.Compiles(1));
  // Falling back changes the path and not the answer: the result still has to equal that of the
  // stages.
  EXPECT_EQ(Compiled(compiled, scratch, 1, 0.04f), Stages(formula, 1, 0.04f));
}

TEST(CompiledFormula, CoversEveryXWithoutAnExponentInItsText) {
  const CompiledFormula compiled("x");
  // The lower limit lies between two neighbourhoods of 1e-4: the float 1e-4f is slightly below the
  // decimal value and needs an exponent, while the product here is slightly above it and does not.
  EXPECT_TRUE(compiled.Compiles(1e-4f * 1.0000001f));
  EXPECT_FALSE(compiled.Compiles(1e-4f));  // its text is 9,99999974737875E-5
  EXPECT_FALSE(compiled.Compiles(std::numeric_limits<float>::denorm_min()));
  EXPECT_FALSE(compiled.Compiles(std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(compiled.Compiles(-999999986991104.0f));  // the float nearest 1e15
  // Floats near 1e15 are 67108864 apart, so the next one up is 1000000054099968. That has 16
  // digits before the comma, one more than the number text holds, and so it is written with an
  // exponent.
  EXPECT_FALSE(compiled.Compiles(std::nextafter(999999986991104.0f, 2e15f)));
  // Values of x that need an exponent fall back one by one and do not count here; both sign
  // classes of "x" have their program.
  EXPECT_EQ(compiled.FallbackClasses(), 0u);
}

TEST(CompiledFormula, LongAndDeepFormulas) {
  std::string sum = "x";
  while (sum.size() < 100000) sum += "+sin(x)*2-x/3";
  // Ten thousand brackets around one term: a build or an evaluation that recursed once per bracket
  // could run out of stack here.
  const std::string nested = std::string(10000, '(') + "-x" + std::string(10000, ')');
  std::string functions;
  for (int k = 0; k < 3000; ++k) functions += "sin(";
  functions += "x" + std::string(3000, ')');
  for (const std::string& formula : {sum, nested, functions}) {
    const CompiledFormula compiled(formula);
    CompiledScratch scratch;
    // A positive, a negative and a zero x, since the sign changes the text put in for x: 0,5
    // against 0-2.
    const std::vector<float> xs{0.5f, -2.0f, 0.0f};
    const std::vector<testing::Outcome> block = testing::CompiledBlock(compiled, scratch, xs, 0.04f);
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const testing::Outcome want = Stages(formula, xs[k], 0.04f);
      EXPECT_EQ(Compiled(compiled, scratch, xs[k], 0.04f), want) << formula.substr(0, 40);
      EXPECT_EQ(block[k], want) << formula.substr(0, 40);
    }
  }
}

// "+", "-" and "*" are computed in single precision, which must give what
// double precision rounded to single gives, errors included.
TEST(Arithmetic, SinglePrecisionIsDoubleRoundedOnce) {
  std::mt19937 rng(77);
  // 0x1p103f is half the spacing of floats at the top of the range, so max plus it is a tie that
  // rounds up to 2^128 and overflows. 0x1.fffffep102f is the float just below it, and max plus
  // that rounds back to max.
  const float edges[] = {0.0f, -0.0f, 1.0f, std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                         0x1.fffffep127f, 0x1p103f, 0x1.fffffep102f, 0x1p-126f, 3.0f};
  const auto pick = [&]() {
    if (rng() % 4 == 0) return (rng() % 2 ? -1.0f : 1.0f) * edges[rng() % std::size(edges)];
    float v;
    // Random bit patterns spread the exponents evenly, subnormals included. Patterns with all
    // exponent bits set are infinity or NaN and are drawn again, about 1 in 256.
    do {
      const std::uint32_t bits = static_cast<std::uint32_t>(rng());
      std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v));
    return v;
  };
  // Turns a result into one comparable string: the bits in decimal, or the error kind. Comparing
  // bits keeps 0 and -0 apart, which a float comparison would not.
  const auto outcome = [](auto compute) {
    try {
      const float r = compute();
      std::uint32_t bits;
      std::memcpy(&bits, &r, sizeof bits);
      return std::to_string(bits);
    } catch (const EngineError& e) {
      return std::string(e.Kind());
    }
  };
  using detail::Operation;
  for (int k = 0; k < 300000; ++k) {
    const float a = pick();
    // Near a as well, where sums cancel and exponents differ little.
    const float b = rng() % 2 ? pick() : std::ldexp(a, static_cast<int>(rng() % 60) - 30);
    // A product of two 24-bit significands fits the 53 bits of a double exactly. A sum may already
    // be rounded in double, but 53 is at least 2*24+2, which is enough for the second rounding to
    // give the same float as a single one.
    const double da = a;
    const double db = b;
    const std::pair<Operation, double> cases[] = {
        {Operation::Add, db + da}, {Operation::Subtract, db - da}, {Operation::Multiply, db * da}};
    for (const auto& entry : cases) {
      // Named copies: clang-14 does not let a lambda capture a structured binding.
      const Operation operation = entry.first;
      const double exact = entry.second;
      detail::Registers reg{a, b, 0};
      const std::string got = outcome([&] {
        detail::Apply(operation, reg, 0.04f);
        return reg.R;
      });
      const std::string want = outcome([&] { return detail::operation::Finite(exact); });
      ASSERT_EQ(got, want) << a << ' ' << static_cast<int>(operation) << ' ' << b;
    }
  }
}

// A curve's walk in blocks: thousands of x across 0, some whose text needs
// an exponent, poles and gaps and errors between values, against the stages
// one sample at a time.
TEST(CompiledFormula, BlocksGiveWhatTheStagesGive) {
  const char* const formulas[] = {
      "x", "sin(x)+2*x^2", "1/x", "log(2;x)", "sqrt(abs(x))*cos(3*x)-x/5", "tgx*ctgx", "lnx+lg(x)",
      "x\\(x\\1)", "cth(x\\1)", "sh(x*30)", "(0-x)^0.5+x", "2x+x2", "sin(x", "abc", "2;3",
      "arcsin(x)*arccos(x/2)-arctg(x)+arcctg(x)", "ch(x)-th(x)+umin(x)^3", "x*x*x-x*2+x-1"};
  std::vector<float> xs;
  // Gives about 820 values. The steps pass 0 without landing on it, near index 410, so the zeros
  // have to be put in by hand.
  for (float x = -3.0f; x <= 3.0f; x += 0.00731f) xs.push_back(x);
  // Index 400 lies shortly before the sign change. The values that need an exponent stand between
  // ordinary ones, so a block has to leave its program for some samples and resume it for 0.5f.
  xs.insert(xs.begin() + 400, {0.0f, -0.0f, 1e-5f, -2e-7f, 1e20f, 0.5f});
  for (const char* formula : formulas) {
    const CompiledFormula compiled(formula);
    // One scratch serves both steps, so anything left over from the first walk would show in the
    // second.
    CompiledScratch scratch;
    for (const float step : {0.04f, 0.0f}) {
      const std::vector<testing::Outcome> block = testing::CompiledBlock(compiled, scratch, xs, step);
      for (std::size_t k = 0; k < xs.size(); ++k) {
        ASSERT_EQ(block[k], Stages(formula, xs[k], step))
            << formula << " at x=" << xs[k] << " step=" << step << ", lane " << k;
      }
    }
  }
}

TEST(CompiledFormula, OneObjectServesManyThreads) {
  const CompiledFormula compiled("sin(x)*x^2-1/x+log(2;abs(x)+3)");
  std::vector<float> xs;
  for (int k = -500; k <= 500; ++k) xs.push_back(static_cast<float>(k) * 0.013f);
  CompiledScratch alone;
  const std::vector<testing::Outcome> want = testing::CompiledBlock(compiled, alone, xs, 0.02f);
  std::vector<std::vector<testing::Outcome>> got(4);
  std::vector<std::thread> threads;
  // The four result slots exist before the first thread starts, so the references stay valid and
  // no two threads write the same slot.
  for (auto& result : got) {
    threads.emplace_back([&compiled, &xs, &result] {
      CompiledScratch scratch;
      for (int round = 0; round < 20; ++round) result = testing::CompiledBlock(compiled, scratch, xs, 0.02f);
    });
  }
  // Joining comes before the comparison, because the results may be read safely once their writers
  // have ended.
  for (std::thread& t : threads) t.join();
  for (const auto& result : got) EXPECT_EQ(result, want);
}

TEST(CompiledFormula, AStopAskedForEndsTheBuild) {
  std::string sum = "x";
  while (sum.size() < 200000) sum += "+sin(x)*2-x/3";
  // The flag is set before the build starts, so the build has to look at it at least once to
  // throw. The same text then builds in full with the flag clear, which shows that the text itself
  // was not the cause.
  std::atomic<bool> stop{true};
  EXPECT_THROW(CompiledFormula(sum, &stop), CompileCancelled);
  stop = false;
  const CompiledFormula built(sum, &stop);
  EXPECT_TRUE(built.Compiles(1));
}

TEST(CompiledFormula, AgreesWithTheStagesOnRandomTriples) {
  // The seed is fixed, so a mismatch comes back on the next run with the same triple.
  const testing::DifferentialRun run = testing::CompareRandomTriples(20261222, 1000000);
  ASSERT_FALSE(run.mismatch) << *run.mismatch;
  // Most samples must have run a program, or the comparison shows little.
  EXPECT_GT(run.stats.compiledSamples, 2 * run.stats.fallbackSamples);
  std::printf("%s\n", testing::Summary(run.stats).c_str());
}

}  // namespace
}  // namespace plotter
