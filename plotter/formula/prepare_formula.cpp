#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "plotter/formula/formula.h"
#include "plotter/formula/number_text.h"

namespace plotter {
namespace {

constexpr std::string_view kPiText = "3,1415926";
constexpr std::string_view kEText = "2,7182818";

// What the four passes do to each byte of the formula.
enum class Kind : unsigned char { Plain, X, E, P, Minus, Dot };

constexpr std::array<Kind, 256> MakeKinds() {
  std::array<Kind, 256> kinds{};
  kinds['x'] = Kind::X;
  kinds['e'] = Kind::E;
  kinds['p'] = Kind::P;
  kinds['-'] = Kind::Minus;
  kinds['.'] = Kind::Dot;
  return kinds;
}
constexpr std::array<Kind, 256> kKinds = MakeKinds();

void Copy(char*& at, std::string_view piece) {
  std::memcpy(at, piece.data(), piece.size());
  at += piece.size();
}

// Whether text lies inside buffer, which a resize of buffer would invalidate.
bool Overlaps(std::string_view text, const std::string& buffer) {
  const std::less_equal<const char*> le;
  return !text.empty() && le(buffer.data(), text.data()) &&
         le(text.data(), buffer.data() + buffer.size());
}

}  // namespace

void PrepareFormula(std::string_view formula, float x, std::string& out) {
  if (Overlaps(formula, out)) {
    const std::string copy(formula);
    PrepareFormula(copy, x, out);
    return;
  }
  // "x" is wrapped first, so that "sinx" reads as sin((x)); its text after
  // the unary-minus pass is "(" + text + ")", or "(0" + text + ")" when the
  // text starts with "-", wherever it stands.
  char wrapped[kGeneralTextMax + 3];
  std::size_t wrappedLength = 0;
  wrapped[wrappedLength++] = '(';
  const std::size_t xLength = WriteGeneral(wrapped + 2, static_cast<double>(x), ',');
  if (wrapped[2] == '-') {
    wrapped[1] = '0';
    wrappedLength += 1 + xLength;
  } else {
    std::memmove(wrapped + 1, wrapped + 2, xLength);
    wrappedLength += xLength;
  }
  wrapped[wrappedLength++] = ')';
  const std::string_view wrappedX(wrapped, wrappedLength);

  // Each byte gives at most nine bytes ("e"), except "x".
  const std::size_t n = formula.size();
  const auto xs = static_cast<std::size_t>(std::count(formula.begin(), formula.end(), 'x'));
  out.resize(9 * n + xs * wrappedX.size());
  char* const begin = out.data();
  char* at = begin;
  // One pass does all four: a substitution leaves "(" before a "-" exactly
  // where the formula has one, and the texts put in hold no "-" or ".".
  for (std::size_t i = 0; i < n; ++i) {
    const char c = formula[i];
    switch (kKinds[static_cast<unsigned char>(c)]) {
      case Kind::Plain:
        *at++ = c;
        break;
      case Kind::X:
        Copy(at, wrappedX);
        break;
      case Kind::E:
        Copy(at, kEText);
        break;
      case Kind::P:
        if (i + 1 < n && formula[i + 1] == 'i') {
          Copy(at, kPiText);
          ++i;
        } else {
          *at++ = c;
        }
        break;
      case Kind::Minus:
        if (i == 0 || formula[i - 1] == '(') *at++ = '0';
        *at++ = '-';
        break;
      case Kind::Dot:
        *at++ = ',';
        break;
    }
  }
  out.resize(static_cast<std::size_t>(at - begin));
}

std::string PrepareFormula(std::string_view formula, float x) {
  std::string out;
  PrepareFormula(formula, x, out);
  return out;
}

}  // namespace plotter
