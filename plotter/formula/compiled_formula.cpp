// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/compiled_formula.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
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

// Replaces every placeholder of text by piece, in place: the text's own room
// is used where it has enough, since fresh memory is what a long text costs most.
void Substitute(std::string& text, std::string_view piece) {
  const std::size_t n = text.size();
  const auto placeholders = static_cast<std::size_t>(std::count(text.begin(), text.end(), kPlaceholder));
  if (placeholders == 0) return;
  text.resize(n + placeholders * (piece.size() - 1));
  char* const data = text.data();
  // From the back, so that nothing is overwritten before it has been moved.
  std::size_t to = text.size();
  for (std::size_t from = n; from-- > 0;) {
    if (data[from] == kPlaceholder) {
      to -= piece.size();
      std::memcpy(data + to, piece.data(), piece.size());
    } else {
      data[--to] = data[from];
    }
  }
}

// What a step of a program does. Every value lives in a slot that is written
// once per evaluation before it is read: slot 0 is x as its text reads back,
// then come the numbers of the text and the results of the operations. A
// slot whose value is no longer needed is written again by a later step.
enum class StepKind : std::uint8_t {
  Apply,    // an operation on the registers loaded from slots a and b
  Chain,    // an Apply of "+", "-" or "*" whose B is the result just before
  Check,    // slot a holds a value whose text is no number: reading it fails
  ReadRun,  // digits of x joined to other digits: run a is read into slot out
  Raise,    // the evaluation fails here with error a
  End,      // the last step: the value is in slot final
};

struct Step {
  StepKind kind;
  Operation operation;
  std::uint8_t code;  // what the one-sample path dispatches on, from kind and operation
  bool aIsLast = false;  // A is the result of the step just before
  std::uint32_t a;
  std::uint32_t b;
  std::uint32_t out;
};

// The codes of the one-sample path: an Apply runs its operation by number,
// the other steps and two special cases have numbers of their own.
namespace code {
constexpr std::uint8_t Of(Operation operation) { return static_cast<std::uint8_t>(operation); }
constexpr std::uint8_t kChainAdd = Of(Operation::Abs) + 1;
constexpr std::uint8_t kChainSubtract = kChainAdd + 1;
constexpr std::uint8_t kChainMultiply = kChainAdd + 2;
constexpr std::uint8_t kSquare = kChainAdd + 3;  // "^" with the exponent 2 of the text
constexpr std::uint8_t kCheck = kChainAdd + 4;
constexpr std::uint8_t kReadRun = kChainAdd + 5;
constexpr std::uint8_t kRaise = kChainAdd + 6;
constexpr std::uint8_t kEnd = kChainAdd + 7;
constexpr std::size_t kCount = kEnd + 1;
}  // namespace code

std::uint8_t CodeOf(StepKind kind, Operation operation) {
  switch (kind) {
    case StepKind::Apply: return code::Of(operation);
    case StepKind::Chain:
      if (operation == Operation::Add) return code::kChainAdd;
      if (operation == Operation::Subtract) return code::kChainSubtract;
      return code::kChainMultiply;
    case StepKind::Check: return code::kCheck;
    case StepKind::ReadRun: return code::kReadRun;
    case StepKind::Raise: return code::kRaise;
    case StepKind::End: return code::kEnd;
  }
  return code::kRaise;
}

// Whether the step before step k is an operation whose result went to slot.
bool ComputedJustBefore(const std::vector<Step>& steps, std::size_t k, std::uint32_t slot) {
  const Step& previous = steps[k - 1];
  const bool computes = previous.kind == StepKind::Apply || previous.kind == StepKind::Chain;
  return computes && previous.out == slot;
}

// What a byte of a postfix text is to the scan, the placeholder counting as a digit.
enum class Kind : std::uint8_t { Letter, Digit, Blank, Operator };

constexpr std::array<Kind, 256> MakeKinds() {
  std::array<Kind, 256> kinds{};
  for (int c = '0'; c <= '9'; ++c) kinds[c] = Kind::Digit;
  kinds[','] = Kind::Digit;
  kinds[static_cast<unsigned char>(kPlaceholder)] = Kind::Digit;
  kinds[' '] = Kind::Blank;
  for (const unsigned char c : {'+', '-', '*', '/', '^', '\\'}) kinds[c] = Kind::Operator;
  return kinds;
}
constexpr std::array<Kind, 256> kKinds = MakeKinds();

Kind KindOf(char c) { return kKinds[static_cast<unsigned char>(c)]; }
bool IsDigitLike(char c) { return KindOf(c) == Kind::Digit; }
bool IsOperatorChar(char c) { return KindOf(c) == Kind::Operator; }

SampleVerdict VerdictOf(Error error) {
  switch (error) {
    case Error::Range: return SampleVerdict::RangeError;
    case Error::Convert: return SampleVerdict::ConvertError;
    case Error::Overflow: return SampleVerdict::Overflow;
    case Error::ZeroDivide: return SampleVerdict::ZeroDivide;
    case Error::InvalidOp: return SampleVerdict::InvalidOp;
  }
  return SampleVerdict::ConvertError;
}

// A block's lanes share the slots' storage: this many values at most, so
// that a block of a long formula stays in the cache.
constexpr std::size_t kLaneValues = std::size_t{1} << 16;
constexpr std::size_t kMaxLanes = 256;
constexpr std::uint8_t kAlive = 0xFF;

// A stop asked for is seen within this many steps of a loop.
constexpr std::size_t kStopEvery = std::size_t{1} << 14;

void ThrowIfStopped(const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw CompileCancelled();
}

}  // namespace

