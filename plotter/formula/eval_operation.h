#pragma once

#include <cstdint>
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

// The tokens of a postfix text; Other is any word the table does not know.
enum class Operation : std::uint8_t {
  Other, Add, Subtract, Multiply, Divide, Power, Quotient, Log,
  Sin, Cos, Tg, Ctg, Arcsin, Arccos, Arctg, Arcctg, Ch, Sh, Th, Cth, Ln, Lg, Sqrt, Umin, Abs,
};

// The operation a token names, found by its length and letters.
Operation Identify(std::string_view token);

// Carries out one operation on the registers, leaving the result in R. Gap
// and Pole leave R alone. Throws EZeroDivide, EInvalidOp or EOverflow.
Outcome Apply(Operation operation, Registers& registers, float stepX);

// True for the operations that consume both operands: the six operators and "log".
inline bool ConsumesBothOperands(Operation operation) {
  return operation >= Operation::Add && operation <= Operation::Log;
}

// The same for a token (an operator character or a word), named by plain
// comparison with each name in turn; the literal reference uses these.
Outcome ApplyToken(std::string_view token, Registers& registers, float stepX);
bool ConsumesBothOperands(std::string_view token);

}  // namespace plotter::detail
