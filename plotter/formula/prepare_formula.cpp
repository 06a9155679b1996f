#include <cstring>
#include <string>
#include <string_view>

#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"

namespace plotter {
namespace {

constexpr std::string_view kPiText = "3,1415926";
constexpr std::string_view kEText = "2,7182818";

// Writes the rewritten text in one pass. Each character is emitted as the
// substitution pass would leave it; the unary-minus and decimal-point passes
// are applied on emission, since a "-" only needs to know the character
// before it in the substituted text.
class Writer {
 public:
  explicit Writer(char* begin) : begin_(begin), at_(begin) {}

  void Emit(char c) {
    if (c == '-' && (at_ == begin_ || at_[-1] == '(')) *at_++ = '0';
    *at_++ = c == '.' ? ',' : c;
  }
  void Emit(std::string_view text) {
    for (char c : text) Emit(c);
  }
  // A piece that starts with "(" or holds no "-" or ".": nothing before it
  // can change it.
  void Copy(std::string_view piece) {
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
  }
  std::size_t Length() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  char* begin_;
  char* at_;
};

}  // namespace

std::string PrepareFormula(std::string_view formula, float x) {
  char xText[kGeneralTextMax];
  const std::size_t xLength = WriteGeneral(xText, static_cast<double>(x), ',');
  // "x" is wrapped first, so that "sinx" reads as sin((x)); the wrapped text
  // starts with "(" and is therefore the same wherever it stands.
  char wrapped[2 * kGeneralTextMax + 2];
  Writer wrap(wrapped);
  wrap.Emit('(');
  wrap.Emit(std::string_view(xText, xLength));
  wrap.Emit(')');
  const std::string_view wrappedX(wrapped, wrap.Length());

  std::size_t room = 0;
  for (char c : formula) {
    room += c == 'x' ? wrappedX.size() : c == 'e' ? kEText.size() : c == 'p' ? kPiText.size() : 2;
  }
  std::string out(room, '\0');
  Writer w(out.data());
  const std::size_t n = formula.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = formula[i];
    if (c == 'x') {
      w.Copy(wrappedX);
    } else if (c == 'p' && i + 1 < n && formula[i + 1] == 'i') {
      w.Copy(kPiText);
      ++i;
    } else if (c == 'e') {
      w.Copy(kEText);
    } else {
      w.Emit(c);
    }
  }
  out.resize(w.Length());
  return out;
}

}  // namespace plotter
