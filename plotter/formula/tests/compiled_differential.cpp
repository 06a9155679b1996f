// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/tests/compiled_differential.h"

#include <cstring>
#include <sstream>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/tests/formula_generator.h"

namespace plotter::testing {
namespace {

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
        return EvalPostfix(InfixToPostfix(PrepareFormula(formula, x)), step, u, a);
      },
      undefined, asymptote);
}

Outcome Compiled(const CompiledFormula& compiled, float x, float step, bool undefined,
                 bool asymptote) {
  return Observe([&](bool& u, bool& a) { return compiled.Evaluate(x, step, u, a); }, undefined,
                 asymptote);
}

std::optional<std::string> Differs(const CompiledFormula& compiled, const std::string& formula,
                                   float x, float step, bool undefined, bool asymptote) {
  const Outcome want = Stages(formula, x, step, undefined, asymptote);
  const Outcome got = Compiled(compiled, x, step, undefined, asymptote);
  if (got == want) return std::nullopt;
  std::ostringstream os;
  os.precision(9);
  os << "formula '" << formula << "' x=" << x << " step=" << step << " flags in " << undefined
     << asymptote << ": compiled " << got.Text() << ", stages " << want.Text();
  return os.str();
}

DifferentialRun CompareRandomTriples(std::uint64_t seed, std::uint64_t triples) {
  constexpr int kPerFormula = 40;
  FormulaGenerator gen(seed);
  DifferentialRun run;
  std::uint64_t done = 0;
  while (done < triples) {
    const std::string formula = FormulaBody(gen.Formula());
    const CompiledFormula compiled(formula);
    for (int k = 0; k < kPerFormula && done < triples; ++k, ++done) {
      const float x = gen.X();
      const float step = gen.Step();
      run.mismatch = Differs(compiled, formula, x, step, (done & 1) != 0, (done & 2) != 0);
      if (run.mismatch) break;
    }
    run.stats += compiled.Stats();
    if (run.mismatch) break;
  }
  return run;
}

std::string Summary(const CompiledStats& stats) {
  return std::to_string(stats.compiledSamples) + " samples compiled, " +
         std::to_string(stats.fallbackSamples) + " by the stages, " +
         std::to_string(stats.fallbackFormulas) + " sign classes without a program";
}

}  // namespace plotter::testing
