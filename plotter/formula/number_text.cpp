// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "plotter/formula/engine_errors.h"

namespace plotter {
namespace {

// Turns doubles into decimal text and text back into doubles, with the decimal separator chosen by
// the caller. Writing starts in WriteGeneral, which settles NaN, infinities and zero itself, and
// goes on to WriteFiniteGeneral, which lays out the digits it gets from SignificantDigits; these
// come from exact integer arithmetic where the numbers fit and from std::to_chars elsewhere.
// Reading checks the syntax of the whole text first, then uses a single division for short numbers
// and std::from_chars for the rest. RoundToSingle narrows to float and throws where the result
// would be infinite. The functions share only constant tables, so calls need no order.
constexpr int kSignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t kPow10[] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull};

__extension__ typedef unsigned __int128 U128;

// The count of bits up to the highest set one: 0 for 0, 65 for 2^64. Both halves are tested first
// because __builtin_clzll is undefined for 0.
int BitLength(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(v);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// Holds 5^0 to 5^27, indexed by the absolute value of p in ExactDigits, whose range check on p
// must match this size.
constexpr std::array<U128, 28> MakePowersOfFive() {
  std::array<U128, 28> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}
constexpr std::array<U128, 28> kPow5 = MakePowersOfFive();

// The 15 significant digits of a positive finite value, correctly rounded
// (ties to even), computed exactly in 128-bit integers: value = m * 2^e2, so
// value * 10^p = m * 5^p * 2^(e2 + p). Returns false where the numbers would
// not fit; the caller then asks to_chars.
bool ExactDigits(double value, std::uint64_t& digits, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  // Zero and subnormals have no implicit leading bit, and 0x7ff marks infinity or NaN, so the
  // mantissa formula below holds for neither.
  if (biased == 0 || biased == 0x7ff) return false;
  std::uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  int e2 = biased - 1075;
  // Making m odd keeps the numbers short, so that more values fit in 128 bits and den more often
  // stays 1.
  const int zeros = __builtin_ctzll(m);
  m >>= zeros;
  e2 += zeros;
  const int length = 64 - __builtin_clzll(m);
  // floor(log10(value)), possibly one too low; corrected below.
  // 78913 / 2^18 is log10(2) closely enough for any exponent of a double.
  int e10 = ((e2 + length - 1) * 78913) >> 18;
  // A wrong estimate restarts the whole computation, since p, num and den depend on e10. For 10
  // the estimate is 0, which gives whole = 10^15, one digit too many; with e10 = 1 it is 10^14 and
  // fits.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int p = kSignificantDigits - 1 - e10;
    // Keeps the index inside kPow5. The product cannot overflow either: m has at most 53 bits and
    // 5^27 has 63.
    if (p > 27 || p < -27) return false;
    U128 num = m;
    U128 den = 1;
    if (p >= 0) num *= kPow5[p];
    else den = kPow5[-p];
    // The factor 2^(e2 + p) goes to num when it is a whole number and to den otherwise, so both
    // stay integers. For 0.5, m = 1, e2 = -1 and p = 15, so num = 5^15 * 2^14 = 5 * 10^14 and den
    // = 1.
    const int shift = e2 + p;
    if (shift >= 0) {
      if (BitLength(num) + shift > 127) return false;
      num <<= shift;
    } else {
      // Subtracting the negative shift gives the length den will have. The limit of 126 bits
      // leaves room for doubling rest below, as rest is smaller than den.
      if (BitLength(den) - shift > 126) return false;
      den <<= -shift;
    }
    U128 whole;
    U128 rest;
    if (den == 1) {
      whole = num;
      // A power of two needs only a shift and a mask, which spares the much slower 128-bit
      // division.
      rest = 0;
    } else if ((den & (den - 1)) == 0) {
      whole = num >> (BitLength(den) - 1);
      rest = num & (den - 1);
    } else {
      whole = num / den;
      rest = num % den;
    }
    if (whole < kPow10[kSignificantDigits - 1]) {
      --e10;
      continue;
    }
    if (whole >= kPow10[kSignificantDigits]) {
      ++e10;
      continue;
    }
    const U128 twice = rest * 2;
    auto d = static_cast<std::uint64_t>(whole);
    if (twice > den || (twice == den && (d & 1) != 0)) ++d;
    // Rounding up 999999999999999 gives sixteen digits, so the value becomes 1 followed by
    // fourteen zeros, one decimal exponent higher.
    if (d == kPow10[kSignificantDigits]) {
      d = kPow10[kSignificantDigits - 1];
      ++e10;
    }
    digits = d;
    exponent = e10;
    return true;
  }
  return false;
}

// The 15 significant digits of a finite non-zero value as characters, and the
// decimal exponent of the first.
int SignificantDigits(double value, char (&digits)[kSignificantDigits], int& exponent) {
  std::uint64_t d;
  if (ExactDigits(std::fabs(value), d, exponent)) {
    // Two digits at a time, from groups of four that do not wait for each
    // other: digits 0-2, 3-6, 7-10 and 11-14.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Needs a group below 10000 and writes exactly four characters, leading zeros included: 507
    // gives "0507".
    const auto four = [](char* at, std::uint32_t group) {
      std::memcpy(at, kPairs + 2 * (group / 100), 2);
      std::memcpy(at + 2, kPairs + 2 * (group % 100), 2);
    };
    // For d = 123456789012345, low is 89012345 and high is 1234567, so the groups are 2345, 8901,
    // 4567 and the top 123.
    const auto low = static_cast<std::uint32_t>(d % 100000000u);
    const auto high = static_cast<std::uint32_t>(d / 100000000u);  // below 10^7
    four(digits + 11, low % 10000);
    four(digits + 7, low / 10000);
    four(digits + 3, high % 10000);
    const std::uint32_t top = high / 10000;  // below 1000
    digits[0] = static_cast<char>('0' + top / 100);
    std::memcpy(digits + 1, kPairs + 2 * (top % 100), 2);
    return kSignificantDigits;
  }
  char sci[48];
  const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                 std::chars_format::scientific, kSignificantDigits - 1);
  // sci holds d.dddddddddddddde[+-]xx
  const char* p = sci;
  int count = 0;
  digits[count++] = *p++;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) digits[count++] = *p++;
  }
  ++p;  // 'e'
  // std::from_chars accepts a minus but no plus, so a plus has to be skipped by hand.
  std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exponent);
  return count;
}

