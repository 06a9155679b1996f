// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled form against the three text stages it is derived from: the
// same value bits, the same flags and the same error kind, for every sample
// of a sweep across both signs of x, on one object as a curve uses it, one
// sample at a time and again in blocks.
//
// Input: "x<TAB>step<TAB>formula" (the sweep starts at x) or just a formula.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "plotter/formula/compiled_formula.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"

namespace {

using namespace plotter;

struct Outcome {
  float value = 0;
  bool undefined = false;
  bool asymptote = false;
  std::string error;
};

template <typename Evaluate>
Outcome Run(Evaluate evaluate, bool flagsBefore) {
  Outcome out;
  out.undefined = out.asymptote = flagsBefore;
  try {
    out.value = evaluate(out.undefined, out.asymptote);
  } catch (const EngineError& e) {
    out.error = e.Kind();
  }
  return out;
}

Outcome Stages(std::string_view formula, float x, float step, bool flagsBefore) {
  return Run(
      [&](bool& u, bool& a) { return EvalPostfix(InfixToPostfix(PrepareFormula(formula, x)), step, u, a); },
      flagsBefore);
}

void Expect(const Outcome& got, const Outcome& want, std::string_view formula, float x, float step,
            const char* how) {
  const std::string detail = std::string(formula.substr(0, 200)) + " at x = " + std::to_string(x) +
                             ", step " + std::to_string(step) + how;
  fuzz::Check(got.error == want.error, "the compiled form fails otherwise than the stages", detail);
  if (!want.error.empty()) return;
  fuzz::Check(std::memcmp(&got.value, &want.value, sizeof got.value) == 0,
              "the compiled form gives other value bits than the stages", detail);
  fuzz::Check(got.undefined == want.undefined && got.asymptote == want.asymptote,
              "the compiled form sets other flags than the stages", detail);
}

void Compare(const CompiledFormula& compiled, CompiledScratch& scratch, std::string_view formula,
             float x, float step, bool flagsBefore) {
  const Outcome got =
      Run([&](bool& u, bool& a) { return compiled.Evaluate(x, step, u, a, scratch); }, flagsBefore);
  Expect(got, Stages(formula, x, step, flagsBefore), formula, x, step, "");
}

// A block sets no flags before it: each sample's own ending, as from clear flags.
Outcome FromBlock(const SampleResult& r) {
  Outcome o;
  o.value = r.value;
  switch (r.verdict) {
    case SampleVerdict::Value: break;
    case SampleVerdict::Pole: o.asymptote = true; [[fallthrough]];
    case SampleVerdict::Gap: o.undefined = true; break;
    case SampleVerdict::RangeError: o.error = "ERangeError"; break;
    case SampleVerdict::ConvertError: o.error = "EConvertError"; break;
    case SampleVerdict::ZeroDivide: o.error = "EZeroDivide"; break;
    case SampleVerdict::Overflow: o.error = "EOverflow"; break;
    case SampleVerdict::InvalidOp: o.error = "EInvalidOp"; break;
  }
  return o;
}

void CompareBlock(const CompiledFormula& compiled, CompiledScratch& scratch, std::string_view formula,
                  const std::vector<float>& xs, float step) {
  std::vector<SampleResult> results(xs.size());
  compiled.EvaluateBlock(xs.data(), xs.size(), step, results.data(), scratch);
  for (std::size_t k = 0; k < xs.size(); ++k) {
    Expect(FromBlock(results[k]), Stages(formula, xs[k], step, false), formula, xs[k], step, " in a block");
  }
}

constexpr float kSteps[] = {0.04f, 1e-6f, 0.75f};
constexpr int kSweep = 40;
// Compiling and the text stages both take time in the length of the formula.
constexpr std::size_t kMaxFormula = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view formula = fuzz::AsText(data, size);
  float start = -2.5f;
  float step = 0.125f;
  fuzz::SplitProbeLine(formula, start, step);
  if (formula.size() > kMaxFormula) return 0;

  const CompiledFormula compiled(formula);
  CompiledScratch scratch;
  // A curve's walk: x grows by the step across 0, digits of x coming and going.
  std::vector<float> xs;
  float at = start;
  for (int k = 0; k < kSweep; ++k) {
    Compare(compiled, scratch, formula, at, kSteps[k % 3], k % 7 == 0);
    xs.push_back(at);
    at = static_cast<float>(static_cast<double>(at) + step);
    if (!std::isfinite(at)) break;
  }
  for (const float special : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-5f, -3e-5f, 1e15f, 123456792.0f, -0.1f}) {
    Compare(compiled, scratch, formula, special, 0.04f, false);
    xs.push_back(special);
  }
  for (const float blockStep : kSteps) CompareBlock(compiled, scratch, formula, xs, blockStep);
  return 0;
}
