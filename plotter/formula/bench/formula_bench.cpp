// SPDX-License-Identifier: GPL-3.0-or-later
// The formula engine's three stages per sample and its compiled form, one
// sample at a time and in blocks, against muparser, which compiles an
// expression once and evaluates it one value at a time or over an array.
// Every benchmark walks x over 1000 samples from -10 to 10, as a curve of the
// plotter does; the compiled form is built once, as the plotter keeps it
// while the slot's text stays. muparser runs its bulk mode on one thread.
// The last table compares building the compiled form of a long formula with
// one pass of the three stages over it.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
  const plotter::CompiledFormula compiled(formula);
  plotter::CompiledScratch scratch;
  for (auto _ : state) {
    for (int k = 0; k < kSamples; ++k) {
      bool undefined = false;
      bool asymptote = false;
      float y = 0;
      try {
        y = compiled.Evaluate(SampleX(k), kStep, undefined, asymptote, scratch);
      } catch (const plotter::EngineError&) {
      }
      benchmark::DoNotOptimize(y);
      benchmark::DoNotOptimize(undefined);
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  // How often the text stages stood in for the program.
  const double runs = static_cast<double>(state.iterations());
  state.counters["fallback_samples"] = static_cast<double>(scratch.stats.fallbackSamples) / runs;
  state.counters["fallback_classes"] = static_cast<double>(compiled.FallbackClasses());
}

std::vector<float> SampleXs() {
  std::vector<float> xs;
  for (int k = 0; k < kSamples; ++k) xs.push_back(SampleX(k));
  return xs;
}

void BM_Batch(benchmark::State& state, const std::string& formula) {
  const plotter::CompiledFormula compiled(formula);
  plotter::CompiledScratch scratch;
  const std::vector<float> xs = SampleXs();
  std::vector<plotter::SampleResult> results(xs.size());
  for (auto _ : state) {
    compiled.EvaluateBlock(xs.data(), xs.size(), kStep, results.data(), scratch);
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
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

// muparser's bulk mode: the variable is an array, one value per sample.
void BM_MuParserBulk(benchmark::State& state, const std::string& expression) {
  std::vector<double> xs(kSamples);
  std::vector<double> results(kSamples);
  for (int k = 0; k < kSamples; ++k) xs[static_cast<std::size_t>(k)] = SampleX(k);
  mu::Parser parser;
  parser.DefineVar("x", xs.data());
  try {
    parser.SetExpr(expression);
    parser.Eval(results.data(), kSamples);  // compiles
  } catch (const mu::ParserError& e) {
    state.SkipWithError(("muparser: " + e.GetMsg()).c_str());
    return;
  }
  for (auto _ : state) {
    parser.Eval(results.data(), kSamples);
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

// A formula of about this many bytes, x-x+x-x+...
std::string LongFormula(std::size_t bytes) { return Repeat("x", "-x+x", bytes); }

// One pass of the three stages over a long formula: what one sample costs.
void BM_StagesOnce(benchmark::State& state, const std::string& formula) {
  for (auto _ : state) {
    bool undefined = false;
    bool asymptote = false;
    float y = 0;
    try {
      y = plotter::EvalPostfix(plotter::InfixToPostfix(plotter::PrepareFormula(formula, 1.5f)), kStep,
                               undefined, asymptote);
    } catch (const plotter::EngineError&) {
    }
    benchmark::DoNotOptimize(y);
  }
}

void BM_Compile(benchmark::State& state, const std::string& formula) {
  for (auto _ : state) {
    const plotter::CompiledFormula compiled(formula);
    benchmark::DoNotOptimize(&compiled);
  }
}

// Keeps the time per sample of every benchmark and prints the comparison at
// the end: the processor time of the thread, which a busy machine disturbs
// less than the wall clock (everything here runs on one thread), and with
// --benchmark_repetitions the median of the runs.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      nsPerSample_[run.run_name.str()].push_back(
          run.cpu_accumulated_time * 1e9 / static_cast<double>(run.iterations) / kSamples);
    }
  }

  double Find(const std::string& name) const {
    const auto it = nsPerSample_.find(name);
    if (it == nsPerSample_.end()) return -1;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
  }

  void PrintSummary(const std::vector<Expression>& expressions, const std::vector<std::string>& longOnes) {
    std::printf("\n%-26s  %13s  %15s  %20s  %15s  %14s  %7s  %7s\n", "formula", "engine ns/smp",
                "muparser ns/smp", "muparser bulk ns/smp", "compiled ns/smp", "batch ns/smp",
                "c/mu", "b/bulk");
    const auto cell = [](double v, int width) {
      char text[32];
      if (v < 0) {
        std::snprintf(text, sizeof text, "%*s", width, "-");  // muparser refuses it
      } else {
        std::snprintf(text, sizeof text, "%*.1f", width, v);
      }
      return std::string(text);
    };
    const auto ratio = [](double a, double b) {
      char text[32];
      if (a < 0 || b <= 0) {
        std::snprintf(text, sizeof text, "%7s", "-");
      } else {
        std::snprintf(text, sizeof text, "%7.2f", a / b);
      }
      return std::string(text);
    };
    for (const Expression& e : expressions) {
      const double engine = Find("engine/" + e.label);
      const double mu = Find("muparser/" + e.label);
      const double bulk = Find("muparser_bulk/" + e.label);
      const double compiled = Find("compiled/" + e.label);
      const double batch = Find("batch/" + e.label);
      if (engine < 0 || compiled < 0 || batch < 0) continue;
      std::printf("%-26s  %s  %s  %s  %s  %s  %s  %s\n", e.label.c_str(), cell(engine, 13).c_str(),
                  cell(mu, 15).c_str(), cell(bulk, 20).c_str(), cell(compiled, 15).c_str(),
                  cell(batch, 14).c_str(), ratio(compiled, mu).c_str(), ratio(batch, bulk).c_str());
    }
    std::printf("\n%-26s  %15s  %15s  %7s\n", "long formula", "stages once ms", "compile ms", "ratio");
    for (const std::string& label : longOnes) {
      const double stages = Find("stages_once/" + label) * kSamples / 1e6;
      const double compile = Find("compile/" + label) * kSamples / 1e6;
      if (stages <= 0 || compile < 0) continue;
      std::printf("%-26s  %15.1f  %15.1f  %7.2f\n", label.c_str(), stages, compile, compile / stages);
    }
  }

 private:
  std::map<std::string, std::vector<double>> nsPerSample_;
};

}  // namespace

