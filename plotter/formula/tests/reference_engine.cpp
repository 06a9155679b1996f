// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/formula/tests/reference_engine.h"

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/eval_operation.h"
#include "plotter/formula/number_text.h"

namespace plotter::reference {
namespace {

// Evaluates a formula in three steps that hand texts on: PrepareFormula puts in the constants and
// the value of x, InfixToPostfix reorders the result, and EvalPostfix computes it. Both stacks are
// strings, so a push inserts at the front and a pop removes from there. Arithmetic and number
// conversion are left to ApplyToken, FormatGeneral and ReadSingle.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '\\';
}
int Priority(char c) {
  switch (c) {
    case '^': return 6;
    case '*': case '/': return 5;
    case '\\': return 4;
    case '+': case '-': return 2;
    // Covers ( and the first letter of a function name. Ranking below all operators, they stop the
    // popping in InfixToPostfix.
    default: return 1;
  }
}

void ReplaceAll(std::string& t, const std::string& pattern, const std::string& with) {
  // Searches from the start again after each replacement, so it ends only if the new text does not
  // contain the pattern.
  for (std::size_t p; (p = t.find(pattern)) != std::string::npos;) t.replace(p, pattern.size(), with);
}

}  // namespace

std::string PrepareFormula(std::string_view formula, float x) {
  std::string t(formula);
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == 'x') {
      t.replace(i, 1, "(x)");
      // Steps over the inserted (x); otherwise its x would be found again without end.
      i += 3;
    } else {
      ++i;
    }
  }
  ReplaceAll(t, "pi", "3,1415926");
  ReplaceAll(t, "e", "2,7182818");
  ReplaceAll(t, "x", FormatGeneral(x, ','));
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Has to run after the value is in, so that (-1,5) becomes (0-1,5). The increment here skips
    // the inserted 0, the loop's own skips the minus.
    if (t[i] == '-' && (i == 0 || t[i - 1] == '(')) t.insert(i++, "0");
  }
  for (char& c : t) {
    if (c == '.') c = ',';
  }
  return t;
}

std::string InfixToPostfix(std::string_view text) {
  std::string s;  // top first
  std::string o;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string name;
    const char c = text[i];
    if (IsDigit(c) || c == ',' || c == ';' || c == 'x') {
      o += c;
    } else if (IsOperator(c)) {
      o += ' ';
      if (s.empty()) {
        s.insert(0, 1, c);
        continue;
      }
      for (;;) {
        while (!s.empty() && s[0] == ' ') s.erase(0, 1);
        if (s.empty() || Priority(c) > Priority(s[0])) break;
        o += s[0];
        s.erase(0, 1);
      }
      s.insert(0, 1, c);
    } else if (c == '(') {
      s.insert(0, "(");
    } else if (c == ')') {
      for (;;) {
        if (s.empty()) break;
        if (s[0] == '(') {
          s.erase(0, 1);
          break;
        }
        o += s[0];
        s.erase(0, 1);
      }
    } else if (c != ' ') {
      // The name is stacked with its (, so the matching ) later writes out a name such as sin and
      // stops there.
      for (;; ++i) {
        if (i >= text.size()) throw ERangeError("Range check error");
        name += text[i];
        if (text[i] == '(') break;
      }
      s.insert(0, " ");
      s.insert(0, name);
    }
  }
  o += s;
  o += ' ';
  for (char& c : o) {
    if (c == ';') c = ' ';
  }
  return o;
}

namespace {

// Takes the run up to the next space or the end, with that space.
std::string TakeRun(std::string& v) {
  const std::size_t space = v.find(' ');
  std::string run = v.substr(0, space);
  v.erase(0, space == std::string::npos ? space : space + 1);
  return run;
}

}  // namespace

float EvalPostfix(std::string_view t, float stepX, bool& undefined, bool& asymptote) {
  std::string v;
  detail::Registers reg;
  std::size_t i = 0;
  while (i < t.size()) {
    std::string a, b, token;
    if (IsDigit(t[i]) || t[i] == ',') {
      std::size_t j = i;
      while (j < t.size() && (IsDigit(t[j]) || t[j] == ',')) ++j;
      v = " " + std::string(t.substr(i, j - i)) + v;
      // A number at the very end steps back to its last digit, so t[i] below stays in range.
      i = j < t.size() ? j : j - 1;
    }
    if (IsDigit(t[i]) || t[i] == ',' || t[i] == ' ') {
      ++i;
      continue;
    }
    if (v.empty()) throw ERangeError("Range check error");
    if (v[0] == ' ') v.erase(0, 1);
    a = TakeRun(v);
    b = TakeRun(v);
    // An empty run leaves the register with the value it had before this token.
    if (!a.empty()) reg.A = ReadSingle(a, ',');
    if (!b.empty()) reg.B = ReadSingle(b, ',');
    if (IsOperator(t[i])) {
      token = t[i];
    } else {
      while (i < t.size() && t[i] != ' ' && !IsOperator(t[i])) token += t[i++];
      --i;
    }
    const detail::Outcome outcome = detail::ApplyToken(token, reg, stepX);
    if (outcome != detail::Outcome::Value) {
      // The flags are set but not cleared here, so the caller has to start them as false.
      undefined = true;
      if (outcome == detail::Outcome::Pole) asymptote = true;
      return 0;
    }
    // A token that does not consume both operands leaves b unused, so b goes back beneath the
    // result.
    if (!detail::ConsumesBothOperands(token) && !b.empty()) v = b + " " + v;
    v = " " + FormatGeneral(reg.R, ',') + " " + v;
    ++i;
  }
  return ReadSingle(v, ',');
}

}  // namespace plotter::reference