// One sign class of x: the postfix text with the digits of x left open,
// translated into straight-line steps over slots.
struct CompiledFormula::Program {
  bool negative = false;
  std::vector<Step> steps;
  std::uint32_t final = 0;      // the slot whose value is the result
  std::uint32_t slotCount = 1;  // slots of the steps, x included
  std::vector<std::pair<std::uint32_t, float>> constants;  // slot and value
  std::vector<std::string> runs;  // digit runs with the placeholder in them

  float XSlotValue(float x) const {
    // The text of x reads back as x itself, but "0" drops the sign of -0.
    return negative ? -x : x + 0.0f;
  }

  // One sample, x already in slot 0 and in x0 (0 counts as the step before the first).
  float Run(float x0, float stepX, bool& undefined, bool& asymptote, float* slot) const;
  float ReadRunValue(std::uint32_t run, float x) const;

  // The block path: lanes values per slot, status per lane.
  void RunBlock(const float* xs, std::size_t n, float stepX, SampleResult* out, float* lanes,
                std::size_t laneCount, std::uint8_t* status) const;
};

float CompiledFormula::Program::ReadRunValue(std::uint32_t run, float x) const {
  char digits[kGeneralTextMax];
  const std::string_view text(digits, WriteDigits(digits, x));
  return ReadSingle(Instantiate(runs[run], text), ',');
}

namespace {

// One operation of the one-sample path on the operands a (A) and b (B), the
// same code as the stages run; false when the point is undefined there.
template <Operation kOperation>
[[gnu::always_inline]] inline bool ApplyOne(float a, float b, float stepX, float& r,
                                            Outcome& outcome) {
  Registers reg{a, b, 0};
  outcome = detail::Apply(kOperation, reg, stepX);
  // A result pushed as text: a zero is written "0", without its sign, and
  // adding +0 changes nothing else.
  r = reg.R + 0.0f;
  return outcome == Outcome::Value;
}

[[gnu::noinline]] float Undefined(Outcome outcome, bool& undefined, bool& asymptote) {
  undefined = true;
  if (outcome == Outcome::Pole) asymptote = true;
  return 0;
}

}  // namespace

// The one-sample path is threaded: the piece of code of each step ends by
// jumping straight to the piece of the next step, through a table of label
// addresses (a GNU extension of GCC and Clang that most bytecode interpreters
// use). Against a switch in a loop, that spares a range check and gives every
// piece a jump of its own to predict. Each operation is inlined with its
// operation fixed, so that only its own checks are left.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
float CompiledFormula::Program::Run(float x0, float stepX, bool& undefined, bool& asymptote,
                                    float* slot) const {
  // In the order of the codes.
  static const void* const kPieces[] = {
      &&Fail,  &&Add,    &&Subtract, &&Multiply, &&Divide,   &&Power,         &&Quotient,
      &&Log,   &&Sin,    &&Cos,      &&Tg,       &&Ctg,      &&Arcsin,        &&Arccos,
      &&Arctg, &&Arcctg, &&Ch,       &&Sh,       &&Th,       &&Cth,           &&Ln,
      &&Lg,    &&Sqrt,   &&Umin,     &&Abs,      &&ChainAdd, &&ChainSubtract, &&ChainMultiply,
      &&Square, &&Check, &&ReadRun,  &&Fail,     &&End};
  static_assert(std::size(kPieces) == code::kCount);
  const Step* at = steps.data();
  // The result of the step just before, still in a register; x before the first.
  float last = x0;
  float r = 0;
  Outcome outcome = Outcome::Value;
  const auto A = [&] { return at->aIsLast ? last : slot[at->a]; };
  goto *kPieces[at->code];

#define PLOTTER_OPERATION(name, b)                                              \
  name:                                                                         \
  if (!ApplyOne<Operation::name>(A(), b, stepX, r, outcome)) [[unlikely]] {     \
    return Undefined(outcome, undefined, asymptote);                            \
  }                                                                             \
  goto Done;
  PLOTTER_OPERATION(Add, slot[at->b])
  PLOTTER_OPERATION(Subtract, slot[at->b])
  PLOTTER_OPERATION(Multiply, slot[at->b])
  PLOTTER_OPERATION(Power, slot[at->b])
  PLOTTER_OPERATION(Quotient, slot[at->b])
  PLOTTER_OPERATION(Log, slot[at->b])
  PLOTTER_OPERATION(Tg, 0)
  PLOTTER_OPERATION(Ctg, 0)
  PLOTTER_OPERATION(Arcsin, 0)
  PLOTTER_OPERATION(Arccos, 0)
  PLOTTER_OPERATION(Arctg, 0)
  PLOTTER_OPERATION(Arcctg, 0)
  PLOTTER_OPERATION(Ch, 0)
  PLOTTER_OPERATION(Sh, 0)
  PLOTTER_OPERATION(Th, 0)
  PLOTTER_OPERATION(Cth, 0)
  PLOTTER_OPERATION(Ln, 0)
  PLOTTER_OPERATION(Lg, 0)
  PLOTTER_OPERATION(Sqrt, 0)
  PLOTTER_OPERATION(Umin, 0)
  PLOTTER_OPERATION(Abs, 0)
#undef PLOTTER_OPERATION

// Within [-1, 1] and never -0 for a value of a slot, which is finite and not
// -0: the checks of the general operation could never fire.
Sin:
  r = static_cast<float>(std::sin(static_cast<double>(A())));
  goto Done;
Cos:
  r = static_cast<float>(std::cos(static_cast<double>(A())));
  goto Done;
Divide: {
  // In single precision: rounding the double quotient to single is rounding
  // once (53 >= 2 * 24 + 2 bits), and no quotient of two floats lies close
  // enough to the overflow bound for the double to round onto it.
  const float a = A();
  if (-stepX < a && a < stepX) return Undefined(Outcome::Pole, undefined, asymptote);
  if (a == 0) [[unlikely]] detail::operation::DivideByZero(slot[at->b]);
  r = slot[at->b] / a;
  if (std::isinf(r)) [[unlikely]] Raise(Error::Overflow);
  r += 0.0f;
  goto Done;
}

// A chain link takes its B from the step before. No slot holds -0, and a sum
// or difference of values other than -0 is never -0: only a product drops
// the sign of its zero.
ChainAdd:
  r = last + slot[at->a];
  if (std::isinf(r)) [[unlikely]] Raise(Error::Overflow);
  goto Done;
ChainSubtract:
  r = last - slot[at->a];
  if (std::isinf(r)) [[unlikely]] Raise(Error::Overflow);
  goto Done;
ChainMultiply:
  ApplyOne<Operation::Multiply>(slot[at->a], last, stepX, r, outcome);
  goto Done;
Square: {
  // B times B, exact in double and rounded once, is the float product; a
  // float product overflows exactly where that rounding would.
  const float b = slot[at->b];
  r = b * b;
  if (std::isinf(r)) [[unlikely]] Raise(Error::Overflow);
  goto Done;
}
Check:
  if (!std::isfinite(slot[at->a])) [[unlikely]] Raise(Error::Convert);
  ++at;
  goto *kPieces[at->code];
ReadRun:
  r = ReadRunValue(at->a, slot[0]);  // the digits of |x|
  goto Done;
Fail:
  Raise(static_cast<Error>(at->a));
End:
  return at->aIsLast ? last : slot[final];

Done:
  last = r;
  slot[at->out] = r;
  ++at;
  goto *kPieces[at->code];
}
#pragma GCC diagnostic pop

