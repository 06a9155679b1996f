#include <algorithm>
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

bool IsOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '\\';
}

// Rounds a result that is finite in exact arithmetic; an infinity here can
// only come from an overflow of the intermediate type.
float Finite(double value) {
  // Halfway between FLT_MAX and the next power of two: from there on the
  // rounding goes to infinity.
  constexpr double kOverflowFrom = 0x1.ffffffp127;
  constexpr double kMax = std::numeric_limits<float>::max();
  const double magnitude = std::fabs(value);
  if (magnitude < kMax) [[likely]] return static_cast<float>(value);
  if (std::isnan(value)) throw EInvalidOp("Invalid floating point operation");
  if (std::isinf(value) || magnitude >= kOverflowFrom) throw EOverflow("floating point overflow");
  return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

float Finite(long double value) {
  if (std::isinf(value)) throw EOverflow("floating point overflow");
  return RoundToSingle(value);
}

float Power(float base, float exponent) {
  if (base == 0 && exponent == 0) return 1;
  // A square of a single-precision value is exact in double, as powl gives it.
  if (exponent == 2) return Finite(static_cast<double>(base) * base);
  const long double p = std::pow(static_cast<long double>(base), static_cast<long double>(exponent));
  // 0 to a negative power and a negative base to a non-integral power have
  // no real value; they are pushed as such and rejected when read.
  if (std::isnan(p)) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(p) && base == 0) return std::numeric_limits<float>::infinity();
  return Finite(p);
}

float Quotient(float b, float a) {
  if (a == 0) {
    if (b == 0) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  const double q = std::trunc(static_cast<double>(b) / static_cast<double>(a));
  // Held as a 32-bit whole number; outside that range there is none.
  if (q < -2147483648.0 || q > 2147483647.0) throw EOverflow("Integer overflow");
  return static_cast<float>(q);
}

float Divide(double b, double a) {
  if (a == 0) {
    if (b == 0) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  return Finite(b / a);
}

bool IsOdd(float whole) { return std::fmod(whole, 2.0f) != 0; }

}  // namespace

bool ConsumesBothOperands(std::string_view token) {
  return (token.size() == 1 && IsOperator(token[0])) || token == "log";
}

Outcome ApplyToken(std::string_view token, Registers& reg, float stepX) {
  const double a = reg.A;
  const double b = reg.B;
  const double s = stepX;
  if (token.size() == 1) {
    switch (token[0]) {
      case '+': reg.R = Finite(b + a); return Outcome::Value;
      case '-': reg.R = Finite(b - a); return Outcome::Value;
      case '*': reg.R = Finite(b * a); return Outcome::Value;
      case '/':
        if (-s < a && a < s) return Outcome::Pole;
        reg.R = Divide(b, a);
        return Outcome::Value;
      case '^': reg.R = Power(reg.B, reg.A); return Outcome::Value;
      case '\\': reg.R = Quotient(reg.B, reg.A); return Outcome::Value;
      default: return Outcome::Value;  // a one-letter word: R unchanged
    }
  }
  if (token == "log") {
    if (-s <= b && b <= s) return Outcome::Pole;
    if (1 - s <= b && b <= 1 + s) return Outcome::Pole;
    if (b > 0 && b != 1 && a > 0) {
      reg.R = Finite(std::log(a) / std::log(b));
      return Outcome::Value;
    }
    return (-s <= a && a <= s) ? Outcome::Pole : Outcome::Gap;
  }
  if (token == "sin") {
    reg.R = Finite(std::sin(a));
  } else if (token == "cos") {
    reg.R = Finite(std::cos(a));
  } else if (token == "tg") {
    // n is kept in floating point: truncation there is exact and cannot overflow.
    const float f = static_cast<float>(a * 0.6366197723675814);
    const float n = std::trunc(f);
    if (std::fabs(static_cast<double>(f) - n) < s && IsOdd(n)) return Outcome::Pole;
    reg.R = Finite(std::tan(a));
  } else if (token == "ctg") {
    const float f = static_cast<float>(a * 0.3183098861837907);
    const float n = std::trunc(f);
    if (std::fabs(static_cast<double>(f) - n) < s) return Outcome::Pole;
    reg.R = Divide(1.0, std::tan(a));
  } else if (token == "arcsin") {
    if (a < -1 || a > 1) return Outcome::Gap;
    reg.R = Finite(std::asin(a));
  } else if (token == "arccos") {
    if (a < -1 || a > 1) return Outcome::Gap;
    reg.R = Finite(std::acos(a));
  } else if (token == "arctg") {
    reg.R = Finite(std::atan(a));
  } else if (token == "arcctg") {
    reg.R = Finite(1.5707963267948966 - std::atan(a));
  } else if (token == "ch") {
    reg.R = Finite(std::cosh(a));
  } else if (token == "sh") {
    reg.R = Finite(std::sinh(a));
  } else if (token == "th") {
    reg.R = Finite(std::tanh(a));
  } else if (token == "cth") {
    if (a == 0) throw EZeroDivide("Floating point division by zero");
    reg.R = Finite(1.0 / std::tanh(a));
  } else if (token == "ln") {
    const double band = s * 0.1111111111111111;
    if (-band < a && a < band) return Outcome::Pole;
    if (a <= 0) return Outcome::Gap;
    reg.R = Finite(std::log(a));
  } else if (token == "lg") {
    const double band = s * 0.1;
    if (-band < a && a < band) return Outcome::Pole;
    if (a <= 0) return Outcome::Gap;
    reg.R = Finite(std::log10(a));
  } else if (token == "sqrt") {
    if (a < 0) return Outcome::Gap;
    reg.R = Finite(std::sqrt(a));
  } else if (token == "umin") {
    reg.R = Finite(-a);
  } else if (token == "abs") {
    reg.R = Finite(std::fabs(a));
  }
  // Any other word leaves R as it is.
  return Outcome::Value;
}

}  // namespace detail

