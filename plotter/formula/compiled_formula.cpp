// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/compiled_formula.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/eval_operation.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"

namespace plotter {
namespace {

using detail::Operation;
using detail::Outcome;
using detail::Registers;

// In the template texts the digits of x stand as this one letter, which the
// translation copies like a digit and which no function name contains.
constexpr char kPlaceholder = 'x';

// The error a reading or an operation raises, kept to be raised again.
enum class Error : std::uint8_t { Range, Convert, Overflow, ZeroDivide, InvalidOp };

[[noreturn]] void Raise(Error error) {
  switch (error) {
    case Error::Range:
      throw ERangeError("Range check error");
    case Error::Convert:
      throw EConvertError("not a valid floating point value");
    case Error::Overflow:
      throw EOverflow("floating point overflow");
    case Error::ZeroDivide:
      throw EZeroDivide("Floating point division by zero");
    case Error::InvalidOp:
      throw EInvalidOp("Invalid floating point operation");
  }
  throw EConvertError("not a valid floating point value");
}

Error ErrorOf(const EngineError& e) {
  if (dynamic_cast<const ERangeError*>(&e)) return Error::Range;
  if (dynamic_cast<const EOverflow*>(&e)) return Error::Overflow;
  if (dynamic_cast<const EZeroDivide*>(&e)) return Error::ZeroDivide;
  if (dynamic_cast<const EInvalidOp*>(&e)) return Error::InvalidOp;
  return Error::Convert;
}

// The x values whose number text has no exponent: 0 and lo <= |x| <= hi. Found
// with the number text itself, whose decimal exponent grows with |x|.
struct Covered {
  float lo;
  float hi;
};

bool HasExponent(float x) {
  char text[kGeneralTextMax];
  const std::size_t n = WriteGeneral(text, static_cast<double>(x), ',');
  return std::memchr(text, 'E', n) != nullptr;
}

Covered FindCovered() {
  float lo = 1e-4f;
  while (HasExponent(lo)) lo = std::nextafter(lo, 1.0f);
  while (!HasExponent(std::nextafter(lo, 0.0f))) lo = std::nextafter(lo, 0.0f);
  float hi = 1e15f;
  while (HasExponent(hi)) hi = std::nextafter(hi, 0.0f);
  while (!HasExponent(std::nextafter(hi, std::numeric_limits<float>::max()))) {
    hi = std::nextafter(hi, std::numeric_limits<float>::max());
  }
  return Covered{lo, hi};
}

const Covered& CoveredRange() {
  static const Covered covered = FindCovered();  // immutable once made
  return covered;
}

// The digits of |x| as the number text writes them (the sign, if any, is
// outside them: "(" digits ")" or "(0-" digits ")" in the prepared text).
std::size_t WriteDigits(char* out, float x) {
  return WriteGeneral(out, std::fabs(static_cast<double>(x)), ',');
}

// A pattern with the digits put in for the placeholder.
std::string Instantiate(std::string_view pattern, std::string_view digits) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t at = 0;;) {
    const std::size_t next = pattern.find(kPlaceholder, at);
    out.append(pattern.substr(at, next - at));
    if (next == std::string_view::npos) return out;
    out.append(digits);
    at = next + 1;
  }
}

// Whether text is the pattern with the digits put in, compared piece by piece.
bool Instantiates(std::string_view pattern, std::string_view digits, std::string_view text) {
  for (std::size_t at = 0;;) {
    const std::size_t next = pattern.find(kPlaceholder, at);
    const std::string_view piece = pattern.substr(at, next - at);
    if (text.substr(0, piece.size()) != piece) return false;
    text.remove_prefix(piece.size());
    if (next == std::string_view::npos) return text.empty();
    if (text.substr(0, digits.size()) != digits) return false;
    text.remove_prefix(digits.size());
    at = next + 1;
  }
}

// What a step of a program does. Every value lives in a slot that is written
// once per evaluation: slot 0 is x as its text reads back, then come the
// numbers of the text and the results of the operations.
enum class StepKind : std::uint8_t {
  Apply,    // an operation on the registers loaded from slots a and b
  Check,    // slot a holds a value whose text is no number: reading it fails
  ReadRun,  // digits of x joined to other digits: run a is read into slot out
  Raise,    // the evaluation fails here with error a
  Chain,    // the next a steps are "+", "-" or "*" on the result just before
};

