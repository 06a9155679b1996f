// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The three stages written the slow, literal way: the stacks are texts whose
// first character is the top, passes insert and replace in place. The engine
// must produce exactly the same texts, values, flags and errors.
namespace plotter::reference {

std::string PrepareFormula(std::string_view formula, float x);
std::string InfixToPostfix(std::string_view text);
float EvalPostfix(std::string_view postfix, float stepX, bool& undefined, bool& asymptote);

}  // namespace plotter::reference