namespace {

// The lanes of one block: the values of one slot for every sample of it.
struct LaneView {
  float* lanes;
  std::size_t laneCount;
  float* operator[](std::uint32_t slot) const { return lanes + std::size_t{slot} * laneCount; }
};

// One lane's operation the way Run does it, its ending kept in the status.
template <Operation kOperation>
[[gnu::always_inline]] inline void ApplyLane(float a, float b, float stepX, float& out,
                                             std::uint8_t& status, std::size_t& alive) {
  Registers reg{a, b, 0};
  try {
    const Outcome outcome = detail::Apply(kOperation, reg, stepX);
    if (outcome != Outcome::Value) {
      status = static_cast<std::uint8_t>(outcome == Outcome::Pole ? SampleVerdict::Pole
                                                                  : SampleVerdict::Gap);
      --alive;
      out = 0;
      return;
    }
  } catch (const EngineError& e) {
    status = static_cast<std::uint8_t>(VerdictOf(ErrorOf(e)));
    --alive;
    out = 0;
    return;
  }
  out = reg.R == 0 ? 0.0f : reg.R;
}

// Lanes whose fast result is no finite value: the lanes still alive get the
// operation's own verdict, the others a harmless 0.
template <Operation kOperation>
void SettleLanes(const float* a, const float* b, float* out, std::size_t n, float stepX,
                 std::uint8_t* status, std::size_t& alive) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::fabs(out[i]) <= std::numeric_limits<float>::max()) continue;
    if (status[i] != kAlive) {
      out[i] = 0;
      continue;
    }
    ApplyLane<kOperation>(a[i], b[i], stepX, out[i], status[i], alive);
  }
}

// "+", "-" and "*" over every lane at once, in single precision as Apply
// does them; a result that is no finite value goes the long way after.
template <Operation kOperation>
void ArithmeticLanes(const float* a, const float* b, float* out, std::size_t n, float stepX,
                     std::uint8_t* status, std::size_t& alive) {
  bool bad = false;
  for (std::size_t i = 0; i < n; ++i) {
    float r;
    if constexpr (kOperation == Operation::Add) {
      r = b[i] + a[i];
    } else if constexpr (kOperation == Operation::Subtract) {
      r = b[i] - a[i];
    } else {
      r = b[i] * a[i];
    }
    r += 0.0f;  // -0 becomes 0 and nothing else changes, as the text "0" does
    bad |= !(std::fabs(r) <= std::numeric_limits<float>::max());
    out[i] = r;
  }
  if (bad) [[unlikely]] SettleLanes<kOperation>(a, b, out, n, stepX, status, alive);
}

// "/": poles by the band, the quotient in single precision as the
// one-sample path has it; any other ending goes the long way after.
void DivideLanes(const float* a, const float* b, float* out, std::size_t n, float stepX,
                 std::uint8_t* status, std::size_t& alive) {
  bool pole = false;
  bool bad = false;
  for (std::size_t i = 0; i < n; ++i) {
    const float divisor = a[i];
    pole |= -stepX < divisor && divisor < stepX;
    // A zero divisor outside the band fails; it is left to the long way.
    const float safe = divisor == 0 ? 1.0f : divisor;
    const float r = b[i] / safe + 0.0f;
    bad |= divisor == 0 || !(std::fabs(r) <= std::numeric_limits<float>::max());
    out[i] = r;
  }
  if (!pole && !bad) [[likely]] return;
  for (std::size_t i = 0; i < n; ++i) {
    const float divisor = a[i];
    const bool inBand = -stepX < divisor && divisor < stepX;
    if (!inBand && divisor != 0 && std::fabs(out[i]) <= std::numeric_limits<float>::max()) continue;
    if (status[i] != kAlive) {
      out[i] = 0;
      continue;
    }
    ApplyLane<Operation::Divide>(a[i], b[i], stepX, out[i], status[i], alive);
  }
}

// "^2" of the text: B times B, as in the one-sample path.
void SquareLanes(const float* a, const float* b, float* out, std::size_t n, float stepX,
                 std::uint8_t* status, std::size_t& alive) {
  bool bad = false;
  for (std::size_t i = 0; i < n; ++i) {
    const float r = b[i] * b[i];
    bad |= !(r <= std::numeric_limits<float>::max());
    out[i] = r;
  }
  if (bad) [[unlikely]] SettleLanes<Operation::Power>(a, b, out, n, stepX, status, alive);
}

