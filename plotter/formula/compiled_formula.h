// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// How one sample ended: a value, an undefined point (a gap, or a pole that
// also sets the asymptote flag), or the engine error the stages would raise.
enum class SampleVerdict : std::uint8_t {
  Value, Gap, Pole, RangeError, ConvertError, ZeroDivide, Overflow, InvalidOp
};

struct SampleResult {
  float value = 0;  // 0 unless the verdict is Value
  SampleVerdict verdict = SampleVerdict::Value;
};

// Thrown by a build that was asked to stop; no engine error.
class CompileCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "compiling cancelled"; }
};

class CompiledScratch;

// A formula translated once into a program over single-precision values, one
// program for x >= 0 and one for x < 0: within a sign class the prepared and
// postfix texts differ only in the digits of x. The programs are derived from
// the texts the stages produce; a formula or an x they do not cover is
// computed by the text stages themselves.
//
// Immutable once built: any number of threads may evaluate one object at once,
// each with a CompiledScratch of its own.
class CompiledFormula {
 public:
  // formula is the formula body, relation removed. Never throws an engine
  // error: a formula that cannot be translated throws at evaluation, as the
  // stages do. With stop, the build throws CompileCancelled soon after *stop
  // becomes true.
  explicit CompiledFormula(std::string_view formula, const std::atomic<bool>* stop = nullptr);
  ~CompiledFormula();
  CompiledFormula(const CompiledFormula&) = delete;
  CompiledFormula& operator=(const CompiledFormula&) = delete;

  const std::string& Formula() const { return formula_; }

  // Exactly EvalPostfix(InfixToPostfix(PrepareFormula(formula, x)), stepX,
  // undefined, asymptote): the same value bits, the same flags (only ever
  // set), the same error class thrown at the same point of the evaluation.
  // Inline, below: the caller's loop keeps what does not change.
  float Evaluate(float x, float stepX, bool& undefined, bool& asymptote,
                 CompiledScratch& scratch) const;

  // Evaluate at each of xs[0..n), with both flags starting clear, without
  // throwing: out[k] tells what Evaluate at xs[k] would have returned, set or
  // thrown. Runs of x of one sign class go through the program together, each
  // operation over the whole run at once.
  void EvaluateBlock(const float* xs, std::size_t n, float stepX, SampleResult* out,
                     CompiledScratch& scratch) const;

  // Whether Evaluate computes this x with a program rather than the stages.
  bool Compiles(float x) const;

  // Sign classes without a program: 0, 1 or 2.
  std::uint64_t FallbackClasses() const;

  struct Program;  // one sign class of x, defined with the translation

 private:
  float Fallback(float x, float stepX, bool& undefined, bool& asymptote,
                 CompiledScratch& scratch) const;
  // Evaluate when the scratch is not ready for x's program, or there is none.
  [[gnu::noinline]] float EvaluateFirst(float x, float stepX, bool& undefined, bool& asymptote,
                                        CompiledScratch& scratch) const;
  // One sample of a program, x's value already in slot 0.
  static float Run(const Program& program, float xValue, float stepX, bool& undefined,
                   bool& asymptote, float* slot);
  const Program* ProgramFor(float x) const;

  std::string formula_;
  float coveredLow_;   // the x whose text has no exponent: 0 and these
  float coveredHigh_;  // bounds of |x|, inclusive
  bool identity_ = false;  // the formula's value is x itself, whatever its sign
  bool negatesX_ = false;  // the program for x < 0 takes -x
  std::shared_ptr<const Program> nonNegative_;  // null when x >= 0 falls back
  std::shared_ptr<const Program> negative_;     // null when x < 0 falls back
};

// The values a thread computes with while it evaluates compiled formulas, and
// its counters. One per thread; it may serve one formula after another.
class CompiledScratch {
 public:
  CompiledScratch();
  ~CompiledScratch();
  CompiledScratch(CompiledScratch&&) noexcept;
  CompiledScratch& operator=(CompiledScratch&&) noexcept;

  CompiledStats stats;

 private:
  friend class CompiledFormula;
  friend struct CompiledFormula::Program;

  // The working values of the last program run, its constants in place.
  struct Bound {
    std::shared_ptr<const CompiledFormula::Program> program;  // keeps the identity unique
    std::vector<float> values;    // one value per slot
    std::vector<float> lanes;     // laneCount values per slot, for blocks
    std::size_t laneCount = 0;
  };
  // The scalar values for x of this sign (0 for x >= 0, 1 for x < 0).
  Bound& BindScalar(std::size_t sign, const std::shared_ptr<const CompiledFormula::Program>& program);
  Bound& BindLanes(const std::shared_ptr<const CompiledFormula::Program>& program);

  std::array<Bound, 2> scalar_;  // by the sign of x: 0 for x >= 0, 1 for x < 0
  std::array<Bound, 2> lanes_;
  std::vector<std::uint8_t> status_;  // per lane: alive, or how it ended
};

inline float CompiledFormula::Evaluate(float x, float stepX, bool& undefined, bool& asymptote,
                                       CompiledScratch& scratch) const {
  const float a = std::fabs(x);
  if (a <= coveredHigh_ && (a >= coveredLow_ || a == 0)) [[likely]] {
    if (identity_) {
      ++scratch.stats.compiledSamples;
      return x + 0.0f;  // read back from its text, which has no sign for 0
    }
    const std::size_t sign = x < 0 ? 1 : 0;
    const Program* const program = sign ? negative_.get() : nonNegative_.get();
    CompiledScratch::Bound& bound = scratch.scalar_[sign];
    if (program != nullptr && bound.program.get() == program) [[likely]] {
      ++scratch.stats.compiledSamples;
      // The text of x reads back as x itself, but "0" drops the sign of -0.
      const float xValue = sign && negatesX_ ? -x : x + 0.0f;
      float* const slot = bound.values.data();
      slot[0] = xValue;
      return Run(*program, xValue, stepX, undefined, asymptote, slot);
    }
  }
  return EvaluateFirst(x, stepX, undefined, asymptote, scratch);
}

}  // namespace plotter