struct Step {
  StepKind kind;
  Operation operation;
  std::uint32_t a;
  std::uint32_t b;
  std::uint32_t out;
};

bool IsDigitLike(char c) { return (c >= '0' && c <= '9') || c == ',' || c == kPlaceholder; }

bool IsOperatorChar(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '\\';
}

}  // namespace

// One sign class of x: the postfix text with the digits of x left open,
// translated into straight-line steps over slots.
struct CompiledFormula::Program {
  bool negative = false;
  std::vector<Step> steps;
  std::uint32_t final = 0;        // the slot whose value is the result
  std::vector<std::string> runs;  // digit runs with the placeholder in them
  mutable std::vector<float> slots;

  float Run(float x, float stepX, bool& undefined, bool& asymptote) const;
  [[gnu::noinline]] const Step* RunOther(const Step* at, float x, float stepX) const;
  const Step* RunChain(const Step* first, const Step* end, float stepX) const;
};

// A long sum is a chain of operations each on the one before; the running
// value stays in a register instead of going through its slot. These three
// operations never find a point undefined, and the constant operation lets
// Apply shrink to just that one.
const Step* CompiledFormula::Program::RunChain(const Step* first, const Step* end,
                                               float stepX) const {
  float* const slot = slots.data();
  float value = slot[first->b];
  for (const Step* step = first; step != end; ++step) {
    Registers reg{slot[step->a], value, 0};
    // No slot holds -0, and a sum or difference of values other than -0 is
    // never -0; only a product has to drop the sign of its zero, as "0" does.
    switch (step->operation) {
      case Operation::Add:
        detail::Apply(Operation::Add, reg, stepX);
        value = reg.R;
        break;
      case Operation::Subtract:
        detail::Apply(Operation::Subtract, reg, stepX);
        value = reg.R;
        break;
      default:
        detail::Apply(Operation::Multiply, reg, stepX);
        value = reg.R == 0 ? 0.0f : reg.R;
        break;
    }
    slot[step->out] = value;
  }
  return end - 1;
}

// The steps other than a plain Apply, kept out of the loop of Run; returns
// the last step it took.
const Step* CompiledFormula::Program::RunOther(const Step* at, float x, float stepX) const {
  float* const slot = slots.data();
  const Step& step = *at;
  switch (step.kind) {
    case StepKind::Apply:
      break;
    case StepKind::Chain:
      return RunChain(at + 1, at + 1 + step.a, stepX);
    case StepKind::Check:
      if (!std::isfinite(slot[step.a])) Raise(Error::Convert);
      break;
    case StepKind::ReadRun: {
      char digits[kGeneralTextMax];
      const std::string_view text(digits, WriteDigits(digits, x));
      slot[step.out] = ReadSingle(Instantiate(runs[step.a], text), ',');
      break;
    }
    case StepKind::Raise:
      Raise(static_cast<Error>(step.a));
  }
  return at;
}

float CompiledFormula::Program::Run(float x, float stepX, bool& undefined, bool& asymptote) const {
  float* const slot = slots.data();
  // The text of x reads back as x itself, but "0" drops the sign of -0.
  slot[0] = negative ? -x : (x == 0 ? 0.0f : x);
  for (const Step* at = steps.data(); at != steps.data() + steps.size(); ++at) {
    const Step& step = *at;
    if (step.kind != StepKind::Apply) [[unlikely]] {
      at = RunOther(at, x, stepX);
      continue;
    }
    // R is not carried over: no step runs a word the table does not know.
    Registers reg{slot[step.a], slot[step.b], 0};
    const Outcome outcome = detail::Apply(step.operation, reg, stepX);
    if (outcome != Outcome::Value) [[unlikely]] {
      undefined = true;
      if (outcome == Outcome::Pole) asymptote = true;
      return 0;
    }
    // A result pushed as text: a zero is written "0", without its sign.
    slot[step.out] = reg.R == 0 ? 0.0f : reg.R;
  }
  return slot[final];
}