template <Operation kOperation>
void ScalarLanes(const float* a, const float* b, float* out, std::size_t n, float stepX,
                 std::uint8_t* status, std::size_t& alive) {
  for (std::size_t i = 0; i < n; ++i) {
    if (status[i] != kAlive) {
      out[i] = 0;
      continue;
    }
    ApplyLane<kOperation>(a[i], b[i], stepX, out[i], status[i], alive);
  }
}

// Operations whose result is always a number for the value of a slot, which
// is finite and not -0: sin and cos lie within [-1, 1] and are never -0, as
// in the one-sample path; abs and umin change a sign at most, umin's zero
// losing its sign as "0" does. Nothing to check: every lane at once.
template <Operation kOperation>
void CheckedNothingLanes(const float* a, const float*, float* out, std::size_t n, float,
                         std::uint8_t* status, std::size_t& alive) {
  for (std::size_t i = 0; i < n; ++i) {
    const double value = a[i];
    if constexpr (kOperation == Operation::Sin) {
      out[i] = static_cast<float>(std::sin(value));
    } else if constexpr (kOperation == Operation::Cos) {
      out[i] = static_cast<float>(std::cos(value));
    } else if constexpr (kOperation == Operation::Abs) {
      out[i] = std::fabs(a[i]);
    } else {
      out[i] = -a[i] + 0.0f;
    }
  }
  // The lanes that have ended hold any value; 0 keeps the fast paths fast.
  if (alive == n) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (status[i] != kAlive) out[i] = 0;
  }
}

using LaneFunction = void (*)(const float*, const float*, float*, std::size_t, float,
                              std::uint8_t*, std::size_t&);

template <std::size_t... k>
constexpr std::array<LaneFunction, sizeof...(k)> MakeLaneFunctions(std::index_sequence<k...>) {
  return {{[]() -> LaneFunction {
    constexpr auto operation = static_cast<Operation>(k);
    if constexpr (operation == Operation::Add || operation == Operation::Subtract ||
                  operation == Operation::Multiply) {
      return &ArithmeticLanes<operation>;
    } else if constexpr (operation == Operation::Divide) {
      return &DivideLanes;
    } else if constexpr (operation == Operation::Sin || operation == Operation::Cos ||
                         operation == Operation::Abs || operation == Operation::Umin) {
      return &CheckedNothingLanes<operation>;
    } else {
      return &ScalarLanes<operation>;
    }
  }()...}};
}

constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::Abs) + 1;
constexpr std::array<LaneFunction, kOperationCount> kLaneFunctions =
    MakeLaneFunctions(std::make_index_sequence<kOperationCount>{});

}  // namespace

void CompiledFormula::Program::RunBlock(const float* xs, std::size_t n, float stepX,
                                        SampleResult* out, float* lanes, std::size_t laneCount,
                                        std::uint8_t* status) const {
  const LaneView slot{lanes, laneCount};
  std::size_t alive = n;
  float* const x = slot[0];
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = XSlotValue(xs[i]);
    status[i] = kAlive;
  }
  const auto end = [&](std::size_t i, SampleVerdict verdict) {
    status[i] = static_cast<std::uint8_t>(verdict);
    --alive;
  };
  for (const Step& step : steps) {
    if (alive == 0) break;
    switch (step.kind) {
      case StepKind::Apply:
      case StepKind::Chain: {
        const LaneFunction run = step.code == code::kSquare
                                       ? &SquareLanes
                                       : kLaneFunctions[static_cast<std::size_t>(step.operation)];
        run(slot[step.a], slot[step.b], slot[step.out], n, stepX, status, alive);
        break;
      }
      case StepKind::Check: {
        const float* values = slot[step.a];
        for (std::size_t i = 0; i < n; ++i) {
          if (status[i] == kAlive && !std::isfinite(values[i])) end(i, SampleVerdict::ConvertError);
        }
        break;
      }
      case StepKind::ReadRun: {
        float* values = slot[step.out];
        for (std::size_t i = 0; i < n; ++i) {
          values[i] = 0;
          if (status[i] != kAlive) continue;
          try {
            values[i] = ReadRunValue(step.a, xs[i]);
          } catch (const EngineError& e) {
            end(i, VerdictOf(ErrorOf(e)));
          }
        }
        break;
      }
      case StepKind::Raise:
        for (std::size_t i = 0; i < n; ++i) {
          if (status[i] == kAlive) end(i, VerdictOf(static_cast<Error>(step.a)));
        }
        break;
      case StepKind::End:
        break;
    }
  }
  const float* result = slot[final];
  for (std::size_t i = 0; i < n; ++i) {
    if (status[i] == kAlive) {
      out[i] = SampleResult{result[i], SampleVerdict::Value};
    } else {
      out[i] = SampleResult{0, static_cast<SampleVerdict>(status[i])};
    }
  }
}

namespace {

// Translates a postfix text with the placeholder for the digits of x the way
// EvalPostfix scans it. Which entry of the value stack each pop takes, and
// which earlier load each register holds, depend only on the text, so they
// are settled here: a register that keeps its last value simply names that
// value's slot. Every operation is a pure function of its operation, its
// operand values and the step, so an operation met again on the same slots
// gives the same result without error, and is not computed twice.
// The working memory of a translation, kept for the next one: the second
// sign class of a long formula then writes into memory already there.
struct TranslatorMemory {
  // Kind and index in one word, which the stack moves in one piece.
  struct Operand {
    enum class Kind : std::uint8_t { Slot, Run, Raises };
    Operand() = default;
    Operand(Kind kind, std::uint32_t index)
        : word((std::uint64_t{index} << 8) | static_cast<std::uint8_t>(kind)) {}
    Kind kind() const { return static_cast<Kind>(word & 0xFF); }
    // The slot, the run or the error.
    std::uint32_t index() const { return static_cast<std::uint32_t>(word >> 8); }
    std::uint64_t word = 0;
  };
  struct SlotInfo {
    bool mayFail;   // a result of "^": its text may be no number
    bool verified;  // read once already in every evaluation that gets here
    bool constant;  // holds a number of the text, the same in every evaluation
  };
  std::vector<Operand> stack;
  std::vector<SlotInfo> info;  // of every slot
  std::vector<std::uint32_t> lastRead;
  std::vector<std::uint32_t> place;
  std::vector<std::uint32_t> free;
  std::unordered_map<std::uint32_t, std::uint32_t> constants;  // value bits to slot
  std::unordered_map<std::string, std::uint32_t> runs;
  std::vector<std::uint32_t> runSlots;
  std::vector<bool> runRead;
  std::unordered_map<std::uint64_t, std::uint32_t> results;

