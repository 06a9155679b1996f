// SPDX-License-Identifier: GPL-3.0-or-later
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

// Writes the rewritten text to out, which has room for it; returns its length.
// One pass does all four: the texts put in for x, "pi" and "e" are final
// already and none ends in "(", so a "-" follows a "(" in the result exactly
// where it does in the formula.
std::size_t Rewrite(std::string_view formula, std::string_view wrappedX, char* const out) {
  const std::size_t n = formula.size();
  char* at = out;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = formula[i];
    const Kind kind = kKinds[static_cast<unsigned char>(c)];
    if (kind == Kind::Plain) {  // the most frequent by far
      *at++ = c;
      continue;
    }
    switch (kind) {
      case Kind::Plain:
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
  return static_cast<std::size_t>(at - out);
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

  // Each byte gives at most nine bytes ("e"), except "x". A short formula is
  // written on the stack, which spares counting its "x" and clearing room.
  const std::size_t n = formula.size();
  char local[4096];
  if (n <= sizeof local / std::max(wrappedX.size(), kEText.size())) {
    out.assign(local, Rewrite(formula, wrappedX, local));
    return;
  }
  const auto xs = static_cast<std::size_t>(std::count(formula.begin(), formula.end(), 'x'));
  out.resize(9 * n + xs * wrappedX.size());
  out.resize(Rewrite(formula, wrappedX, out.data()));
}

std::string PrepareFormula(std::string_view formula, float x) {
  std::string out;
  PrepareFormula(formula, x, out);
  return out;
}

}  // namespace plotter
