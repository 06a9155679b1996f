// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/eval_operation.h"
#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"

namespace plotter {
namespace detail {
namespace {

// The names compared one after another, as plainly as they are listed.
Operation LiteralOperation(std::string_view token) {
  if (token.size() == 1) return Identify(token[0]);
  if (token == "log") return Operation::Log;
  if (token == "sin") return Operation::Sin;
  if (token == "cos") return Operation::Cos;
  if (token == "tg") return Operation::Tg;
  if (token == "ctg") return Operation::Ctg;
  if (token == "arcsin") return Operation::Arcsin;
  if (token == "arccos") return Operation::Arccos;
  if (token == "arctg") return Operation::Arctg;
  if (token == "arcctg") return Operation::Arcctg;
  if (token == "ch") return Operation::Ch;
  if (token == "sh") return Operation::Sh;
  if (token == "th") return Operation::Th;
  if (token == "cth") return Operation::Cth;
  if (token == "ln") return Operation::Ln;
  if (token == "lg") return Operation::Lg;
  if (token == "sqrt") return Operation::Sqrt;
  if (token == "umin") return Operation::Umin;
  if (token == "abs") return Operation::Abs;
  return Operation::Other;
}

}  // namespace

Operation Identify(std::string_view token) {
  const auto is = [token](std::string_view name) {
    return std::memcmp(token.data(), name.data(), name.size()) == 0;
  };
  // Within each length only the names of that length are compared.
  switch (token.size()) {
    case 1: return Identify(token[0]);
    case 2:
      if (is("tg")) return Operation::Tg;
      if (is("ch")) return Operation::Ch;
      if (is("sh")) return Operation::Sh;
      if (is("th")) return Operation::Th;
      if (is("ln")) return Operation::Ln;
      if (is("lg")) return Operation::Lg;
      return Operation::Other;
    case 3:
      if (is("sin")) return Operation::Sin;
      if (is("cos")) return Operation::Cos;
      if (is("log")) return Operation::Log;
      if (is("ctg")) return Operation::Ctg;
      if (is("cth")) return Operation::Cth;
      if (is("abs")) return Operation::Abs;
      return Operation::Other;
    case 4:
      if (is("sqrt")) return Operation::Sqrt;
      if (is("umin")) return Operation::Umin;
      return Operation::Other;
    case 5: return is("arctg") ? Operation::Arctg : Operation::Other;
    case 6:
      if (is("arcsin")) return Operation::Arcsin;
      if (is("arccos")) return Operation::Arccos;
      if (is("arcctg")) return Operation::Arcctg;
      return Operation::Other;
    default: return Operation::Other;
  }
}

bool ConsumesBothOperands(std::string_view token) {
  return ConsumesBothOperands(LiteralOperation(token));
}

Outcome ApplyToken(std::string_view token, Registers& reg, float stepX) {
  return Apply(LiteralOperation(token), reg, stepX);
}

}  // namespace detail

namespace {

// What a byte of a postfix text is to the scan.
enum class Class : unsigned char { Word, Number, Space, Operator };

constexpr std::array<Class, 256> MakeClasses() {
  std::array<Class, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[c] = Class::Number;
  classes[','] = Class::Number;
  classes[' '] = Class::Space;
  for (unsigned char c : {'+', '-', '*', '/', '^', '\\'}) classes[c] = Class::Operator;
  return classes;
}
constexpr std::array<Class, 256> kClasses = MakeClasses();

Class ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// Powers of ten that double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A run of digits and commas, with its value when it is short enough to be
// read at once.
struct NumberRun {
  std::size_t end;  // one past the run
  bool read;
  float value;
};

// Scans the run of digits and commas at i and reads it the way ReadSingle
// does when it has 1 to 19 digits, at most one comma and a mantissa within
// 2^53: mantissa and power of ten are then exact doubles, so the one
// division is correctly rounded. Any other run is left to ReadSingle.
NumberRun ScanNumber(std::string_view text, std::size_t i) {
  const std::size_t n = text.size();
  const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
  // Past 19 digits the mantissa wraps, but such a run is not read here.
  std::uint64_t mantissa = 0;
  std::size_t j = i;
  while (j < n && isDigit(text[j])) mantissa = mantissa * 10 + static_cast<unsigned char>(text[j++] - '0');
  std::size_t digits = j - i;
  std::size_t fraction = 0;
  bool oneComma = true;
  if (j < n && text[j] == ',') {
    const std::size_t first = ++j;
    while (j < n && isDigit(text[j])) mantissa = mantissa * 10 + static_cast<unsigned char>(text[j++] - '0');
    fraction = j - first;
    digits += fraction;
    if (j < n && text[j] == ',') {
      oneComma = false;
      while (j < n && (isDigit(text[j]) || text[j] == ',')) ++j;
    }
  }
  if (!oneComma || digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) {
    return NumberRun{j, false, 0};
  }
  return NumberRun{j, true,
                   static_cast<float>(static_cast<double>(mantissa) / kExactPowers[fraction])};
}

// The value stack is a text of numbers, top first, changed only by the four
// operations: push a number (" " + n + V), push a result (" " + r + " " + V),
// push back an operand (b + " " + V) and pop two runs. Whatever the order, the
// text keeps the shape " n1 n2 ... nk", perhaps with one trailing blank: it
// starts with a blank, and exactly one blank stands between two numbers. So
// each run is one pushed number, a pop takes the top one or two of them (an
// empty run only when the text runs out), and the text is empty only before
// the first push. It is therefore held as a list of numbers, top at the back;
// each is read at most once, however often it is pushed back.
struct Entry {
  enum class Read : std::uint8_t { Pending, Value, NotANumber };
  Read read;
  float value;
  std::size_t begin;  // a number from the text: its place there
  std::size_t length;
};

class ValueStack {
 public:
  explicit ValueStack(std::string_view text) : text_(text), data_(small_) {}

