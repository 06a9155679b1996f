// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/tests/compiled_differential.h"

#include <cstring>
#include <sstream>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/tests/formula_generator.h"

namespace plotter::testing {
namespace {

// Checks the compiled form of a formula against the three text stages on random input. Each path
// is reduced to an Outcome, holding the bits of the value or the kind of the error, plus the two
// flags, so that results can be compared exactly. CompareRandomTriples draws a formula and a batch
// of samples, evaluates them one by one with varying starting flags, then again in blocks with
// clear flags. The first difference is described in the run and ends it. One scratch serves the
// whole run and gathers the sample counts, which are added to the run at the end.
template <typename Eval>
Outcome Observe(Eval eval, bool undefined, bool asymptote) {
  Outcome o;
  o.undefined = undefined;
  o.asymptote = asymptote;
  try {
    const float v = eval(o.undefined, o.asymptote);
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    o.bits = bits;
  } catch (const EngineError& e) {
    o.error = e.Kind();
  }
  return o;
}

}  // namespace

std::string Outcome::Text() const {
  std::ostringstream os;
  if (bits) {
    float v;
    std::memcpy(&v, &*bits, sizeof v);
    os << v << " (0x" << std::hex << *bits << std::dec << ")";
  } else {
    os << "-";
  }
  os << (undefined ? " U" : "") << (asymptote ? " A" : "") << (error.empty() ? "" : " " + error);
  return os.str();
}

Outcome Stages(const std::string& formula, float x, float step, bool undefined, bool asymptote) {
  return Observe(
      [&](bool& u, bool& a) {
        // The inner results are temporaries that live until the whole expression ends, so the
        // views passed to the next stage stay valid.
        return EvalPostfix(InfixToPostfix(PrepareFormula(formula, x)), step, u, a);
      },
      undefined, asymptote);
}

Outcome Compiled(const CompiledFormula& compiled, CompiledScratch& scratch, float x, float step,
                 bool undefined, bool asymptote) {
  return Observe([&](bool& u, bool& a) { return compiled.Evaluate(x, step, u, a, scratch); },
                 undefined, asymptote);
}

// Brings a block result into the form Observe gives for a single sample that started with clear
// flags.
Outcome FromBlock(const SampleResult& result) {
  Outcome o;
  const auto bitsOf = [](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
  };
  switch (result.verdict) {
    case SampleVerdict::Value: o.bits = bitsOf(result.value); break;
    // A pole sets both flags and carries a value, so it shares the rest of the work with a gap.
    case SampleVerdict::Pole: o.asymptote = true; [[fallthrough]];
    case SampleVerdict::Gap:
      o.undefined = true;
      o.bits = bitsOf(result.value);
      break;
    // The exception is built only to ask for its Kind(), so the text matches what Observe stores
    // when the same type is caught.
    case SampleVerdict::RangeError: o.error = ERangeError("").Kind(); break;
    case SampleVerdict::ConvertError: o.error = EConvertError("").Kind(); break;
    case SampleVerdict::ZeroDivide: o.error = EZeroDivide("").Kind(); break;
    case SampleVerdict::Overflow: o.error = EOverflow("").Kind(); break;
    case SampleVerdict::InvalidOp: o.error = EInvalidOp("").Kind(); break;
  }
  return o;
}

// Keeps the order of xs: the outcome at index m belongs to xs[m], which the caller relies on to
// find the matching triple.
std::vector<Outcome> CompiledBlock(const CompiledFormula& compiled, CompiledScratch& scratch,
                                   const std::vector<float>& xs, float step) {
  std::vector<SampleResult> results(xs.size());
  compiled.EvaluateBlock(xs.data(), xs.size(), step, results.data(), scratch);
  std::vector<Outcome> outcomes;
  for (const SampleResult& r : results) outcomes.push_back(FromBlock(r));
  return outcomes;
}

namespace {

std::string Describe(const std::string& formula, float x, float step, const char* how,
                     const Outcome& got, const Outcome& want) {
  std::ostringstream os;
  // Nine significant digits identify any float exactly, so x and step can be typed back in to
  // repeat a mismatch.
  os.precision(9);
  os << "formula '" << formula << "' x=" << x << " step=" << step << " " << how << ": compiled "
     << got.Text() << ", stages " << want.Text();
  return os.str();
}

// The stages started with flags set end as they do from clear ones with those
// flags added: they only ever set them, and an error comes before any is set.
Outcome WithFlagsIn(Outcome clear, bool undefined, bool asymptote) {
  // No flag was set before the error, so the flags are just the ones passed in.
  if (!clear.error.empty()) {
    clear.undefined = undefined;
    clear.asymptote = asymptote;
    return clear;
  }
  clear.undefined |= undefined;
  clear.asymptote |= asymptote;
  return clear;
}

}  // namespace

DifferentialRun CompareRandomTriples(std::uint64_t seed, std::uint64_t triples) {
  constexpr int kPerFormula = 40;
  FormulaGenerator gen(seed);
  DifferentialRun run;
  CompiledScratch scratch;
  std::uint64_t done = 0;
  struct Triple {
    float x;
    float step;
    Outcome clear;  // the stages' outcome with the flags starting clear
  };
  std::vector<Triple> batch;
  while (done < triples && !run.mismatch) {
    const std::string formula = FormulaBody(gen.Formula());
    const CompiledFormula compiled(formula);
    run.stats.fallbackFormulas += compiled.FallbackClasses();
    batch.clear();
    // The last formula may get fewer samples: 100 triples are split into 40, 40 and 20.
    for (int k = 0; k < kPerFormula && done < triples; ++k, ++done) {
      const float x = gen.X();
      const float step = gen.Step();
      // The two low bits of done run through all four flag combinations in every four samples,
      // carrying on from one formula to the next.
      const bool undefined = (done & 1) != 0;
      const bool asymptote = (done & 2) != 0;
      // The stages run once per triple, with clear flags. The expectation for other flags is
      // derived from that outcome, and the block comparison uses it again unchanged.
      batch.push_back(Triple{x, step, Stages(formula, x, step)});
      const Outcome want = WithFlagsIn(batch.back().clear, undefined, asymptote);
      const Outcome got = Compiled(compiled, scratch, x, step, undefined, asymptote);
      if (!(got == want)) {
        const std::string how =
            std::string("flags in ") + (undefined ? "1" : "0") + (asymptote ? "1" : "0");
        run.mismatch = Describe(formula, x, step, how.c_str(), got, want);
        break;
      }
    }
    // The same triples again in blocks, one for each step they share.
    std::vector<bool> taken(batch.size(), false);
    // Each pass takes the first sample not yet used and gathers all later ones with its step,
    // because EvaluateBlock accepts a single step for the whole block. Steps 1, 2, 1 give the
    // blocks {0, 2} and {1}.
    for (std::size_t first = 0; first < batch.size() && !run.mismatch; ++first) {
      if (taken[first]) continue;
      const float step = batch[first].step;
      std::vector<std::size_t> members;
      std::vector<float> xs;
      for (std::size_t k = first; k < batch.size(); ++k) {
        // Comparing bytes keeps 0 and -0 in separate blocks, which == would merge.
        if (taken[k] || std::memcmp(&batch[k].step, &step, sizeof step) != 0) continue;
        taken[k] = true;
        members.push_back(k);
        xs.push_back(batch[k].x);
      }
      const std::vector<Outcome> got = CompiledBlock(compiled, scratch, xs, step);
      for (std::size_t m = 0; m < members.size(); ++m) {
        const Triple& t = batch[members[m]];
        // Here m counts within the block, and members[m] leads back to the triple in the batch.
        if (got[m] == t.clear) continue;
        run.mismatch = Describe(formula, t.x, step, "in a block", got[m], t.clear);
        break;
      }
    }
  }
  run.stats += scratch.stats;  // a scratch counts samples only
  return run;
}

// The last figure is a sum of FallbackClasses() over the formulas, so it counts sign classes and
// not formulas.
std::string Summary(const CompiledStats& stats) {
  return std::to_string(stats.compiledSamples) + " samples compiled, " +
         std::to_string(stats.fallbackSamples) + " by the stages, " +
         std::to_string(stats.fallbackFormulas) + " sign classes without a program";
}

}  // namespace plotter::testing