// Writes the general format of a finite non-zero value into out; returns the length.
std::size_t WriteFiniteGeneral(char* out, double value, char separator) {
  char digits[kSignificantDigits];
  int exponent = 0;
  int count = SignificantDigits(value, digits, exponent);
  char* o = out;
  if (value < 0) *o++ = '-';
  while (count > 1 && digits[count - 1] == '0') --count;

  if (exponent >= -4 && exponent < kSignificantDigits) {
    if (exponent >= 0) {
      const int whole = exponent + 1;
      // Places beyond the trimmed digits are filled with zeros: digits "12" with exponent 3 give
      // "1200".
      for (int k = 0; k < whole; ++k) *o++ = k < count ? digits[k] : '0';
      if (count > whole) {
        *o++ = separator;
        for (int k = whole; k < count; ++k) *o++ = digits[k];
      }
    } else {
      *o++ = '0';
      *o++ = separator;
      // The first digit stands -exponent places after the separator: 0.00012 has exponent -4, so
      // three zeros go before "12".
      for (int k = 0; k < -exponent - 1; ++k) *o++ = '0';
      for (int k = 0; k < count; ++k) *o++ = digits[k];
    }
  } else {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = separator;
      for (int k = 1; k < count; ++k) *o++ = digits[k];
    }
    *o++ = 'E';
    // std::to_chars writes neither a plus nor leading zeros, hence "1E15" and "1E-5".
    o = std::to_chars(o, o + 8, exponent).ptr;
  }
  return static_cast<std::size_t>(o - out);
}

// Powers of ten that double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void NotANumber(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

// Writes no terminating zero; the returned length is the only mark of the end. The longest text
// has 22 characters, such as a negative number with 15 digits and the exponent -300, and so fits
// in kGeneralTextMax.
std::size_t WriteGeneral(char* out, double value, char decimalSeparator) {
  if (std::isnan(value)) {
    std::memcpy(out, "NAN", 3);
    return 3;
  }
  if (std::isinf(value)) {
    std::memcpy(out, value < 0 ? "-INF" : "INF", value < 0 ? 4 : 3);
    return value < 0 ? 4 : 3;
  }
  if (value == 0) {
    *out = '0';  // negative zero too
    return 1;
  }
  return WriteFiniteGeneral(out, value, decimalSeparator);
}

void AppendGeneral(std::string& out, double value, char decimalSeparator) {
  char buf[kGeneralTextMax];
  out.append(buf, WriteGeneral(buf, value, decimalSeparator));
}

std::string FormatGeneral(double value, char decimalSeparator) {
  std::string out;
  AppendGeneral(out, value, decimalSeparator);
  return out;
}

