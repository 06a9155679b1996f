// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <functional>

namespace forms {

// The number at the start of a text: optional blanks, an optional sign,
// digits with at most one decimal separator (a point or a comma), and an
// optional exponent. A text that does not begin with a number gives 0; a
// number too large for a double gives an infinity of its sign, one too
// small gives 0.
double LeadingNumber(QStringView text);

// A single-precision number as the model windows show it: the shortest form
// with at most seven significant digits, exponent form ("1.234568E+07")
// from ten million up and below 0.0001, the decimal separator of the locale.
// Not-a-number and infinities, which no window shows, give an empty text.
QString SingleToText(float value, const QLocale& locale);

// Whether a text shows whole where it is to be shown.
using TextFits = std::function<bool(const QString&)>;

// SingleToText's text where it fits; otherwise the same number with the
// exponent written short ("-2.145108E7", "1.5E-5"), and if that is still too
// wide, rounded to fewer significant digits until it fits (at one digit it is
// given as it is).
QString SingleToFittingText(float value, const QLocale& locale, const TextFits& fits);

}  // namespace forms
