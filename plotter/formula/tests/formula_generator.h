// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace plotter::testing {

// Random formulas, values of x and steps for comparing engines: well-formed
// formulas of every operator, function and relation, deep nesting, and
// malformed ones (stray signs and parentheses, numbers with two commas,
// unknown words, blanks, x against digits and letters). The same seed gives
// the same sequence everywhere.
class FormulaGenerator {
 public:
  explicit FormulaGenerator(std::uint64_t seed) : rng_(seed) {}

  // A slot's text: sometimes with a relation prefix, sometimes malformed.
  std::string Formula();

  // Both signs, 0 and -0, values whose text needs an exponent, the largest
  // and smallest finite values, infinities and NaN, poles of tg and ctg.
  float X();

  // Mostly the steps of a drawing, sometimes 0, negative or not finite.
  float Step();

 private:
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  bool Chance(std::uint32_t percent) { return Below(100) < percent; }
  std::string Expression(int depth);
  std::string Operand(int depth);
  std::string Number();
  void Damage(std::string& text);

  std::mt19937_64 rng_;
};

// The formula body a slot's text gives: its leading run of "<", ">" and "=" removed.
std::string FormulaBody(const std::string& formula);

}  // namespace plotter::testing