namespace {

// Translates a postfix text with the placeholder for the digits of x the way
// EvalPostfix scans it. Which entry of the value stack each pop takes, and
// which earlier load each register holds, depend only on the text, so they
// are settled here: a register that keeps its last value simply names that
// value's slot. Every operation is a pure function of its operation, its
// operand values and the step, so an operation met again on the same slots
// gives the same result without error, and is not computed twice.
class Translator {
 public:
  explicit Translator(CompiledFormula::Program& program) : p_(program) {
    p_.slots.assign(1, 0.0f);  // slot 0: x
    info_.push_back(SlotInfo{false, true});
    const std::uint32_t zero = Constant(0.0f);
    regB_ = zero;  // the registers start at 0
    regR_ = zero;
  }

  // False when the program would be too large to index.
  bool Translate(std::string_view text) {
    const std::size_t n = text.size();
    // About one operation for every three bytes of a long formula.
    p_.steps.reserve(n / 3);
    std::size_t i = 0;
    while (i < n) {
      if (p_.slots.size() >= kMaxSlots) return false;
      const char c = text[i];
      if (IsDigitLike(c)) {
        std::size_t j = i + 1;
        while (j < n && IsDigitLike(text[j])) ++j;
        stack_.push_back(Number(text.substr(i, j - i)));
        i = j;
        continue;
      }
      if (c == ' ') {
        ++i;
        continue;
      }
      if (stack_.empty()) {
        Emit(StepKind::Raise, static_cast<std::uint32_t>(Error::Range));
        return true;
      }
      const Operand a = stack_.back();
      stack_.pop_back();
      std::optional<Operand> b;
      if (!stack_.empty()) {
        b = stack_.back();
        stack_.pop_back();
      }
      // A is loaded before B, and a failed reading ends the evaluation.
      const std::optional<std::uint32_t> aSlot = Load(a);
      if (!aSlot) return true;
      if (b) {
        const std::optional<std::uint32_t> bSlot = Load(*b);
        if (!bSlot) return true;
        regB_ = *bSlot;
      }
      std::size_t j = i + 1;
      if (!IsOperatorChar(c)) {
        while (j < n && text[j] != ' ' && !IsOperatorChar(text[j])) ++j;
      }
      // A word with the digits of x in it is no name of the table whatever
      // the digits, as it is with the placeholder.
      const Operation operation = detail::Identify(text.substr(i, j - i));
      if (operation != Operation::Other) regR_ = Operate(operation, *aSlot);
      // Any other word leaves R as it is.
      if (b && !detail::ConsumesBothOperands(operation)) stack_.push_back(*b);
      stack_.push_back(Operand{Operand::Kind::Slot, regR_});
      i = j;
    }
    if (stack_.size() != 1) {
      Emit(StepKind::Raise, static_cast<std::uint32_t>(Error::Convert));
      return true;
    }
    if (const std::optional<std::uint32_t> final = Load(stack_.front())) p_.final = *final;
    return true;
  }

 private:
  // Slot numbers stay below 2^28, so that two of them and an operation make one key.
  static constexpr std::size_t kMaxSlots = (std::size_t{1} << 28) - 8;

  struct Operand {
    enum class Kind : std::uint8_t { Slot, Run, Raises } kind;
    std::uint32_t index;  // slot, run, or error
  };

  struct SlotInfo {
    bool mayFail;   // a result of "^": its text may be no number
    bool verified;  // read once already in every evaluation that gets here
  };

  void Emit(StepKind kind, std::uint32_t a, std::uint32_t b = 0, std::uint32_t out = 0,
            Operation operation = Operation::Other) {
    p_.steps.push_back(Step{kind, operation, a, b, out});
  }

  std::uint32_t NewSlot(float value, bool mayFail) {
    p_.slots.push_back(value);
    info_.push_back(SlotInfo{mayFail, !mayFail});
    return static_cast<std::uint32_t>(p_.slots.size() - 1);
  }

  std::uint32_t Constant(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto [it, added] = constants_.try_emplace(bits, 0);
    if (added) it->second = NewSlot(value, false);
    return it->second;
  }

  Operand Number(std::string_view run) {
    if (run.size() == 1 && run[0] == kPlaceholder) return Operand{Operand::Kind::Slot, 0};
    if (run.find(kPlaceholder) != std::string_view::npos) {
      const auto [it, added] = runs_.try_emplace(std::string(run), 0);
      if (added) {
        it->second = static_cast<std::uint32_t>(p_.runs.size());
        p_.runs.emplace_back(run);
        runSlots_.push_back(NewSlot(0.0f, false));
        runRead_.push_back(false);
      }
      return Operand{Operand::Kind::Run, it->second};
    }
    try {
      return Operand{Operand::Kind::Slot, Constant(ReadSingle(run, ','))};
    } catch (const EngineError& e) {
      return Operand{Operand::Kind::Raises, static_cast<std::uint32_t>(ErrorOf(e))};
    }
  }

