// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "plotter/formula/compiled_formula.h"

namespace plotter::testing {

// What one evaluation shows: value bits, flags and the error class.
struct Outcome {
  std::optional<std::uint32_t> bits;
  bool undefined = false;
  bool asymptote = false;
  std::string error;

  bool operator==(const Outcome&) const = default;
  std::string Text() const;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& o) { return os << o.Text(); }

// The three text stages on formula at x, the flags starting as given.
Outcome Stages(const std::string& formula, float x, float step, bool undefined = false,
               bool asymptote = false);

// The compiled form at x, the flags starting as given.
Outcome Compiled(const CompiledFormula& compiled, CompiledScratch& scratch, float x, float step,
                 bool undefined = false, bool asymptote = false);

// What a sample of a block shows, as an evaluation with the flags clear.
Outcome FromBlock(const SampleResult& result);

// The compiled form's block path at each of xs, with one step.
std::vector<Outcome> CompiledBlock(const CompiledFormula& compiled, CompiledScratch& scratch,
                                   const std::vector<float>& xs, float step);

struct DifferentialRun {
  std::optional<std::string> mismatch;  // the first difference met
  CompiledStats stats;
};

// Random (formula, x, step) triples from the generator with this seed; each
// formula is compiled once and then evaluated at several x, as a curve does:
// one sample at a time with the flags starting set or clear, and again in
// blocks of the triples that share a step.
DifferentialRun CompareRandomTriples(std::uint64_t seed, std::uint64_t triples);

// The counters in one line, for the log of a run.
std::string Summary(const CompiledStats& stats);

}  // namespace plotter::testing