namespace {

bool IsDigitOrComma(char c) {
  return static_cast<unsigned char>(c - '0') < 10 || c == ',';
}

bool IsOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '\\';
}

// Powers of ten that double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads a short run of digits with at most one comma the way ReadSingle
// does: the digits make an exact mantissa, the power of ten is exact, so the
// one division is correctly rounded. Returns false for any other run.
bool ReadShortNumber(std::string_view run, float& value) {
  if (run.size() > 20) return false;
  const char* p = run.data();
  const auto* comma = static_cast<const char*>(std::memchr(p, ',', run.size()));
  const std::size_t whole = comma ? static_cast<std::size_t>(comma - p) : run.size();
  const std::size_t fraction = comma ? run.size() - whole - 1 : 0;
  if (whole + fraction == 0 || whole + fraction > 19) return false;
  if (comma && std::memchr(p + whole + 1, ',', fraction) != nullptr) return false;
  std::uint64_t mantissa = 0;
  for (std::size_t k = 0; k < run.size(); ++k) {
    if (k != whole) mantissa = mantissa * 10 + static_cast<std::uint64_t>(p[k] - '0');
  }
  if (mantissa > (std::uint64_t{1} << 53)) return false;
  value = static_cast<float>(static_cast<double>(mantissa) / kExactPowers[fraction]);
  return true;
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

  // The next run; false when it is empty because the text ran out.
  bool Pop(Entry& e) {
    if (size_ == 0) return false;
    e = data_[--size_];
    return true;
  }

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
  Entry a{};
  Entry b{};
  while (i < n) {
    if (IsDigitOrComma(postfix[i])) {
      std::size_t j = i + 1;
      while (j < n && IsDigitOrComma(postfix[j])) ++j;
      float value;
      if (ReadShortNumber(postfix.substr(i, j - i), value)) {
        stack.PushLiteral(i, j - i, value);
      } else {
        stack.PushLiteral(i, j - i);  // read, or rejected, when popped
      }
      i = j < n ? j : n - 1;
    }
    const char c = postfix[i];
    if (IsDigitOrComma(c) || c == ' ') {
      ++i;
      continue;
    }
    if (stack.Empty()) throw ERangeError("Range check error");
    const bool hasA = stack.Pop(a);
    const bool hasB = stack.Pop(b);
    if (hasA) reg.A = stack.ValueOf(a);
    if (hasB) reg.B = stack.ValueOf(b);
    std::string_view token;
    if (IsOperator(c)) {
      token = postfix.substr(i, 1);
    } else {
      std::size_t j = i;
      while (j < n && postfix[j] != ' ' && !IsOperator(postfix[j])) ++j;
      token = postfix.substr(i, j - i);
      i = j - 1;
    }
    const detail::Outcome outcome = detail::ApplyToken(token, reg, stepX);
    if (outcome != detail::Outcome::Value) {
      undefined = true;
      if (outcome == detail::Outcome::Pole) asymptote = true;
      return 0;
    }
    if (hasB && !detail::ConsumesBothOperands(token)) stack.Push(b);
    stack.PushResult(reg.R);
    ++i;
  }
  return stack.FinalValue();
}

}  // namespace plotter
