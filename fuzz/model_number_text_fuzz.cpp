// SPDX-License-Identifier: GPL-3.0-or-later
// The model programs' number conversions: LeadingNumber takes exactly the
// number at the start of any text, correctly rounded (0 when there is none,
// an infinity beyond double), and SingleToText writes every finite float in
// at most seven significant digits that read back to it.
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "models/forms/number_text.h"

namespace {

bool Digit(QChar c) { return c >= u'0' && c <= u'9'; }

// The rule of the header, written out on its own: blanks and tabs, a sign,
// digits with at most one point or comma, an exponent only when digits
// follow it. Gives the number in strtod's form, or an empty text.
std::string LeadingPart(const QString& t) {
  qsizetype i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
  std::string out;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) out += static_cast<char>(t[i++].unicode());
  bool digits = false;
  bool separator = false;
  for (; i < t.size(); ++i) {
    if (Digit(t[i])) {
      out += static_cast<char>(t[i].unicode());
      digits = true;
    } else if ((t[i] == u'.' || t[i] == u',') && !separator) {
      out += '.';
      separator = true;
    } else {
      break;
    }
  }
  if (!digits) return {};
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    qsizetype j = i + 1;
    std::string exponent = "e";
    if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) exponent += static_cast<char>(t[j++].unicode());
    if (j < t.size() && Digit(t[j])) {
      while (j < t.size() && Digit(t[j])) exponent += static_cast<char>(t[j++].unicode());
      out += exponent;
    }
  }
  return out;
}

void CheckLeadingNumber(const QString& text) {
  const std::string part = LeadingPart(text);
  const double want = part.empty() ? 0.0 : std::strtod(part.c_str(), nullptr);
  const double got = forms::LeadingNumber(text);
  const std::string detail = text.left(200).toStdString();
  fuzz::Check(std::memcmp(&got, &want, sizeof got) == 0, "LeadingNumber is not the number the text begins with", detail);
}

void CheckSingleToText(float v) {
  static const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};
  static const QRegularExpression kShape[] = {
      QRegularExpression(QStringLiteral("^-?[0-9](\\.[0-9]+)?(E[+-][0-9]{2,3})?$|^-?[0-9]+(\\.[0-9]+)?$")),
      QRegularExpression(QStringLiteral("^-?[0-9](,[0-9]+)?(E[+-][0-9]{2,3})?$|^-?[0-9]+(,[0-9]+)?$"))};
  for (int k = 0; k < 2; ++k) {
    const QString text = forms::SingleToText(v, kLocales[k]);
    if (!std::isfinite(v)) {
      fuzz::Check(text.isEmpty(), "a value that is not finite gave a text");
      continue;
    }
    const std::string detail = text.toStdString();
    fuzz::Check(kShape[k].match(text).hasMatch(), "SingleToText wrote a text of another shape", detail);
    int significant = 0;
    for (const QChar c : text) {
      if (c == u'E') break;
      if (Digit(c) && (significant > 0 || c != u'0')) ++significant;
    }
    fuzz::Check(significant <= 7, "more than seven significant digits", detail);
    const double back = forms::LeadingNumber(text);
    const double value = v;
    fuzz::Check(std::fabs(back - value) <= 5.000001e-7 * std::fabs(value), "the text does not read back to the value",
                detail);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");  // strtod reads the point
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const auto length = static_cast<qsizetype>(size);
  CheckLeadingNumber(QString::fromUtf8(bytes, length));
  CheckLeadingNumber(QString::fromLatin1(bytes, length));
  if (size >= sizeof(float)) {
    float v;
    std::memcpy(&v, data, sizeof v);
    CheckSingleToText(v);
  }
  // The value the text begins with, as the windows would show it.
  const double leading = forms::LeadingNumber(QString::fromLatin1(bytes, length));
  if (std::fabs(leading) <= FLT_MAX) CheckSingleToText(static_cast<float>(leading));
  return 0;
}
