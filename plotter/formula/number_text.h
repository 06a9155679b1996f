#pragma once

#include <string>
#include <string_view>

namespace plotter {

// The general number format: shortest form with at most 15 significant
// digits, fixed notation for 0.0001 <= |v| < 1e15, exponent form otherwise
// ("1E-5", "1,5E20"), zero as "0". Non-finite values give "NAN", "INF" or "-INF".
std::string FormatGeneral(double value, char decimalSeparator);

// Reads a whole text as a number: optional blanks, sign, digits with at most
// one separator, optional exponent, optional blanks. Throws EConvertError.
double ReadNumber(std::string_view text, char decimalSeparator);

}  // namespace plotter
