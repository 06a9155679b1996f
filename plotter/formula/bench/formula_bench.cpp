// SPDX-License-Identifier: GPL-3.0-or-later
// The formula engine's three stages per sample and its compiled form against
// muparser, which compiles an expression once and evaluates it many times.
// Every benchmark walks x over 1000 samples from -10 to 10, as a curve of the
// plotter does; the compiled form is built once per run of them, as a drawing
// builds it once per slot.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "plotter/formula/compiled_formula.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"

namespace {

constexpr int kSamples = 1000;
constexpr float kStep = 20.0f / kSamples;

struct Expression {
  std::string label;
  std::string ours;
  std::string muparser;
};

std::string Repeat(const std::string& head, const std::string& unit, std::size_t length) {
  std::string text = head;
  while (text.size() + unit.size() <= length) text += unit;
  return text;
}

std::vector<Expression> Expressions() {
  const std::string mid =
      "sin(x)*cos(2*x)+sqrt(abs(x)+1)/(x^2+1)-ln(abs(x)+1)*arctg(x)+(x-1)*(x+2)/(x*x+3)"
      "-th(x/4)+abs(sin(3*x))^2-cos(x/2)*sin(x/3)+log(2;(abs(x)+2))-sqrt(x*x+1)*0,5";
  const std::string midMu =
      "sin(x)*cos(2*x)+sqrt(abs(x)+1)/(x^2+1)-ln(abs(x)+1)*atan(x)+(x-1)*(x+2)/(x*x+3)"
      "-tanh(x/4)+abs(sin(3*x))^2-cos(x/2)*sin(x/3)+ln(abs(x)+2)/ln(2)-sqrt(x*x+1)*0.5";
  return {
      {"x", "x", "x"},
      {"sin(x)+2*x^2", "sin(x)+2*x^2", "sin(x)+2*x^2"},
      {"log(2;x)", "log(2;x)", "ln(x)/ln(2)"},
      {"1/x", "1/x", "1/x"},
      {"sqrt(abs(x))*cos(3*x)-x/5", "sqrt(abs(x))*cos(3*x)-x/5", "sqrt(abs(x))*cos(3*x)-x/5"},
      {"200 characters", mid, midMu},
      // muparser takes expressions of up to 20000 characters.
      {"20000 characters", Repeat("x", "+sin(x)*2-x/3", 19990),
       Repeat("x", "+sin(x)*2-x/3", 19990)},
      {"100000 characters", Repeat("x", "+sin(x)*2-x/3", 100000),
       Repeat("x", "+sin(x)*2-x/3", 100000)},
  };
}

float SampleX(int k) { return -10.0f + kStep * static_cast<float>(k); }

// The working texts live across samples, as a curve's do.
void BM_Engine(benchmark::State& state, const std::string& formula) {
  std::string prepared;
  std::string postfix;
  for (auto _ : state) {
    for (int k = 0; k < kSamples; ++k) {
      bool undefined = false;
      bool asymptote = false;
      float y = 0;
      try {
        plotter::PrepareFormula(formula, SampleX(k), prepared);
        plotter::InfixToPostfix(prepared, postfix);
        y = plotter::EvalPostfix(postfix, kStep, undefined, asymptote);
      } catch (const plotter::EngineError&) {
      }
      benchmark::DoNotOptimize(y);
      benchmark::DoNotOptimize(undefined);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_Compiled(benchmark::State& state, const std::string& formula) {
  plotter::CompiledStats stats;
  for (auto _ : state) {
    const plotter::CompiledFormula compiled(formula);
    for (int k = 0; k < kSamples; ++k) {
      bool undefined = false;
      bool asymptote = false;
      float y = 0;
      try {
        y = compiled.Evaluate(SampleX(k), kStep, undefined, asymptote);
      } catch (const plotter::EngineError&) {
      }
      benchmark::DoNotOptimize(y);
      benchmark::DoNotOptimize(undefined);
    }
    stats += compiled.Stats();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  // How often the text stages stood in for the program.
  state.counters["fallback_samples"] = static_cast<double>(stats.fallbackSamples);
  state.counters["fallback_classes"] = static_cast<double>(stats.fallbackFormulas);
}

void BM_MuParser(benchmark::State& state, const std::string& expression) {
  double x = 0;
  mu::Parser parser;
  parser.DefineVar("x", &x);
  try {
    parser.SetExpr(expression);
    parser.Eval();  // compiles
  } catch (const mu::ParserError& e) {
    state.SkipWithError(("muparser: " + e.GetMsg()).c_str());
    return;
  }
  for (auto _ : state) {
    for (int k = 0; k < kSamples; ++k) {
      x = SampleX(k);
      benchmark::DoNotOptimize(parser.Eval());
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// Keeps the time per sample of every benchmark and prints the comparison at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      nsPerSample_[run.benchmark_name()] =
          run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations) / kSamples;
    }
  }

  void PrintSummary(const std::vector<Expression>& expressions) {
    std::printf("\n%-28s  %14s  %15s  %8s  %16s  %17s\n", "formula", "engine ns/smp",
                "muparser ns/smp", "ratio", "compiled ns/smp", "compiled/muparser");
    for (const Expression& e : expressions) {
      const auto ours = nsPerSample_.find("engine/" + e.label);
      const auto theirs = nsPerSample_.find("muparser/" + e.label);
      const auto compiled = nsPerSample_.find("compiled/" + e.label);
      if (ours == nsPerSample_.end() || compiled == nsPerSample_.end()) continue;
      if (theirs == nsPerSample_.end()) {
        // muparser refuses the longest formula.
        std::printf("%-28s  %14.1f  %15s  %8s  %16.1f  %17s\n", e.label.c_str(), ours->second, "-",
                    "-", compiled->second, "-");
        continue;
      }
      std::printf("%-28s  %14.1f  %15.1f  %8.1f  %16.1f  %17.2f\n", e.label.c_str(), ours->second,
                  theirs->second, ours->second / theirs->second, compiled->second,
                  compiled->second / theirs->second);
    }
  }

 private:
  std::map<std::string, double> nsPerSample_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Expression> expressions = Expressions();
  for (const Expression& e : expressions) {
    benchmark::RegisterBenchmark(("engine/" + e.label).c_str(), BM_Engine, e.ours)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("compiled/" + e.label).c_str(), BM_Compiled, e.ours)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("muparser/" + e.label).c_str(), BM_MuParser, e.muparser)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary(expressions);
  benchmark::Shutdown();
  return 0;
}