  bool Empty() const { return size_ == 0; }

  // A number from the text, to be read when it is popped.
  void PushLiteral(std::size_t begin, std::size_t length) {
    Push(Entry{Entry::Read::Pending, 0, begin, length});
  }

  // A number from the text, already read to the value ReadSingle gives it.
  void PushLiteral(std::size_t begin, std::size_t length, float value) {
    Push(Entry{Entry::Read::Value, value, begin, length});
  }

  // The number text of r reads back as r itself, except that "0" drops the
  // sign of a negative zero and the texts of non-finite values are no numbers.
  void PushResult(float r) {
    if (std::isfinite(r)) {
      Push(Entry{Entry::Read::Value, r == 0 ? 0.0f : r, 0, 0});
    } else {
      Push(Entry{Entry::Read::NotANumber, 0, 0, 0});
    }
  }

  void Push(const Entry& e) {
    if (size_ == capacity_) [[unlikely]] Grow();
    data_[size_++] = e;
  }

  // Takes the top two numbers off, or the one there is, and returns how many
  // it took. They stay where they stood until the next push.
  std::size_t PopTwo() {
    const std::size_t taken = size_ < 2 ? size_ : 2;
    size_ -= taken;
    return taken;
  }

  // The k-th of the numbers just taken, counted from below.
  Entry& Taken(std::size_t k) { return data_[size_ + k]; }

  // Pushes back the lower of the two just taken, which still stands in its place.
  void PushBackLower() { ++size_; }

  // Reading fails the evaluation at once, so only a value is ever kept.
  float ValueOf(Entry& e) const {
    if (e.read == Entry::Read::Pending) {
      e.value = ReadSingle(text_.substr(e.begin, e.length), ',');
      e.read = Entry::Read::Value;
    }
    if (e.read == Entry::Read::NotANumber) throw EConvertError("not a valid floating point value");
    return e.value;
  }

  // The whole text must read as one number, with blanks around it.
  float FinalValue() {
    if (size_ != 1) throw EConvertError("not a valid floating point value");
    return ValueOf(data_[0]);
  }

 private:
  void Grow() {
    std::vector<Entry> grown(2 * capacity_);
    std::copy(data_, data_ + size_, grown.begin());
    large_ = std::move(grown);
    data_ = large_.data();
    capacity_ = large_.size();
  }

  static constexpr std::size_t kSmall = 32;
  std::string_view text_;
  Entry small_[kSmall];
  std::vector<Entry> large_;
  Entry* data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kSmall;
};

}  // namespace

float EvalPostfix(std::string_view postfix, float stepX, bool& undefined, bool& asymptote) {
  ValueStack stack(postfix);
  detail::Registers reg;
  const std::size_t n = postfix.size();
  std::size_t i = 0;
  // Shorter runs are scanned again sooner than compared.
  constexpr std::size_t kLongRun = 8;
  NumberRun last{0, false, 0};
  std::size_t lastBegin = 0;
  while (i < n) {
    const Class kind = ClassOf(postfix[i]);
    if (kind == Class::Number) {
      // The text of x stands as often as x does: a run with the same bytes
      // as the last long one has its value too.
      const std::size_t length = last.end - lastBegin;
      NumberRun run;
      if (length != 0 && n - i >= length && postfix[i] == postfix[lastBegin] &&
          std::memcmp(postfix.data() + i, postfix.data() + lastBegin, length) == 0 &&
          (n - i == length || ClassOf(postfix[i + length]) != Class::Number)) {
        run = NumberRun{i + length, last.read, last.value};
      } else {
        run = ScanNumber(postfix, i);
        if (run.end - i >= kLongRun) {
          last = run;
          lastBegin = i;
        }
      }
      if (run.read) {
        stack.PushLiteral(i, run.end - i, run.value);
      } else {
        stack.PushLiteral(i, run.end - i);  // read, or rejected, when popped
      }
      // The byte after a run is no digit or comma, so the scan goes on there.
      i = run.end;
      continue;
    }
    if (kind == Class::Space) {
      ++i;
      continue;
    }
    if (stack.Empty()) throw ERangeError("Range check error");
    const std::size_t taken = stack.PopTwo();
    const bool hasB = taken == 2;
    reg.A = stack.ValueOf(stack.Taken(taken - 1));
    if (hasB) reg.B = stack.ValueOf(stack.Taken(0));
    std::size_t j = i + 1;
    if (kind == Class::Word) {
      while (j < n && ClassOf(postfix[j]) != Class::Space && ClassOf(postfix[j]) != Class::Operator) ++j;
    }
    const detail::Operation operation = detail::Identify(postfix.substr(i, j - i));
    const detail::Outcome outcome = detail::Apply(operation, reg, stepX);
    if (outcome != detail::Outcome::Value) {
      undefined = true;
      if (outcome == detail::Outcome::Pole) asymptote = true;
      return 0;
    }
    if (hasB && !detail::ConsumesBothOperands(operation)) stack.PushBackLower();
    stack.PushResult(reg.R);
    i = j;
  }
  return stack.FinalValue();
}

}  // namespace plotter
