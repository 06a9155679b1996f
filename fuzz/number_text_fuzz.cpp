// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's number text: every finite float written and read back is
// bit-identical with either separator (a negative zero, written "0", comes
// back as zero), and reading an arbitrary text accepts exactly the number
// syntax, gives the correctly rounded value and fails only as the reader says.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/number_text.h"

namespace {

using namespace plotter;

constexpr char kSeparators[] = {',', '.'};

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The reading rules of the number text, written out on their own: blanks,
// sign, digits with at most one separator (at least one digit), an optional
// exponent with digits, blanks. Gives the same number with a point and no
// blanks, for strtod, or nothing when the text is not a number.
bool Normalise(std::string_view t, char separator, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
  bool digits = false;
  while (i < t.size() && Digit(t[i])) out += t[i++], digits = true;
  if (i < t.size() && t[i] == separator) {
    out += '.';
    ++i;
    while (i < t.size() && Digit(t[i])) out += t[i++], digits = true;
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    out += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) out += t[i++];
    bool expDigits = false;
    while (i < t.size() && Digit(t[i])) out += t[i++], expDigits = true;
    if (!expDigits) return false;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  return i == t.size();
}

void CheckRoundTrip(float v) {
  if (!std::isfinite(v)) return;
  const float expected = v == 0 ? 0.0f : v;
  for (const char separator : kSeparators) {
    const std::string text = FormatGeneral(v, separator);
    fuzz::Check(text.size() <= kGeneralTextMax, "number text longer than its buffer", text);
    fuzz::Check(text.find(separator == ',' ? '.' : ',') == std::string::npos,
                "number text holds the other separator", text);
    char buffer[kGeneralTextMax];
    fuzz::Check(std::string_view(buffer, WriteGeneral(buffer, v, separator)) == text,
                "WriteGeneral and FormatGeneral differ", text);
    float back = 0;
    try {
      back = ReadSingle(text, separator);
    } catch (const EngineError&) {
      fuzz::Fail("a written float does not read back", text);
    }
    fuzz::Check(std::memcmp(&back, &expected, sizeof back) == 0, "a float read back is not bit-identical", text);
  }
}

void CheckReading(std::string_view text) {
  for (const char separator : kSeparators) {
    std::string normal;
    const bool valid = Normalise(text, separator, normal);
    double got = 0;
    std::string error;
    try {
      got = ReadNumber(text, separator);
    } catch (const EConvertError&) {
      error = "EConvertError";
    } catch (const EOverflow&) {
      error = "EOverflow";
    } catch (...) {
      fuzz::Fail("ReadNumber threw an error of neither kind", text);
    }
    if (!valid) {
      fuzz::Check(error == "EConvertError", "ReadNumber accepted a text that is not a number", text);
      continue;
    }
    fuzz::Check(error != "EConvertError", "ReadNumber rejected a number", text);
    const double want = std::strtod(normal.c_str(), nullptr);
    if (std::isinf(want)) {
      fuzz::Check(error == "EOverflow", "a number beyond double did not overflow", text);
      continue;
    }
    fuzz::Check(error.empty(), "a number within double overflowed", text);
    fuzz::Check(std::memcmp(&got, &want, sizeof got) == 0, "ReadNumber is not correctly rounded", text);

    // Single precision: the double rounded once more, overflowing past FLT_MAX.
    const float single = static_cast<float>(want);
    try {
      const float back = ReadSingle(text, separator);
      fuzz::Check(std::isfinite(single) && std::memcmp(&back, &single, sizeof back) == 0,
                  "ReadSingle is not the rounded double", text);
      CheckRoundTrip(back);
    } catch (const EOverflow&) {
      fuzz::Check(std::isinf(single), "ReadSingle overflowed within single precision", text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");  // strtod reads the point
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= sizeof(float)) {
    float v;
    std::memcpy(&v, data, sizeof v);
    CheckRoundTrip(v);
  }
  CheckReading(fuzz::AsText(data, size));
  return 0;
}
