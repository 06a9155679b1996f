// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace forms {

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Decimal magnitude of an out-of-range number decides between overflow and
// underflow: the exponent plus the place of the first significant digit.
double OutOfRange(bool negative, long long magnitude) {
  const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

// printf's "%.<digits>G" with the locale's separator; zero of either sign is "0".
QString SingleDigits(float value, int digits, const QLocale& locale) {
  if (value == 0.0f) return QStringLiteral("0");  // -0 too: no pupil expects "-0"
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  if (ec != std::errc()) return {};
  QString text = QString::fromLatin1(buffer, end - buffer);
  // "%g" gives "e+07"; the windows write "E+07".
  text.replace(u'e', u'E');
  const QString point = locale.decimalPoint();
  if (point != QStringLiteral(".")) text.replace(u'.', point);
  return text;
}

// "E+07" becomes "E7" and "E-05" "E-5"; a text without exponent stays.
QString ShortExponent(QString text) {
  const qsizetype e = text.indexOf(u'E');
  if (e < 0) return text;
  qsizetype digits = e + 1;
  if (digits < text.size() && text[digits] == u'+') text.remove(digits, 1);
  if (digits < text.size() && text[digits] == u'-') ++digits;
  qsizetype zeros = 0;
  while (digits + zeros + 1 < text.size() && text[digits + zeros] == u'0') ++zeros;
  text.remove(digits, zeros);
  return text;
}

}  // namespace

double LeadingNumber(QStringView text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;

  std::string number;  // ASCII copy for from_chars, with '.' as separator
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    if (negative) number += '-';
    ++i;
  }

  // Place of the first significant digit relative to the separator, kept
  // only to tell overflow from underflow.
  long long leadingPlace = 0;
  bool seenSignificant = false;
  bool seenDigit = false;
  bool seenSeparator = false;
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (IsDigit(c)) {
      seenDigit = true;
      if (c != u'0' && !seenSignificant) seenSignificant = true;
      if (seenSignificant && !seenSeparator) ++leadingPlace;
      if (!seenSignificant && seenSeparator) --leadingPlace;
      number += static_cast<char>(c.unicode());
    } else if ((c == u'.' || c == u',') && !seenSeparator) {
      seenSeparator = true;
      number += '.';
    } else {
      break;
    }
  }
  if (!seenDigit) return 0.0;

  long long exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype j = i + 1;
    bool expNegative = false;
    if (j < n && (text[j] == u'+' || text[j] == u'-')) {
      expNegative = text[j] == u'-';
      ++j;
    }
    if (j < n && IsDigit(text[j])) {
      number += 'e';
      if (expNegative) number += '-';
      for (; j < n && IsDigit(text[j]); ++j) {
        number += static_cast<char>(text[j].unicode());
        // Saturate: beyond this any exponent means overflow or underflow.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j].unicode() - u'0');
      }
      if (expNegative) exponent = -exponent;
    }
  }

  if (!seenSignificant) return negative ? -0.0 : 0.0;

  double value = 0.0;
  const char* first = number.data();
  const char* last = number.data() + number.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) return OutOfRange(negative, leadingPlace + exponent);
  if (ec != std::errc() || ptr != last) return 0.0;
  return value;
}

QString SingleToText(float value, const QLocale& locale) {
  if (!std::isfinite(value)) return {};
  return SingleDigits(value, 7, locale);
}

QString SingleToFittingText(float value, const QLocale& locale, const TextFits& fits) {
  const QString full = SingleToText(value, locale);
  if (full.isEmpty() || fits(full)) return full;
  QString text = ShortExponent(full);
  for (int digits = 6; digits >= 1 && !fits(text); --digits)
    text = ShortExponent(SingleDigits(value, digits, locale));
  return text;
}

}  // namespace forms
