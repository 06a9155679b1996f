// SPDX-License-Identifier: GPL-3.0-or-later
// formula-probe: runs the formula engine on lines from standard input.
//
//   formula-probe          x<TAB>step<TAB>formula  ->  prepared<TAB>postfix<TAB>value<TAB>flags<TAB>error
//   formula-probe --compiled  the same, value, flags and error from the compiled form
//   formula-probe --text   decimal number          ->  number text of its single-precision value
//   formula-probe --read   number text             ->  single-precision value read, or the error kind
//
// x and step are written with a point; the formula is raw Windows-1251 bytes.
// A stage that fails leaves "-" for every text it did not produce.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "plotter/formula/compiled_formula.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"

namespace {

bool ParseFloat(std::string_view text, float& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

void StripCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

int RunStages(bool compiled) {
  std::string line;
  while (std::getline(std::cin, line)) {
    StripCarriageReturn(line);
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    float x = 0;
    float step = 0;
    if (tab2 == std::string::npos || !ParseFloat(std::string_view(line).substr(0, tab1), x) ||
        !ParseFloat(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1), step)) {
      std::cerr << "formula-probe: expected x<TAB>step<TAB>formula: " << line << '\n';
      return 2;
    }
    const std::string_view formula = std::string_view(line).substr(tab2 + 1);
    std::string prepared = "-";
    std::string postfix = "-";
    std::string value = "-";
    std::string flags = "-";
    std::string error = "-";
    bool undefined = false;
    bool asymptote = false;
    if (compiled) {
      // The value, flags and error come from the program, built and dropped
      // before the texts of the stages are made; the texts stay the stages'.
      try {
        const plotter::CompiledFormula program(formula);
        plotter::CompiledScratch scratch;
        value = plotter::FormatGeneral(program.Evaluate(x, step, undefined, asymptote, scratch), ',');
      } catch (const plotter::EngineError& e) {
        error = e.Kind();
      }
    }
    try {
      prepared = plotter::PrepareFormula(formula, x);
      postfix = plotter::InfixToPostfix(prepared);
      if (!compiled) {
        const float result = plotter::EvalPostfix(postfix, step, undefined, asymptote);
        value = plotter::FormatGeneral(result, ',');
      }
    } catch (const plotter::EngineError& e) {
      if (!compiled) error = e.Kind();
    }
    if (undefined) flags = asymptote ? "UA" : "U";
    std::cout << prepared << '\t' << postfix << '\t' << value << '\t' << flags << '\t' << error
              << '\n';
  }
  return 0;
}

int RunText() {
  std::string line;
  while (std::getline(std::cin, line)) {
    StripCarriageReturn(line);
    float value = 0;
    if (!ParseFloat(line, value)) {
      std::cerr << "formula-probe: not a decimal number: " << line << '\n';
      return 2;
    }
    std::cout << plotter::FormatGeneral(value, ',') << '\n';
  }
  return 0;
}

int RunRead() {
  std::string line;
  while (std::getline(std::cin, line)) {
    StripCarriageReturn(line);
    try {
      const float value = plotter::ReadSingle(line, ',');
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
      std::cout << buf << '\n';
    } catch (const plotter::EngineError& e) {
      std::cout << e.Kind() << '\n';
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (argc > 2 || (argc == 2 && mode != "--text" && mode != "--read" && mode != "--compiled")) {
    std::cerr << "usage: formula-probe [--compiled|--text|--read] < lines\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  if (mode == "--text") return RunText();
  if (mode == "--read") return RunRead();
  return RunStages(mode == "--compiled");
}
