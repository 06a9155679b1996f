// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// A broken contract: print what and on which input, then abort, which is
// what libFuzzer and the sanitizers count as a finding.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "contract broken: %s", what);
  if (!detail.empty()) std::fprintf(stderr, " [%.*s]", static_cast<int>(detail.size()), detail.data());
  std::fputc('\n', stderr);
  std::abort();
}

inline void Check(bool holds, const char* what, std::string_view detail = {}) {
  if (!holds) Fail(what, detail);
}

// The input as a byte text.
inline std::string_view AsText(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// An input in formula-probe's form "x<TAB>step<TAB>formula": x and step are
// read and only the formula is left in text. False, with text untouched,
// when the input has another form.
inline bool SplitProbeLine(std::string_view& text, float& x, float& step) {
  const auto parse = [](std::string_view t, float& value) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    float parsed = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), parsed);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
  };
  const std::size_t tab1 = text.find('\t');
  if (tab1 == std::string_view::npos) return false;
  const std::size_t tab2 = text.find('\t', tab1 + 1);
  float readX = 0;
  float readStep = 0;
  if (tab2 == std::string_view::npos || !parse(text.substr(0, tab1), readX) ||
      !parse(text.substr(tab1 + 1, tab2 - tab1 - 1), readStep))
    return false;
  x = readX;
  step = readStep;
  text.remove_prefix(tab2 + 1);
  return true;
}

}  // namespace fuzz
