// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"

namespace plotter {
namespace {

// Checks InfixToPostfix against exact texts, blanks included. Two tables of infix and postfix
// pairs feed one parameterised test, the second with unusual input such as stray parentheses.
// Separate tests cover words that raise ERangeError, the overload that writes into a caller's
// buffer, and very deep nesting.
struct PostfixCase {
  const char* infix;
  const char* postfix;
};

class InfixToPostfixTest : public ::testing::TestWithParam<PostfixCase> {};

TEST_P(InfixToPostfixTest, ReordersTheText) {
  EXPECT_EQ(InfixToPostfix(GetParam().infix), GetParam().postfix);
}

// An operator writes a blank and then the waiting operators of equal or higher priority. In
// 2*(2)+1 the plus therefore writes * before the 1 comes, giving 2 2 *1+. Equal priority makes ^
// group from the left: 2^3^2 means 64, not 512.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, InfixToPostfixTest,
    ::testing::Values(PostfixCase{"(2)^2", "2 2^ "},
                      PostfixCase{"2*(2)+1", "2 2 *1+ "},
                      PostfixCase{"0-(2)", "0 2- "},
                      PostfixCase{"5-3-1", "5 3 -1- "},
                      PostfixCase{"2^3^2", "2 3 ^2^ "},
                      PostfixCase{"7\\2*3", "7 2 3*\\ "},
                      PostfixCase{"((2)+1)*((2)-1)", "2 1+ 2 1-* "},
                      PostfixCase{"sin((2))", "2sin  "},
                      PostfixCase{"sin((2))+cos((2))", "2sin 2cos + "},
                      PostfixCase{"sin(cos((2)))", "2cos sin  "},
                      PostfixCase{"2*sin((2))^2", "2 2sin 2^* "},
                      PostfixCase{"sqrt((2)^2+1)", "2 2 ^1+sqrt  "},
                      PostfixCase{"(2+sin((2)))", "2 2sin + "},
                      PostfixCase{"log(2;(2))", "2 2log  "},
                      PostfixCase{"log(2;(2)+1)", "2 2 1+log  "},
                      PostfixCase{"log((2)+1;8)", "2 1 8+log  "},
                      PostfixCase{"log(((2)+1);8)", "2 1+ 8log  "}));

// Blanks outside a name are dropped, so 2 3 merges into 23. A parenthesis left open is written at
// the end, a closing one without a partner is not, and the minus in (2)*-1 counts as a two-operand
// operator.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, InfixToPostfixTest,
    ::testing::Values(PostfixCase{"", " "},
                      PostfixCase{"2 3", "23 "},
                      PostfixCase{"SIN((1))", "1SIN  "},
                      PostfixCase{"((2)+1", "2 1+( "},
                      PostfixCase{"(2)+1)", "2 1+ "},
                      PostfixCase{"sin((2)", "2sin(  "},
                      PostfixCase{"7*2\\3", "7 2 *3\\ "},
                      PostfixCase{"1+2*3", "1 2 3*+ "},
                      PostfixCase{"2;3", "2 3 "},
                      PostfixCase{"(2)*-1", "2  *1- "},
                      // a function entry holds everything up to its "(": here "a+1)("
                      PostfixCase{"a+1)(2)", "2a+1)  "},
                      PostfixCase{"sin (2)", "2sin   "},
                      PostfixCase{"s in(2)", "2s in  "},
                      PostfixCase{")))", " "},
                      PostfixCase{"1+sin((2))*3", "1 2sin 3*+ "}));

TEST(InfixToPostfix, AWordWithoutParenthesisIsARangeError) {
  // In 1=2 the = starts a word as well, and the search for its ( runs off the end.
  for (const char* text : {"abc", "X", "PI", "2+abc", "(2)+X", "sin", "[", "1=2"}) {
    EXPECT_THROW(InfixToPostfix(text), ERangeError) << text;
  }
}

TEST(InfixToPostfix, WritesTheSameTextWhateverTheBufferHeld) {
  const std::string deep = std::string(400, '(') + "2" + std::string(400, ')');
  for (const std::string& text : {std::string("sin((2))+cos((2))"), std::string(""), deep}) {
    const std::string want = InfixToPostfix(text);
    std::string out = "sin(";
    EXPECT_THROW(InfixToPostfix("abc", out), ERangeError);  // leaves whatever it left
    InfixToPostfix(text, out);
    EXPECT_EQ(out, want) << text;
    // Longer than the expected texts and full of parentheses, so leftovers would show in the
    // result.
    out.assign(3000, '(');
    InfixToPostfix(text, out);
    EXPECT_EQ(out, want) << text;
    std::string same = text;  // the text may stand in the buffer itself
    InfixToPostfix(same, same);
    EXPECT_EQ(same, want) << text;
  }
}

TEST(InfixToPostfix, DeepNestingNeitherRecursesNorOverflows) {
  const std::string open(10000, '(');
  const std::string close(10000, ')');
  EXPECT_EQ(InfixToPostfix(open + "2" + close), "2 ");
  // The 10000 open parentheses are still waiting when the text ends and are all written after the
  // 2.
  EXPECT_EQ(InfixToPostfix(open + "2"), "2" + open + " ");
}

}  // namespace
}  // namespace plotter
