// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plotter {

// How often a compiled formula ran its program and how often it had to run
// the text stages instead.
struct CompiledStats {
  std::uint64_t compiledSamples = 0;   // samples computed by a program
  std::uint64_t fallbackSamples = 0;   // samples computed by the text stages
  std::uint64_t fallbackFormulas = 0;  // sign classes of x left without a program

  CompiledStats& operator+=(const CompiledStats& other) {
    compiledSamples += other.compiledSamples;
    fallbackSamples += other.fallbackSamples;
    fallbackFormulas += other.fallbackFormulas;
    return *this;
  }
};

// A formula translated once into a program over single-precision values, one
// program for x >= 0 and one for x < 0: within a sign class the prepared and
// postfix texts differ only in the digits of x. The programs are derived from
// the texts the stages produce and checked against them; a formula or an x
// they do not cover is computed by the text stages themselves.
//
// One object serves one thread at a time; it keeps its counters and scratch
// values inside.
class CompiledFormula {
 public:
  // formula is the formula body, relation removed. Never throws an engine
  // error: a formula that cannot be translated throws at evaluation, as the
  // stages do.
  explicit CompiledFormula(std::string_view formula);
  ~CompiledFormula();
  CompiledFormula(CompiledFormula&&) noexcept;
  CompiledFormula& operator=(CompiledFormula&&) noexcept;
  CompiledFormula(const CompiledFormula&) = delete;
  CompiledFormula& operator=(const CompiledFormula&) = delete;

  // Exactly EvalPostfix(InfixToPostfix(PrepareFormula(formula, x)), stepX,
  // undefined, asymptote): the same value bits, the same flags (only ever
  // set), the same error class thrown at the same point of the evaluation.
  float Evaluate(float x, float stepX, bool& undefined, bool& asymptote) const;

  // Whether Evaluate computes this x with a program rather than the stages.
  bool Compiles(float x) const;

  const CompiledStats& Stats() const { return stats_; }

  struct Program;  // one sign class of x, defined with the translation

 private:
  float Fallback(float x, float stepX, bool& undefined, bool& asymptote) const;

  std::string formula_;
  float coveredLow_;   // the x whose text has no exponent: 0 and these
  float coveredHigh_;  // bounds of |x|, inclusive
  std::unique_ptr<Program> nonNegative_;  // null when x >= 0 falls back
  std::unique_ptr<Program> negative_;     // null when x < 0 falls back
  mutable CompiledStats stats_;
};

}  // namespace plotter
