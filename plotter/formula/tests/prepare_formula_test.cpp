// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "plotter/formula/formula.h"

namespace plotter {
namespace {

// Checks the exact text that PrepareFormula makes from a formula and a value of x. A parameterised
// table covers the replacement of x, pi, e, the point and a leading minus. Two further tests check
// that old contents of the output buffer, or sharing it with the input, do not change the result,
// and that other bytes pass through.
struct PrepareCase {
  const char* formula;
  float x;
  const char* prepared;
};

class PrepareFormulaTest : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(PrepareFormulaTest, RewritesTheFormula) {
  const PrepareCase& c = GetParam();
  EXPECT_EQ(PrepareFormula(c.formula, c.x), c.prepared);
}

// In the first case the value -1,5 stands in parentheses, and the minus after ( gets a 0 in front:
// (0-1,5). Replacement ignores word boundaries, so exp loses its e and its x. In --x just the
// first minus gets a 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareFormulaTest,
    ::testing::Values(
        // the worked examples
        PrepareCase{"-x^2+sinx", -1.5f, "0-(0-1,5)^2+sin(0-1,5)"},
        PrepareCase{"sin(x)", 0.5f, "sin((0,5))"},
        PrepareCase{"2.5*x-e", 3, "2,5*(3)-2,7182818"},
        PrepareCase{"pi*x", 0.1f, "3,1415926*(0,100000001490116)"},
        PrepareCase{"log(2;x)", -20, "log(2;(0-20))"},
        PrepareCase{"x*-1", 2, "(2)*-1"},
        PrepareCase{"2x", 2, "2(2)"},
        PrepareCase{"exp(x)", 2, "2,7182818(2)p((2))"},
        // edge cases
        PrepareCase{"", 1, ""},
        PrepareCase{"x", 2, "(2)"},
        PrepareCase{"x", -2, "(0-2)"},
        PrepareCase{"-x", -2, "0-(0-2)"},
        PrepareCase{"x", 0, "(0)"},
        PrepareCase{"pi+pi", 7, "3,1415926+3,1415926"},
        PrepareCase{"e*e*e", 0, "2,7182818*2,7182818*2,7182818"},
        PrepareCase{"1.5*x", 1, "1,5*(1)"},
        PrepareCase{"1,5*x", 1, "1,5*(1)"},
        PrepareCase{"SIN(x)", 1, "SIN((1))"},
        PrepareCase{"(-x)", 1, "(0-(1))"},
        PrepareCase{"--x", 1, "0--(1)"},
        PrepareCase{"((-1", 0, "((0-1"},
        PrepareCase{"ppii", 0, "p3,1415926i"},
        PrepareCase{"xx", 0.25f, "(0,25)(0,25)"},
        PrepareCase{"X", 1, "X"},
        PrepareCase{"1..2", 1, "1,,2"},
        PrepareCase{"sqrt(x)", 123456.78f, "sqrt((123456,78125))"}));

TEST(PrepareFormula, WritesTheSameTextWhateverTheBufferHeld) {
  // A long formula takes another path than a short one.
  const std::string longFormula = "x" + std::string(300, 'e') + "-x.5";
  for (const std::string& formula : {std::string("-x^2+sinx"), std::string(""), longFormula}) {
    const std::string want = PrepareFormula(formula, -1.5f);
    for (std::string out : {std::string(), std::string(5000, 'x'), std::string("(")}) {
      PrepareFormula(formula, -1.5f, out);
      EXPECT_EQ(out, want) << formula;
    }
    std::string same = formula;  // the formula may stand in the buffer itself
    PrepareFormula(same, -1.5f, same);
    EXPECT_EQ(same, want) << formula;
  }
}

TEST(PrepareFormula, KeepsEveryOtherByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) {
    // These five bytes can start a replacement; the other 251, the zero byte included, must come
    // out as they went in.
    if (c != 'x' && c != 'e' && c != 'p' && c != '-' && c != '.') all.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(PrepareFormula(all, 1), all);
}

}  // namespace
}  // namespace plotter
