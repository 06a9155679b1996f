// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plotter {

// The general number format: shortest form with at most 15 significant
// digits, fixed notation for 0.0001 <= |v| < 1e15, exponent form otherwise
// ("1E-5", "1,5E20"), zero as "0". Non-finite values give "NAN", "INF" or "-INF".
// Negative zero is written "0", like every other zero.
std::string FormatGeneral(double value, char decimalSeparator);

// The same text appended to out, for callers that build a longer text.
void AppendGeneral(std::string& out, double value, char decimalSeparator);

// The same text written to out, which must hold kGeneralTextMax characters;
// returns its length.
inline constexpr std::size_t kGeneralTextMax = 32;
std::size_t WriteGeneral(char* out, double value, char decimalSeparator);

// Reads a whole text as a number: optional blanks, sign, digits with at most
// one separator, optional exponent, optional blanks. Throws EConvertError;
// a well-formed number beyond the range of double throws EOverflow.
double ReadNumber(std::string_view text, char decimalSeparator);

// ReadNumber rounded to single precision; EOverflow when the value is too
// large for single precision.
float ReadSingle(std::string_view text, char decimalSeparator);

// Rounds a finite value to single precision; EOverflow when it is too large.
float RoundToSingle(long double value);

}  // namespace plotter