  // The slot an operand is read from, after the steps that reading it may
  // fail in; nothing when it always fails, which ends the program.
  std::optional<std::uint32_t> Load(const Operand& operand) {
    switch (operand.kind) {
      case Operand::Kind::Slot: {
        SlotInfo& info = info_[operand.index];
        if (!info.verified) {
          Emit(StepKind::Check, operand.index);
          info.verified = true;
        }
        return operand.index;
      }
      case Operand::Kind::Run: {
        const std::uint32_t slot = runSlots_[operand.index];
        if (!runRead_[operand.index]) {
          Emit(StepKind::ReadRun, operand.index, 0, slot);
          runRead_[operand.index] = true;
        }
        return slot;
      }
      case Operand::Kind::Raises:
        Emit(StepKind::Raise, operand.index);
        return std::nullopt;
    }
    return std::nullopt;
  }

  // The slot of the result of operation on the registers A = a and B.
  std::uint32_t Operate(Operation operation, std::uint32_t a) {
    const bool usesB = detail::ConsumesBothOperands(operation);
    // An operation on the result of the last one computed is new; it is not
    // remembered either, which spares a long sum one entry for each term.
    if (a == lastResult_ || (usesB && regB_ == lastResult_)) return Compute(operation, a);
    const std::uint64_t b = usesB ? regB_ : 0;
    const std::uint64_t key =
        (static_cast<std::uint64_t>(operation) << 56) | (static_cast<std::uint64_t>(a) << 28) | b;
    const auto [it, added] = results_.try_emplace(key, 0);
    if (added) it->second = Compute(operation, a);
    return it->second;
  }

  std::uint32_t Compute(Operation operation, std::uint32_t a) {
    lastResult_ = NewSlot(0.0f, operation == Operation::Power);
    Emit(StepKind::Apply, a, regB_, lastResult_, operation);
    return lastResult_;
  }