  void Clear() {
    stack.clear();
    info.clear();
    constants.clear();
    runs.clear();
    runSlots.clear();
    runRead.clear();
    results.clear();
  }
};

class Translator {
 public:
  Translator(CompiledFormula::Program& program, TranslatorMemory& memory,
             const std::atomic<bool>* stop)
      : p_(program),
        stop_(stop),
        stack_(memory.stack),
        info_(memory.info),
        lastRead_(memory.lastRead),
        place_(memory.place),
        free_(memory.free),
        constants_(memory.constants),
        runs_(memory.runs),
        runSlots_(memory.runSlots),
        runRead_(memory.runRead),
        results_(memory.results) {
    memory.Clear();
    NewSlot(false, false);  // slot 0: x
    const std::uint32_t zero = Constant(0.0f);
    regB_ = zero;  // the registers start at 0
    regR_ = zero;
  }

  // False when the program would be too large to index.
  bool Translate(std::string_view text) {
    const std::size_t n = text.size();
    const Counts counts = CountTokens(text);
    p_.steps.reserve(counts.operations + counts.operations / 8);
    // A slot for each number and each result at most, x and 0 besides.
    info_.reserve(counts.operations + counts.numbers + 2);
    stack_.reserve(counts.numbers + 1);
    std::size_t i = 0;
    std::size_t sinceStop = 0;
    while (i < n) {
      if (++sinceStop == kStopEvery) {
        ThrowIfStopped(stop_);
        sinceStop = 0;
      }
      if (info_.size() >= kMaxSlots) return false;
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
        return Finish(std::nullopt);
      }
      const Operand a = stack_.back();
      stack_.pop_back();
      const bool hasB = !stack_.empty();
      Operand b{};
      if (hasB) {
        b = stack_.back();
        stack_.pop_back();
      }
      // A is loaded before B, and a failed reading ends the evaluation.
      const std::uint32_t aSlot = Load(a);
      if (aSlot == kFails) return Finish(std::nullopt);
      if (hasB) {
        const std::uint32_t bSlot = Load(b);
        if (bSlot == kFails) return Finish(std::nullopt);
        regB_ = bSlot;
      }
      std::size_t j = i + 1;
      if (!IsOperatorChar(c)) {
        while (j < n && text[j] != ' ' && !IsOperatorChar(text[j])) ++j;
        // "0 x-" would end the word and run on as numbers and a "-".
        if (std::memchr(text.data() + i, kPlaceholder, j - i) != nullptr) signsDiffer_ = true;
      }
      // A word with the digits of x in it is no name of the table whatever
      // the digits, as it is with the placeholder.
      const Operation operation =
          j == i + 1 ? detail::Identify(c) : detail::Identify(text.substr(i, j - i));
      if ((operation == Operation::Other && xSinceR_) ||
          (!hasB && detail::ConsumesBothOperands(operation) && xSinceB_)) {
        signsDiffer_ = true;
      }
      if (hasB) xSinceB_ = false;
      if (operation != Operation::Other) xSinceR_ = false;
      if (operation != Operation::Other) regR_ = Operate(operation, aSlot);
      // Any other word leaves R as it is.
      if (hasB && !detail::ConsumesBothOperands(operation)) stack_.push_back(b);
      stack_.push_back(Operand{Operand::Kind::Slot, regR_});
      i = j;
    }
    if (stack_.size() != 1) {
      Emit(StepKind::Raise, static_cast<std::uint32_t>(Error::Convert));
      return Finish(std::nullopt);
    }
    const std::uint32_t final = Load(stack_.front());
    return Finish(final == kFails ? std::nullopt : std::optional<std::uint32_t>(final));
  }

 // Whether the program serves x < 0 as well, x itself in slot 0. For x < 0
  // the text has "0 x-" where the placeholder stands: the same value pushed,
  // computed without fail, only B and R set besides. So the one program does
  // for both signs unless B or R is read as an earlier operation left it
  // (an operator with one value, an unknown word) with x read since, or a
  // number or a word joins the digits of x to others, which "0 x-" would split.
  bool ServesBothSigns() const { return !signsDiffer_; }

 private:
  // Slot numbers stay below 2^28, so that two of them and an operation make one key.
  static constexpr std::size_t kMaxSlots = (std::size_t{1} << 28) - 8;
  static constexpr std::uint32_t kNever = UINT32_MAX;
  static constexpr std::uint32_t kFails = UINT32_MAX;  // no slot: the reading fails

  using Operand = TranslatorMemory::Operand;
  using SlotInfo = TranslatorMemory::SlotInfo;

  // The operations a text holds at most (every run of bytes that are no
  // digits and no blanks starts one or more) and its runs of digits.
  struct Counts {
    std::size_t operations;
    std::size_t numbers;
  };
  static Counts CountTokens(std::string_view text) {
    Counts counts{2, 0};
    Kind previous = Kind::Blank;
    for (const char c : text) {
      const Kind kind = KindOf(c);
      const bool startsWord = kind == Kind::Letter && previous != Kind::Letter;
      counts.operations += kind == Kind::Operator || startsWord;
      counts.numbers += kind == Kind::Digit && previous != Kind::Digit;
      previous = kind;
    }
    return counts;
  }

