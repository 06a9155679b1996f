#pragma once

#include <string_view>

namespace plotter::detail {

// The registers of one evaluation: A the top operand, B the one below it,
// R the result. They start at 0 and keep their values between operations.
struct Registers {
  float A = 0;
  float B = 0;
  float R = 0;
};

enum class Outcome { Value, Gap, Pole };

// Carries out one token of a postfix text (an operator character or a word)
// on the registers, leaving the result in R. Gap and Pole leave R alone.
// Throws EZeroDivide, EInvalidOp or EOverflow.
Outcome ApplyToken(std::string_view token, Registers& registers, float stepX);

// True for the tokens that consume both operands: the six operators and "log".
bool ConsumesBothOperands(std::string_view token);

}  // namespace plotter::detail
