// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/number_text.h"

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

// The same for a token of one byte: one of the six operators, or a word of
// one letter, which the table does not know.
inline Operation Identify(char c) {
  switch (c) {
    case '+': return Operation::Add;
    case '-': return Operation::Subtract;
    case '*': return Operation::Multiply;
    case '/': return Operation::Divide;
    case '^': return Operation::Power;
    case '\\': return Operation::Quotient;
    default: return Operation::Other;
  }
}

// True for the operations that consume both operands: the six operators and "log".
inline bool ConsumesBothOperands(Operation operation) {
  return operation >= Operation::Add && operation <= Operation::Log;
}

// The same for a token (an operator character or a word), named by plain
// comparison with each name in turn; the literal reference uses these.
Outcome ApplyToken(std::string_view token, Registers& registers, float stepX);
bool ConsumesBothOperands(std::string_view token);

namespace operation {

// The rare ends of Finite, out of the way of the loops that inline it.
[[gnu::noinline, gnu::cold]] inline float FiniteEdge(double value) {
  // Halfway between FLT_MAX and the next power of two: from there on the
  // rounding goes to infinity.
  constexpr double kOverflowFrom = 0x1.ffffffp127;
  if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
  if (std::isinf(value) || std::fabs(value) >= kOverflowFrom) {
    throw EOverflow("floating point overflow");
  }
  return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

// Rounds a result that is finite in exact arithmetic; an infinity here can
// only come from an overflow of the intermediate type.
inline float Finite(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (std::fabs(value) < kMax) [[likely]] return static_cast<float>(value);
  return FiniteEdge(value);
}

inline float Finite(long double value) {
  if (std::isinf(value)) throw EOverflow("floating point overflow");
  return RoundToSingle(value);
}

inline float Power(float base, float exponent) {
  if (base == 0 && exponent == 0) return 1;
  // A square of a single-precision value is exact in double, as powl gives it.
  if (exponent == 2) return Finite(static_cast<double>(base) * base);
  const long double p = std::pow(static_cast<long double>(base), static_cast<long double>(exponent));
  // 0 to a negative power and a negative base to a non-integral power have
  // no real value; they are pushed as such and rejected when read.
  if (std::isnan(p)) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(p) && base == 0) return std::numeric_limits<float>::infinity();
  return Finite(p);
}

[[noreturn, gnu::noinline, gnu::cold]] inline void DivideByZero(double b) {
  if (b == 0) throw EInvalidOp("Invalid floating point operation");
  throw EZeroDivide("Floating point division by zero");
}

inline float Quotient(float b, float a) {
  if (a == 0) [[unlikely]] DivideByZero(b);
  const double q = std::trunc(static_cast<double>(b) / static_cast<double>(a));
  // Held as a 32-bit whole number; outside that range there is none.
  if (q < -2147483648.0 || q > 2147483647.0) throw EOverflow("Integer overflow");
  return static_cast<float>(q);
}

inline float Divide(double b, double a) {
  if (a == 0) [[unlikely]] DivideByZero(b);
  return Finite(b / a);
}

inline bool IsOdd(float whole) { return std::fmod(whole, 2.0f) != 0; }

}  // namespace operation

// Carries out one operation on the registers, leaving the result in R. Gap
// and Pole leave R alone. Throws EZeroDivide, EInvalidOp or EOverflow.
// Inline, so that a caller that runs many operations can keep them in its loop.
[[gnu::always_inline]] inline Outcome Apply(Operation operation, Registers& reg, float stepX) {
  using namespace operation;
  const double a = reg.A;
  const double b = reg.B;
  const double s = stepX;
  switch (operation) {
    // In single precision directly: a product of single-precision values is
    // exact in double, and a sum or difference rounded to double and then to
    // single is rounded as once (53 >= 2 * 24 + 2 bits). Only a result that
    // is not finite goes the long way, which tells overflow from the rest.
    case Operation::Add: {
      const float r = reg.B + reg.A;
      reg.R = std::isfinite(r) ? r : Finite(b + a);
      break;
    }
    case Operation::Subtract: {
      const float r = reg.B - reg.A;
      reg.R = std::isfinite(r) ? r : Finite(b - a);
      break;
    }
    case Operation::Multiply: {
      const float r = reg.B * reg.A;
      reg.R = std::isfinite(r) ? r : Finite(b * a);
      break;
    }
    case Operation::Divide:
      if (-s < a && a < s) return Outcome::Pole;
      reg.R = Divide(b, a);
      break;
    case Operation::Power: reg.R = Power(reg.B, reg.A); break;
    case Operation::Quotient: reg.R = Quotient(reg.B, reg.A); break;
    case Operation::Log:
      if (-s <= b && b <= s) return Outcome::Pole;
      if (1 - s <= b && b <= 1 + s) return Outcome::Pole;
      if (b > 0 && b != 1 && a > 0) {
        reg.R = Finite(std::log(a) / std::log(b));
        break;
      }
      return (-s <= a && a <= s) ? Outcome::Pole : Outcome::Gap;
    case Operation::Sin: reg.R = Finite(std::sin(a)); break;
    case Operation::Cos: reg.R = Finite(std::cos(a)); break;
    case Operation::Tg: {
      // n is kept in floating point: truncation there is exact and cannot overflow.
      const float f = static_cast<float>(a * 0.6366197723675814);
      const float n = std::trunc(f);
      if (std::fabs(static_cast<double>(f) - n) < s && IsOdd(n)) return Outcome::Pole;
      reg.R = Finite(std::tan(a));
      break;
    }
    case Operation::Ctg: {
      const float f = static_cast<float>(a * 0.3183098861837907);
      const float n = std::trunc(f);
      if (std::fabs(static_cast<double>(f) - n) < s) return Outcome::Pole;
      reg.R = Divide(1.0, std::tan(a));
      break;
    }
    case Operation::Arcsin:
      if (a < -1 || a > 1) return Outcome::Gap;
      reg.R = Finite(std::asin(a));
      break;
    case Operation::Arccos:
      if (a < -1 || a > 1) return Outcome::Gap;
      reg.R = Finite(std::acos(a));
      break;
    case Operation::Arctg: reg.R = Finite(std::atan(a)); break;
    case Operation::Arcctg: reg.R = Finite(1.5707963267948966 - std::atan(a)); break;
    case Operation::Ch: reg.R = Finite(std::cosh(a)); break;
    case Operation::Sh: reg.R = Finite(std::sinh(a)); break;
    case Operation::Th: reg.R = Finite(std::tanh(a)); break;
    case Operation::Cth:
      if (a == 0) throw EZeroDivide("Floating point division by zero");
      reg.R = Finite(1.0 / std::tanh(a));
      break;
    case Operation::Ln: {
      const double band = s * 0.1111111111111111;
      if (-band < a && a < band) return Outcome::Pole;
      if (a <= 0) return Outcome::Gap;
      reg.R = Finite(std::log(a));
      break;
    }
    case Operation::Lg: {
      const double band = s * 0.1;
      if (-band < a && a < band) return Outcome::Pole;
      if (a <= 0) return Outcome::Gap;
      reg.R = Finite(std::log10(a));
      break;
    }
    case Operation::Sqrt:
      if (a < 0) return Outcome::Gap;
      reg.R = Finite(std::sqrt(a));
      break;
    case Operation::Umin: reg.R = Finite(-a); break;
    case Operation::Abs: reg.R = Finite(std::fabs(a)); break;
    case Operation::Other: break;  // any other word leaves R as it is
  }
  return Outcome::Value;
}

}  // namespace plotter::detail