  void Emit(StepKind kind, std::uint32_t a, std::uint32_t b = 0, std::uint32_t out = 0,
            Operation operation = Operation::Other) {
    p_.steps.push_back(Step{kind, operation, CodeOf(kind, operation), false, a, b, out});
  }

  std::uint32_t NewSlot(bool mayFail, bool constant) {
    info_.push_back(SlotInfo{mayFail, !mayFail, constant});
    return static_cast<std::uint32_t>(info_.size() - 1);
  }

  std::uint32_t Constant(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const auto [it, added] = constants_.try_emplace(bits, 0);
    if (added) {
      it->second = NewSlot(false, true);
      p_.constants.emplace_back(it->second, value);
    }
    return it->second;
  }

  Operand Number(std::string_view run) {
    if (run.size() == 1 && run[0] == kPlaceholder) {
      xSinceB_ = xSinceR_ = true;
      return Operand{Operand::Kind::Slot, 0};
    }
    if (run.find(kPlaceholder) != std::string_view::npos) {
      signsDiffer_ = true;  // the digits of x joined to others: no sharing
      const auto [it, added] = runs_.try_emplace(std::string(run), 0);
      if (added) {
        it->second = static_cast<std::uint32_t>(p_.runs.size());
        p_.runs.emplace_back(run);
        runSlots_.push_back(NewSlot(false, false));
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
  // fail in; kFails when it always fails, which ends the program.
  std::uint32_t Load(const Operand& operand) {
    // Most operands are values already read in every evaluation that gets here.
    if (operand.kind() == Operand::Kind::Slot && info_[operand.index()].verified) [[likely]] {
      return operand.index();
    }
    return LoadFirst(operand);
  }

  [[gnu::noinline]] std::uint32_t LoadFirst(const Operand& operand) {
    switch (operand.kind()) {
      case Operand::Kind::Slot: {
        SlotInfo& info = info_[operand.index()];
        if (!info.verified) {
          Emit(StepKind::Check, operand.index());
          info.verified = true;
        }
        return operand.index();
      }
      case Operand::Kind::Run: {
        const std::uint32_t slot = runSlots_[operand.index()];
        if (!runRead_[operand.index()]) {
          Emit(StepKind::ReadRun, operand.index(), 0, slot);
          runRead_[operand.index()] = true;
        }
        return slot;
      }
      case Operand::Kind::Raises:
        Emit(StepKind::Raise, operand.index());
        return kFails;
    }
    return kFails;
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

  // Whether the slot holds a whole exponent of 0 or more from the text: a
  // power to it is a number or an overflow, never a value without a text.
  bool KeepsPowersFinite(std::uint32_t slot) const {
    if (!info_[slot].constant) return false;
    // The constants are listed in the order of their slots.
    const auto it = std::lower_bound(
        p_.constants.begin(), p_.constants.end(), slot,
        [](const std::pair<std::uint32_t, float>& c, std::uint32_t s) { return c.first < s; });
    if (it == p_.constants.end() || it->first != slot) return false;
    const float exponent = it->second;
    return exponent >= 0 && std::trunc(exponent) == exponent;
  }

  std::uint32_t Compute(Operation operation, std::uint32_t a) {
    lastResult_ = NewSlot(operation == Operation::Power && !KeepsPowersFinite(a), false);
    Emit(StepKind::Apply, a, regB_, lastResult_, operation);
    return lastResult_;
  }

  // What the one-sample path may take a shortcut for, in the operation k
  // whose slots and those of the step before have their places: a chain
  // link is a "+", "-" or "*" that reads as B the result of the operation
  // just before it.
  void MarkShortcuts(std::size_t k) {
    Step& s = p_.steps[k];
    const bool arithmetic = s.operation == Operation::Add || s.operation == Operation::Subtract ||
                            s.operation == Operation::Multiply;
    if (arithmetic && k > 0 && ComputedJustBefore(p_.steps, k, s.b) &&
        !ComputedJustBefore(p_.steps, k, s.a)) {
      s.kind = StepKind::Chain;
      s.code = CodeOf(s.kind, s.operation);
    }
    s.aIsLast = k == 0 ? s.a == 0 : ComputedJustBefore(p_.steps, k, s.a);
    // The constants stand in the slots after x, in their order.
    if (s.operation == Operation::Power && s.a >= 1 && s.a <= p_.constants.size() &&
        p_.constants[s.a - 1].second == 2.0f) {
      s.code = code::kSquare;
    }
  }

  // The program is complete: the slots are given their places, a slot
  // whose value is no longer read taken again by a later result, and the
  // chains are marked. final is the slot of the result, if any.
  bool Finish(std::optional<std::uint32_t> final) {
    std::vector<Step>& steps = p_.steps;
    const std::size_t virtualSlots = info_.size();
    // The last step that reads each slot; the result is read after all of them.
    std::vector<std::uint32_t>& lastRead = lastRead_;
    lastRead.assign(virtualSlots, kNever);
    const auto reads = [](const Step& s, auto&& read) {
      switch (s.kind) {
        case StepKind::Apply:
        case StepKind::Chain:
          read(s.a);
          if (detail::ConsumesBothOperands(s.operation)) read(s.b);
          break;
        case StepKind::Check:
          read(s.a);
          break;
        case StepKind::ReadRun:
        case StepKind::Raise:
        case StepKind::End:
          break;
      }
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
      reads(steps[k], [&](std::uint32_t v) { lastRead[v] = static_cast<std::uint32_t>(k); });
    }
    const auto endOfProgram = static_cast<std::uint32_t>(steps.size());
    if (final) lastRead[*final] = endOfProgram;

    // x and the constants keep their slots for good, the others are reused.
    std::vector<std::uint32_t>& place = place_;
    place.assign(virtualSlots, kNever);
    std::uint32_t next = 0;
    place[0] = next++;
    for (auto& [slot, value] : p_.constants) {
      place[slot] = next++;
      slot = place[slot];
    }
    std::vector<std::uint32_t>& free = free_;
    free.clear();
    const auto release = [&](std::uint32_t v, std::uint32_t k) {
      if (lastRead[v] == k && !info_[v].constant && v != 0) free.push_back(place[v]);
    };
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (k % kStopEvery == 0) ThrowIfStopped(stop_);
      Step& s = steps[k];
      const auto at = static_cast<std::uint32_t>(k);
      const std::uint32_t a = s.a;
      const std::uint32_t b = s.b;
      const bool writes = s.kind == StepKind::Apply || s.kind == StepKind::ReadRun;
      // The result takes a slot of its own before the operands let theirs
      // go: a block that fails on a lane reads that lane's operands again.
      std::uint32_t written = kNever;
      if (writes) {
        written = s.out;
        if (free.empty()) {
          place[written] = next++;
        } else {
          place[written] = free.back();
          free.pop_back();
        }
        s.out = place[written];
      }
      if (s.kind == StepKind::Apply || s.kind == StepKind::Check) {
        s.a = place[a];
        // A B that is not read still names a slot; any will do.
        s.b = place[b] == kNever ? 0 : place[b];
        release(a, at);
        if (s.kind == StepKind::Apply && b != a && detail::ConsumesBothOperands(s.operation)) {
          release(b, at);
        }
      }
      // A result nobody reads gives its slot back at once.
      if (written != kNever && lastRead[written] == kNever) free.push_back(place[written]);
      if (s.kind == StepKind::Apply) MarkShortcuts(k);
    }
    p_.final = final ? place[*final] : 0;
    p_.slotCount = next;
    return true;
  }

  CompiledFormula::Program& p_;
  const std::atomic<bool>* stop_;
  std::vector<Operand>& stack_;
  std::vector<SlotInfo>& info_;
  std::vector<std::uint32_t>& lastRead_;
  std::vector<std::uint32_t>& place_;
  std::vector<std::uint32_t>& free_;
  std::unordered_map<std::uint32_t, std::uint32_t>& constants_;
  std::unordered_map<std::string, std::uint32_t>& runs_;
  std::vector<std::uint32_t>& runSlots_;
  std::vector<bool>& runRead_;
  std::unordered_map<std::uint64_t, std::uint32_t>& results_;
  std::uint32_t regB_;
  std::uint32_t regR_;
  std::uint32_t lastResult_ = UINT32_MAX;  // slot of the last Apply emitted
  bool signsDiffer_ = false;
  bool xSinceB_ = false;  // x was read since B was last loaded
  bool xSinceR_ = false;  // x was read since R was last set
};

// A byte that the first stage copies as it is and that the formula lacks.
std::optional<char> FreeMarker(std::string_view formula) {
  std::array<bool, 256> used{};
  for (const char c : formula) used[static_cast<unsigned char>(c)] = true;
  for (int c = 1; c < 256; ++c) {
    // Nor a byte the first stage writes of its own: digits, "," and "(0-" ")".
    if (used[c] || c == 'x' || c == 'e' || c == 'p' || c == 'i' || c == '-' || c == '.' ||
        c == '(' || c == ')' || c == ',' || (c >= '0' && c <= '9')) {
      continue;
    }
    return static_cast<char>(c);
  }
  return std::nullopt;
}

// The postfix text for x >= 0 with the digits of x as the placeholder, or the
// error its translation raises. The first stage rewrites every byte by
// itself, its neighbours only telling a "-" after "(" and "pi", so a marker
// byte in place of each "x" comes out as itself where the wrapped text "(x)"
// of x would stand. The second stage copies the placeholder as it copies
// digits, and a word never reaches into "(x)", which starts with "(".
struct Translation {
  std::string postfix;
  std::optional<Error> error;
};

std::optional<Translation> NonNegativePostfix(std::string_view formula,
                                              const std::atomic<bool>* stop) {
  const std::optional<char> marker = FreeMarker(formula);
  if (!marker) return std::nullopt;
  std::string text(formula);
  std::replace(text.begin(), text.end(), 'x', *marker);
  ThrowIfStopped(stop);
  text = PrepareFormula(text, 0.0f);
  ThrowIfStopped(stop);
  std::replace(text.begin(), text.end(), *marker, kPlaceholder);
  Substitute(text, "(x)");
  ThrowIfStopped(stop);
  Translation t;
  try {
    InfixToPostfix(text, t.postfix);
  } catch (const EngineError& e) {
    t.error = ErrorOf(e);
  }
  ThrowIfStopped(stop);
  return t;
}

// The program of one sign class from its postfix text, or null when it would
// be too large.
struct Built {
  std::shared_ptr<const CompiledFormula::Program> program;
  bool servesBothSigns = false;
};

Built Build(const Translation& postfix, bool negative, TranslatorMemory& memory,
            const std::atomic<bool>* stop) {
  auto program = std::make_shared<CompiledFormula::Program>();
  program->negative = negative;
  if (postfix.error) {
    // The translation fails whatever x is.
    program->steps.push_back(
        Step{StepKind::Raise, Operation::Other, code::kRaise, false,
             static_cast<std::uint32_t>(*postfix.error), 0, 0});
    return Built{std::move(program), true};
  }
  Translator translator(*program, memory, stop);
  if (!translator.Translate(postfix.postfix)) return Built{};
  std::vector<Step>& steps = program->steps;
  const bool lastIsFinal = steps.empty() ? program->final == 0
                                         : ComputedJustBefore(steps, steps.size(), program->final);
  steps.push_back(Step{StepKind::End, Operation::Other, code::kEnd, lastIsFinal, 0, 0, 0});
  return Built{std::move(program), translator.ServesBothSigns()};
}

}  // namespace

CompiledFormula::CompiledFormula(std::string_view formula, const std::atomic<bool>* stop)
    : formula_(formula), coveredLow_(CoveredRange().lo), coveredHigh_(CoveredRange().hi) {
  std::optional<Translation> postfix = NonNegativePostfix(formula, stop);
  if (!postfix) return;
  TranslatorMemory memory;
  const Built nonNegative = Build(*postfix, false, memory, stop);
  nonNegative_ = nonNegative.program;
  if (nonNegative.servesBothSigns) {
    negative_ = nonNegative_;
    const Step& first = nonNegative_->steps.front();
    identity_ = first.code == code::kEnd && first.aIsLast;
    return;
  }
  negatesX_ = true;
  // "(0-x)" in place of "(x)" translates on its own, the "(" shielding the
  // stack below: "0 x-" where the placeholder stood.
  Substitute(postfix->postfix, "0 x-");
  ThrowIfStopped(stop);
  negative_ = Build(*postfix, true, memory, stop).program;
}

CompiledFormula::~CompiledFormula() = default;

const CompiledFormula::Program* CompiledFormula::ProgramFor(float x) const {
  const Program* program = x < 0 ? negative_.get() : nonNegative_.get();
  if (program == nullptr) return nullptr;
  const float a = std::fabs(x);
  return a == 0 || (a >= coveredLow_ && a <= coveredHigh_) ? program : nullptr;
}

bool CompiledFormula::Compiles(float x) const { return ProgramFor(x) != nullptr; }

std::uint64_t CompiledFormula::FallbackClasses() const {
  return (nonNegative_ ? 0 : 1) + (negative_ ? 0 : 1);
}

// The first sample of a program with this scratch, or one the stages compute.
float CompiledFormula::EvaluateFirst(float x, float stepX, bool& undefined, bool& asymptote,
                                     CompiledScratch& scratch) const {
  if (ProgramFor(x) == nullptr) return Fallback(x, stepX, undefined, asymptote, scratch);
  const std::size_t sign = x < 0 ? 1 : 0;
  scratch.BindScalar(sign, sign ? negative_ : nonNegative_);
  return Evaluate(x, stepX, undefined, asymptote, scratch);
}

float CompiledFormula::Run(const Program& program, float xValue, float stepX, bool& undefined,
                           bool& asymptote, float* slot) {
  return program.Run(xValue, stepX, undefined, asymptote, slot);
}

float CompiledFormula::Fallback(float x, float stepX, bool& undefined, bool& asymptote,
                                CompiledScratch& scratch) const {
  ++scratch.stats.fallbackSamples;
  return EvalPostfix(InfixToPostfix(PrepareFormula(formula_, x)), stepX, undefined, asymptote);
}

void CompiledFormula::EvaluateBlock(const float* xs, std::size_t n, float stepX,
                                    SampleResult* out, CompiledScratch& scratch) const {
  std::size_t k = 0;
  while (k < n) {
    const Program* program = ProgramFor(xs[k]);
    if (program == nullptr) {
      bool undefined = false;
      bool asymptote = false;
      try {
        const float value = Fallback(xs[k], stepX, undefined, asymptote, scratch);
        out[k] = undefined ? SampleResult{0, asymptote ? SampleVerdict::Pole : SampleVerdict::Gap}
                           : SampleResult{value, SampleVerdict::Value};
      } catch (const EngineError& e) {
        out[k] = SampleResult{0, VerdictOf(ErrorOf(e))};
      }
      ++k;
      continue;
    }
    const bool negative = xs[k] < 0;
    CompiledScratch::Bound& bound = scratch.BindLanes(negative ? negative_ : nonNegative_);
    // The run of x of this class that fits one block.
    std::size_t end = k + 1;
    while (end < n && end - k < bound.laneCount && ProgramFor(xs[end]) == program) ++end;
    if (scratch.status_.size() < bound.laneCount) scratch.status_.resize(bound.laneCount);
    program->RunBlock(xs + k, end - k, stepX, out + k, bound.lanes.data(), bound.laneCount,
                      scratch.status_.data());
    scratch.stats.compiledSamples += end - k;
    k = end;
  }
}

CompiledScratch::CompiledScratch() = default;
CompiledScratch::~CompiledScratch() = default;
CompiledScratch::CompiledScratch(CompiledScratch&&) noexcept = default;
CompiledScratch& CompiledScratch::operator=(CompiledScratch&&) noexcept = default;

CompiledScratch::Bound& CompiledScratch::BindScalar(
    std::size_t sign, const std::shared_ptr<const CompiledFormula::Program>& program) {
  Bound& bound = scalar_[sign];
  if (bound.program != program) {
    bound.program = program;
    bound.values.assign(program->slotCount, 0.0f);
    for (const auto& [slot, value] : program->constants) bound.values[slot] = value;
  }
  return bound;
}

CompiledScratch::Bound& CompiledScratch::BindLanes(
    const std::shared_ptr<const CompiledFormula::Program>& program) {
  Bound& bound = lanes_[program->negative ? 1 : 0];
  if (bound.program != program) {
    bound.program = program;
    bound.laneCount = std::clamp<std::size_t>(kLaneValues / program->slotCount, 1, kMaxLanes);
    bound.lanes.assign(std::size_t{program->slotCount} * bound.laneCount, 0.0f);
    for (const auto& [slot, value] : program->constants) {
      std::fill_n(bound.lanes.begin() + static_cast<std::ptrdiff_t>(slot * bound.laneCount),
                  bound.laneCount, value);
    }
  }
  return bound;
}

}  // namespace plotter
