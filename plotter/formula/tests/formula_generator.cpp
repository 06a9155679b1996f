// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/tests/formula_generator.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

namespace plotter::testing {
namespace {

// Builds random formula texts, x values and steps, all drawn from one random engine, so the calls
// made earlier decide what a later call returns. Formula picks an empty text, random bytes or an
// Expression. Expression joins operands with operators, and Operand calls Expression or itself
// again with a smaller depth until pieces without recursion remain. Damage and a relation prefix
// are applied to the finished text. FormulaBody draws nothing and strips such a prefix again.
constexpr const char* kFunctions[] = {"sin",   "cos",    "tg",   "ctg", "arcsin", "arccos",
                                      "arctg", "arcctg", "ch",   "sh",  "th",     "cth",
                                      "ln",    "lg",     "sqrt", "abs", "umin"};
constexpr const char* kOperators[] = {"+", "-", "*", "/", "^", "\\"};
constexpr const char* kRelations[] = {"<", ">", "=", "<=", ">=", "<>", "=>", "==", "<<"};
// Words no table knows, and pieces the language has no place for.
constexpr const char* kStrays[] = {"SIN", "X",    "PI",   "E",   "abc",  "exp", "(",   ")",  ";",
                                   ",",   ".",    " ",    "  ",  "-",    "+",   "\\",  "[",  "=",
                                   "<",   "\x01", "\xff", "log", "sin(", "(-",  "1E5", "xx", "0,"};

}  // namespace

std::string FormulaGenerator::Number() {
  switch (Below(10)) {
    case 0:
      return std::to_string(Below(10));
    case 1:
      return std::to_string(Below(1000)) + (Chance(50) ? "," : ".") + std::to_string(Below(100));
    case 2:
      return "1,2,3";  // two commas
    case 3:
      return std::string(Below(3) + 1, '0') + std::to_string(Below(100));
    case 4:
      // 38 zeros make 1E38, which a single still holds; 39 to 42 zeros pass its maximum of about
      // 3.4E38.
      return "1" + std::string(38 + Below(5), '0');  // beyond single precision
    case 5:
      return "0,000" + std::to_string(Below(100000));
    case 6:
      return std::to_string(Below(100)) + ",";
    case 7:
      return "," + std::to_string(Below(100));
    case 8:
      return "999999999999999999999";  // past 2^53
    default:
      return std::to_string(Below(20));
  }
}

std::string FormulaGenerator::Operand(int depth) {
  const std::string x = "x";
  // At depth 0 the draw stays within the first seven cases, and none of them recurses, so the
  // recursion ends.
  switch (Below(depth > 0 ? 16 : 7)) {
    case 0:
    case 1:
    case 2:
      return x;
    case 3:
      return Number();
    case 4:
      return Chance(50) ? "pi" : "e";
    case 5:
      return Number() + x;  // x against digits
    case 6:
      return Chance(50) ? x + Number() : "a" + x;  // and against letters
    case 7:
    case 8:
      return std::string(kFunctions[Below(std::size(kFunctions))]) + "(" + Expression(depth - 1) +
             ")";
    case 9:
      // Without parentheses of its own the name relies on those put around x: sinx becomes
      // sin(0,5) for x = 0,5, while the blank in sin x ends up inside the name.
      return std::string(kFunctions[Below(std::size(kFunctions))]) + (Chance(50) ? "x" : " x");
    case 10:
      return "(" + Expression(depth - 1) + ")";
    case 11:
      return "(-" + Operand(depth - 1) + ")";
    case 12: {
      // The first argument of log in parentheses of its own or not.
      std::string base = Expression(depth - 1);
      if (Chance(50)) base = "(" + base + ")";
      return "log(" + base + ";" + Expression(depth - 1) + ")";
    }
    case 13: {
      std::string deep;
      // 2 to 41 levels. Both pieces below open exactly one parenthesis, so the same number of
      // closing ones balances the text.
      const int levels = static_cast<int>(Below(40)) + 2;
      for (int k = 0; k < levels; ++k) deep += Chance(70) ? "(" : "sin(";
      deep += Operand(0);
      return deep + std::string(static_cast<std::size_t>(levels), ')');
    }
    case 14:
      return Operand(depth - 1) + " " + Operand(depth - 1);  // blanks between operands
    default:
      return kStrays[Below(std::size(kStrays))];
  }
}

std::string FormulaGenerator::Expression(int depth) {
  std::string text = Chance(15) ? "-" : "";
  // Depth is passed on unchanged; Operand lowers it when it recurses. With 0 to 3 further terms an
  // expression has one to four operands.
  text += Operand(depth);
  const std::uint32_t terms = Below(4);
  for (std::uint32_t k = 0; k < terms; ++k) {
    text += kOperators[Below(std::size(kOperators))];
    if (Chance(10)) text += ' ';
    text += Operand(depth);
  }
  return text;
}

void FormulaGenerator::Damage(std::string& text) {
  const std::uint32_t hits = Below(3) + 1;
  for (std::uint32_t k = 0; k < hits; ++k) {
    // Drawn afresh for each hit because the length changes. The range includes size() itself: an
    // insertion there appends, while a deletion there has nothing to remove, hence the guard on
    // erase.
    const std::size_t at = text.empty() ? 0 : Below(static_cast<std::uint32_t>(text.size() + 1));
    switch (Below(3)) {
      case 0:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 1:
        text.insert(at, kStrays[Below(std::size(kStrays))]);
        break;
      default:
        text.insert(at, kOperators[Below(std::size(kOperators))]);
        break;
    }
  }
}

std::string FormulaGenerator::Formula() {
  std::string text;
  if (Chance(2)) return text;
  if (Chance(3)) {
    // Random bytes now and then.
    text.resize(Below(12));
    // Zero bytes can occur, so the string's length, not a terminator, marks its end.
    for (char& c : text) c = static_cast<char>(Below(256));
    return text;
  }
  text = Expression(static_cast<int>(Below(5)));
  if (Chance(25)) Damage(text);
  // Added after Damage, so the relation itself stays whole.
  if (Chance(20)) text = kRelations[Below(std::size(kRelations))] + text;
  return text;
}

float FormulaGenerator::X() {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kMinNormal = std::numeric_limits<float>::min();
  constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();
  const float sign = Chance(50) ? -1.0f : 1.0f;
  switch (Below(12)) {
    case 0:
      return Chance(50) ? 0.0f : -0.0f;
    case 1: {
      constexpr float kEdges[] = {kMax,  kMinNormal, kDenormMin,    1e-4f,
                                  1e15f, 9.9999e-5f, 1.0000001e-4f, 999999986991104.0f,
                                  1e-5f, 3e9f,       2147483648.0f};
      return sign * kEdges[Below(std::size(kEdges))];
    }
    case 2: {
      constexpr float kOdd[] = {std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
      return sign * kOdd[Below(std::size(kOdd))];
    }
    case 3: {
      // Any finite bit pattern.
      float v;
      std::uint32_t bits;
      // Patterns with all exponent bits set are infinities or NaN; they are 1 in 128, so the
      // redraw ends quickly.
      do {
        bits = static_cast<std::uint32_t>(rng_());
        std::memcpy(&v, &bits, sizeof v);
      } while (!std::isfinite(v));
      return v;
    }
    case 4: {
      // Near the poles of tg and ctg, and near 1 for log bases.
      const float pole = static_cast<float>(Below(9)) * 1.5707963f;
      return sign * std::nextafter(pole, Chance(50) ? 0.0f : 100.0f) +
             sign * 0.001f * static_cast<float>(Below(5));
    }
    case 5:
      return sign * std::ldexp(1.0f, static_cast<int>(Below(100)) - 50);
    case 6:
      // A whole number below 2^24 fits the significand of a single, so scaling it by 2^-54 to 2^5
      // is exact.
      return sign *
             std::ldexp(static_cast<float>(Below(1 << 24)), static_cast<int>(Below(60)) - 54);
    case 7:
      return sign * static_cast<float>(Below(100));
    default: {
      // A sample of a drawing from -10 to 10 in steps of 0.02.
      return -10.0f + 0.02f * static_cast<float>(Below(1001));
    }
  }
}

float FormulaGenerator::Step() {
  switch (Below(10)) {
    case 0:
      return 0.0f;
    case 1:
      return -0.04f;
    case 2:
      return Chance(50) ? std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::quiet_NaN();
    case 3:
      return std::ldexp(1.0f, static_cast<int>(Below(60)) - 40);
    case 4:
      return 0.5f;
    case 5:
      return 1.0f;
    default:
      // Gives 0.2 divided by 1 to 100; a draw of 9 makes 20 / 1000 = 0.02.
      return 20.0f / static_cast<float>(100 * (Below(100) + 1));
  }
}

std::string FormulaBody(const std::string& formula) {
  const std::size_t cut = formula.find_first_not_of("<>=");
  // Text made up of relation signs alone gives an empty body. Signs further in stay, so <x=1
  // becomes x=1.
  return cut == std::string::npos ? std::string() : formula.substr(cut);
}

}  // namespace plotter::testing
