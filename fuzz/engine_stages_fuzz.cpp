// SPDX-License-Identifier: GPL-3.0-or-later
// The three engine stages on arbitrary bytes at a spread of x and StepX:
// preparation never throws, translation throws only ERangeError, evaluation
// only the engine's five error kinds; a set Undefined means the value 0, a
// returned value is finite, and the stages agree with the literal reference.
//
// Input: "x<TAB>step<TAB>formula" as formula-probe reads it, or just a formula.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "fuzz/fuzz_support.h"
#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/tests/reference_engine.h"

namespace {

using namespace plotter;

// Samples as the plotter takes them, and values it never passes (exponent
// texts, huge steps, a zero step), which must keep the contract all the same.
constexpr struct {
  float x;
  float step;
} kSpread[] = {
    {0.0f, 0.04f},   {-1.5f, 0.04f},      {0.1f, 0.04f},  {2.0f, 1e-7f},
    {-20.0f, 0.5f},  {1.5708f, 0.04f},    {1e-5f, 0.04f}, {-3.4e38f, 0.0f},
    {123456.78f, 3e38f},
};

// The reference works on texts the slow way; long inputs would only spend time.
constexpr std::size_t kReferenceLimit = 512;

bool IsOneOfTheFive(const EngineError& e) {
  const std::type_info& t = typeid(e);
  return t == typeid(ERangeError) || t == typeid(EConvertError) || t == typeid(EZeroDivide) ||
         t == typeid(EOverflow) || t == typeid(EInvalidOp);
}

struct Outcome {
  std::string prepared;
  std::string postfix;
  float value = 0;
  bool undefined = false;
  bool asymptote = false;
  std::string error;  // the kind, empty when a value came out
};

Outcome RunEngine(std::string_view formula, float x, float step) {
  Outcome out;
  try {
    out.prepared = PrepareFormula(formula, x);
  } catch (...) {
    fuzz::Fail("PrepareFormula threw", formula);
  }
  // The buffer-reusing form gives the same text whatever the buffer held.
  std::string reused = "stale text (x)";
  PrepareFormula(formula, x, reused);
  fuzz::Check(reused == out.prepared, "PrepareFormula into a used buffer differs", formula);

  try {
    out.postfix = InfixToPostfix(out.prepared);
  } catch (const ERangeError& e) {
    out.error = e.Kind();
    return out;
  } catch (...) {
    fuzz::Fail("InfixToPostfix threw something other than ERangeError", out.prepared);
  }
  try {
    out.value = EvalPostfix(out.postfix, step, out.undefined, out.asymptote);
  } catch (const EngineError& e) {
    fuzz::Check(IsOneOfTheFive(e), "EvalPostfix threw an error of no named kind", out.postfix);
    out.error = e.Kind();
    return out;
  } catch (...) {
    fuzz::Fail("EvalPostfix threw a foreign exception", out.postfix);
  }
  fuzz::Check(std::isfinite(out.value), "EvalPostfix returned a value that is not finite", out.postfix);
  if (out.undefined) fuzz::Check(out.value == 0, "an undefined point has a value other than 0", out.postfix);
  if (out.asymptote) fuzz::Check(out.undefined, "a pole that is not undefined", out.postfix);
  return out;
}

Outcome RunReference(std::string_view formula, float x, float step) {
  Outcome out;
  try {
    out.prepared = reference::PrepareFormula(formula, x);
    out.postfix = reference::InfixToPostfix(out.prepared);
    out.value = reference::EvalPostfix(out.postfix, step, out.undefined, out.asymptote);
  } catch (const EngineError& e) {
    out.error = e.Kind();
  }
  return out;
}

void CheckSample(std::string_view formula, float x, float step) {
  const Outcome got = RunEngine(formula, x, step);
  if (formula.size() > kReferenceLimit) return;
  const Outcome want = RunReference(formula, x, step);
  fuzz::Check(got.prepared == want.prepared, "prepared text differs from the reference", formula);
  fuzz::Check(got.error == want.error, "error kind differs from the reference", formula);
  if (!got.error.empty()) return;
  fuzz::Check(got.postfix == want.postfix, "postfix text differs from the reference", formula);
  fuzz::Check(std::memcmp(&got.value, &want.value, sizeof got.value) == 0,
              "value differs from the reference", formula);
  fuzz::Check(got.undefined == want.undefined && got.asymptote == want.asymptote,
              "flags differ from the reference", formula);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view formula = fuzz::AsText(data, size);
  float x = 0;
  float step = 0;
  if (fuzz::SplitProbeLine(formula, x, step)) CheckSample(formula, x, step);
  for (const auto& sample : kSpread) CheckSample(formula, sample.x, sample.step);
  return 0;
}