double ReadNumber(std::string_view text, char decimalSeparator) {
  std::size_t i = 0;
  std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t intBegin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::size_t intEnd = i;
  std::size_t fracBegin = i;
  std::size_t fracEnd = i;
  // For "1,5" the integer part is [0, 1) and the fraction [2, 3). A second separator is not
  // consumed and fails at the end-of-text test.
  if (i < n && text[i] == decimalSeparator) {
    fracBegin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    fracEnd = i;
  }
  // One side of the separator may be empty, so "5," and ",5" are numbers, but a lone separator, a
  // lone sign or a blank text is not.
  if (intEnd == intBegin && fracEnd == fracBegin) NotANumber(text);
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    const std::size_t expBegin = i;
    while (i < n && IsDigit(text[i])) {
      // Saturates far beyond any exponent a double can hold.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == expBegin) NotANumber(text);
    if (expNegative) exponent = -exponent;
  }
  if (i != n) NotANumber(text);

  const double sign = negative ? -1.0 : 1.0;
  const std::size_t intDigits = intEnd - intBegin;
  const std::size_t fracDigits = fracEnd - fracBegin;

  // Short plain numbers, the usual case: mantissa and power of ten are both
  // exact doubles, so one division is correctly rounded.
  if (exponent == 0 && intDigits + fracDigits <= 15 && fracDigits <= 22) {
    // At most 15 digits stay below 2^53, so the conversion to double is exact: "1,25" becomes 125
    // / 100.
    std::uint64_t mantissa = 0;
    for (std::size_t k = intBegin; k < intEnd; ++k) mantissa = mantissa * 10 + (text[k] - '0');
    for (std::size_t k = fracBegin; k < fracEnd; ++k) mantissa = mantissa * 10 + (text[k] - '0');
    return sign * (static_cast<double>(mantissa) / kExactPowers[fracDigits]);
  }

  // Decimal magnitude of the first significant digit, to tell overflow from
  // underflow without trusting the converter's report alone.
  std::int64_t magnitude = 0;
  bool nonZero = false;
  // The value lies in [10^(magnitude - 1), 10^magnitude): "123" gives 3, and "0,05" gives -1 from
  // the fraction loop. Leading zeros do not count.
  for (std::size_t k = intBegin; k < intEnd; ++k) {
    if (text[k] != '0') {
      magnitude = static_cast<std::int64_t>(intEnd - k) + exponent;
      nonZero = true;
      break;
    }
  }
  if (!nonZero) {
    for (std::size_t k = fracBegin; k < fracEnd; ++k) {
      if (text[k] != '0') {
        magnitude = -static_cast<std::int64_t>(k - fracBegin) + exponent;
        nonZero = true;
        break;
      }
    }
  }
  if (!nonZero) return sign * 0.0;
  // Doubles end near 1.8E308 and 4.9E-324, so beyond 400 either way the outcome is certain without
  // converting. Closer cases are left to std::from_chars.
  if (magnitude > 400) throw EOverflow("floating point overflow");
  if (magnitude < -400) return sign * 0.0;

  // std::from_chars knows only "." as separator, so the number is rebuilt from its checked parts,
  // without sign: ",5E3" becomes "0.5e3".
  std::string buffer;
  buffer.reserve(intDigits + fracDigits + 24);
  buffer.append(text.data() + intBegin, intDigits);
  buffer += '.';
  buffer.append(text.data() + fracBegin, fracDigits);
  if (intDigits == 0) buffer.insert(buffer.begin(), '0');
  if (fracDigits == 0) buffer += '0';
  buffer += 'e';
  char expText[24];
  buffer.append(expText, std::to_chars(expText, expText + sizeof expText, exponent).ptr);
  double value = 0;
  const auto res = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
  // This one code covers both too large and too small, and value is then left unchanged, so
  // magnitude decides between throwing and a signed zero.
  if (res.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) throw EOverflow("floating point overflow");
    return sign * 0.0;
  }
  if (res.ec != std::errc() || res.ptr != buffer.data() + buffer.size()) NotANumber(text);
  return sign * value;
}

float RoundToSingle(long double value) {
  // Halfway between FLT_MAX and the next power of two: from there on the
  // rounding goes to infinity.
  constexpr long double kOverflowFrom = 0x1.ffffffp127L;
  constexpr long double kMax = std::numeric_limits<float>::max();
  const long double magnitude = std::fabs(value);
  if (magnitude >= kOverflowFrom) throw EOverflow("floating point overflow");
  // Values between FLT_MAX and the halfway point round down to FLT_MAX. They are handled here
  // because C++ does not define the cast for a value beyond the range of float.
  if (magnitude > kMax) return value < 0 ? -std::numeric_limits<float>::max()
                                         : std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// A number may pass ReadNumber and still throw here: "1E39" fits a double but not a float.
float ReadSingle(std::string_view text, char decimalSeparator) {
  return RoundToSingle(ReadNumber(text, decimalSeparator));
}

}  // namespace plotter