int main(int argc, char** argv) {
  // muparser's bulk mode spreads over every core through OpenMP, which reads
  // its settings once at load: one thread, so that both count per sample.
  if (std::getenv("OMP_NUM_THREADS") == nullptr) {
    setenv("OMP_NUM_THREADS", "1", 1);
    execv("/proc/self/exe", argv);
  }
  const std::vector<Expression> expressions = Expressions();
  for (const Expression& e : expressions) {
    benchmark::RegisterBenchmark(("engine/" + e.label).c_str(), BM_Engine, e.ours)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("compiled/" + e.label).c_str(), BM_Compiled, e.ours)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("batch/" + e.label).c_str(), BM_Batch, e.ours)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("muparser/" + e.label).c_str(), BM_MuParser, e.muparser)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("muparser_bulk/" + e.label).c_str(), BM_MuParserBulk, e.muparser)
        ->Unit(benchmark::kMicrosecond);
  }
  const std::vector<std::pair<std::string, std::size_t>> longOnes{{"1 MB x-x+x", 1000000},
                                                                  {"10 MB x-x+x", 10000000}};
  std::vector<std::string> longLabels;
  for (const auto& [label, bytes] : longOnes) {
    const std::string formula = LongFormula(bytes);
    benchmark::RegisterBenchmark(("stages_once/" + label).c_str(), BM_StagesOnce, formula)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("compile/" + label).c_str(), BM_Compile, formula)
        ->Unit(benchmark::kMillisecond);
    longLabels.push_back(label);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary(expressions, longLabels);
  benchmark::Shutdown();
  return 0;
}
