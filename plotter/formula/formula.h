// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace plotter {

// The three stages of the formula engine, always called in this order for
// every sample. Texts are Windows-1251 bytes; the engine's numbers use the comma.

// Wraps x, substitutes x and the constants, makes unary minus a subtraction
// from zero and turns every "." into ",". Never fails.
std::string PrepareFormula(std::string_view formula, float x);

// The same text written to out, whose earlier content does not matter; for
// callers that run the stages once per sample and keep their buffers.
void PrepareFormula(std::string_view formula, float x, std::string& out);

// Reorders a prepared text into postfix form. Throws ERangeError when a word
// has no "(" after it.
std::string InfixToPostfix(std::string_view text);

// The same text written to out, whose earlier content does not matter. When
// it throws, out holds no result.
void InfixToPostfix(std::string_view text, std::string& out);

// Computes a postfix text in single precision. stepX is the tolerance of the
// undefined tests; undefined and asymptote are only ever set, never cleared.
// Throws ERangeError, EConvertError, EZeroDivide, EOverflow or EInvalidOp.
float EvalPostfix(std::string_view postfix, float stepX, bool& undefined, bool& asymptote);

}  // namespace plotter