  CompiledFormula::Program& p_;
  std::vector<Operand> stack_;
  std::vector<SlotInfo> info_;                                  // of every slot
  std::unordered_map<std::uint32_t, std::uint32_t> constants_;  // value bits to slot
  std::unordered_map<std::string, std::uint32_t> runs_;
  std::vector<std::uint32_t> runSlots_;
  std::vector<bool> runRead_;
  std::unordered_map<std::uint64_t, std::uint32_t> results_;
  std::uint32_t regB_;
  std::uint32_t regR_;
  std::uint32_t lastResult_ = UINT32_MAX;  // slot of the last Apply emitted
};

// A byte that the first stage copies as it is and that the formula lacks.
std::optional<char> FreeMarker(std::string_view formula) {
  std::array<bool, 256> used{};
  for (const char c : formula) used[static_cast<unsigned char>(c)] = true;
  for (int c = 1; c < 256; ++c) {
    if (used[c] || c == 'x' || c == 'e' || c == 'p' || c == 'i' || c == '-' || c == '.' ||
        c == '(' || c == ')') {
      continue;
    }
    return static_cast<char>(c);
  }
  return std::nullopt;
}

// The prepared text for a sign class with the digits of x as the placeholder.
// The first stage rewrites every byte by itself, its neighbours only telling
// a "-" after "(" and "pi", so a marker byte in place of each "x" comes out as
// itself where the wrapped text of x would stand.
std::optional<std::string> PreparedPattern(std::string_view formula, bool negative) {
  const std::optional<char> marker = FreeMarker(formula);
  if (!marker) return std::nullopt;
  std::string marked(formula);
  std::replace(marked.begin(), marked.end(), 'x', *marker);
  const std::string prepared = PrepareFormula(marked, 0.0f);
  const std::string_view wrapped = negative ? "(0-x)" : "(x)";
  std::string pattern;
  pattern.reserve(prepared.size() + 8);
  for (const char c : prepared) {
    if (c == *marker) {
      pattern += wrapped;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

bool Chains(const Step& step) {
  return step.kind == StepKind::Apply &&
         (step.operation == Operation::Add || step.operation == Operation::Subtract ||
          step.operation == Operation::Multiply);
}

// Marks each run of two or more "+", "-" and "*" whose B is the result of the
// step just before as one chain.
void FuseChains(std::vector<Step>& steps) {
  const auto chainsOn = [](const Step& previous, const Step& step) {
    return Chains(previous) && Chains(step) && step.b == previous.out && step.a != previous.out;
  };
  if (std::adjacent_find(steps.begin(), steps.end(), chainsOn) == steps.end()) return;
  std::vector<Step> fused;
  fused.reserve(steps.size() + steps.size() / 4);
  for (std::size_t i = 0; i < steps.size();) {
    std::size_t end = i + 1;
    while (end < steps.size() && chainsOn(steps[end - 1], steps[end])) ++end;
    if (end - i >= 2) {
      fused.push_back(
          Step{StepKind::Chain, Operation::Other, static_cast<std::uint32_t>(end - i), 0, 0});
    }
    fused.insert(fused.end(), steps.begin() + static_cast<std::ptrdiff_t>(i),
                 steps.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  steps = std::move(fused);
}

// The postfix text of a prepared text, or the error its translation raises.
struct Translation {
  std::string postfix;
  std::optional<Error> error;
};

Translation Translate(std::string_view prepared) {
  Translation t;
  try {
    InfixToPostfix(prepared, t.postfix);
  } catch (const EngineError& e) {
    t.error = ErrorOf(e);
  }
  return t;
}

// A program for one sign class, or null when the texts of the stages for a
// probe of that class do not match the patterns.
std::unique_ptr<CompiledFormula::Program> Build(std::string_view formula, bool negative) {
  const std::optional<std::string> prepared = PreparedPattern(formula, negative);
  if (!prepared) return nullptr;
  const Translation postfix = Translate(*prepared);

  const float probe = negative ? -12.5f : 12.5f;  // digits and a comma
  char digits[kGeneralTextMax];
  const std::string_view probeDigits(digits, WriteDigits(digits, probe));
  const std::string probePrepared = PrepareFormula(formula, probe);
  if (!Instantiates(*prepared, probeDigits, probePrepared)) return nullptr;
  const Translation probePostfix = Translate(probePrepared);
  if (probePostfix.error != postfix.error) return nullptr;
  if (!postfix.error && !Instantiates(postfix.postfix, probeDigits, probePostfix.postfix)) {
    return nullptr;
  }

  auto program = std::make_unique<CompiledFormula::Program>();
  program->negative = negative;
  Translator translator(*program);
  if (postfix.error) {
    program->steps.push_back(
        Step{StepKind::Raise, Operation::Other, static_cast<std::uint32_t>(*postfix.error), 0, 0});
    return program;
  }
  if (!translator.Translate(postfix.postfix)) return nullptr;
  FuseChains(program->steps);
  return program;
}

}  // namespace

CompiledFormula::CompiledFormula(std::string_view formula)
    : formula_(formula),
      coveredLow_(CoveredRange().lo),
      coveredHigh_(CoveredRange().hi),
      nonNegative_(Build(formula, false)),
      negative_(Build(formula, true)) {
  stats_.fallbackFormulas = (nonNegative_ ? 0 : 1) + (negative_ ? 0 : 1);
}

CompiledFormula::~CompiledFormula() = default;
CompiledFormula::CompiledFormula(CompiledFormula&&) noexcept = default;
CompiledFormula& CompiledFormula::operator=(CompiledFormula&&) noexcept = default;

bool CompiledFormula::Compiles(float x) const {
  const Program* program = x < 0 ? negative_.get() : nonNegative_.get();
  if (program == nullptr) return false;
  const float a = std::fabs(x);
  return a == 0 || (a >= coveredLow_ && a <= coveredHigh_);
}

float CompiledFormula::Evaluate(float x, float stepX, bool& undefined, bool& asymptote) const {
  if (!Compiles(x)) return Fallback(x, stepX, undefined, asymptote);
  ++stats_.compiledSamples;
  const Program& program = x < 0 ? *negative_ : *nonNegative_;
  return program.Run(x, stepX, undefined, asymptote);
}

float CompiledFormula::Fallback(float x, float stepX, bool& undefined, bool& asymptote) const {
  ++stats_.fallbackSamples;
  return EvalPostfix(InfixToPostfix(PrepareFormula(formula_, x)), stepX, undefined, asymptote);
}

}  // namespace plotter
