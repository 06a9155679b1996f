// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "plotter/formula/engine_errors.h"
#include "plotter/formula/formula.h"

namespace plotter {
namespace {

constexpr std::array<unsigned char, 256> MakePriorities() {
  std::array<unsigned char, 256> priorities{};
  priorities.fill(1);  // "(", the letters of a function entry, anything else
  priorities['^'] = 6;
  priorities['*'] = 5;
  priorities['/'] = 5;
  priorities['\\'] = 4;
  priorities['+'] = 2;
  priorities['-'] = 2;
  return priorities;
}
constexpr std::array<unsigned char, 256> kPriorities = MakePriorities();

int OperatorPriority(char c) { return kPriorities[static_cast<unsigned char>(c)]; }

enum class Class : unsigned char { Word, Copied, Semicolon, Operator, Open, Close, Space };

constexpr std::array<Class, 256> MakeClasses() {
  std::array<Class, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[c] = Class::Copied;
  for (unsigned char c : {',', 'x'}) classes[c] = Class::Copied;
  classes[';'] = Class::Semicolon;
  for (unsigned char c : {'+', '-', '*', '/', '^', '\\'}) classes[c] = Class::Operator;
  classes['('] = Class::Open;
  classes[')'] = Class::Close;
  classes[' '] = Class::Space;
  return classes;
}
constexpr std::array<Class, 256> kClasses = MakeClasses();

// ";" becomes a space in the finished text; the output only ever grows at
// its end, so it is replaced as it is written.
char Output(char c) { return c == ';' ? ' ' : c; }

// Whether text lies inside buffer, which a resize of buffer would invalidate.
bool Overlaps(std::string_view text, const std::string& buffer) {
  const std::less_equal<const char*> le;
  return !text.empty() && le(buffer.data(), text.data()) &&
         le(text.data(), buffer.data() + buffer.size());
}

}  // namespace

void InfixToPostfix(std::string_view text, std::string& out) {
  if (Overlaps(text, out)) {
    const std::string copy(text);
    InfixToPostfix(copy, out);
    return;
  }
  const std::size_t n = text.size();
  // Every input character leaves at most two in the output (an operator its
  // space and itself, a function entry's "(" the space below the entry), and
  // the stack never holds more than that either.
  out.resize(2 * n + 1);
  char* o = out.data();
  // The operator stack is a text whose first character is the top; it is
  // held reversed, top at the back, so pushes and pops cost nothing and a
  // long formula stays linear.
  char small[512];
  std::string large;
  char* bottom = small;
  if (2 * n + 1 > sizeof small) {
    large.resize(2 * n + 1);
    bottom = large.data();
  }
  char* top = bottom;  // one past the top character

  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const Class kind = kClasses[static_cast<unsigned char>(c)];
    if (kind == Class::Copied) {
      // A number is copied as one run.
      *o++ = c;
      while (i + 1 < n && kClasses[static_cast<unsigned char>(text[i + 1])] == Class::Copied) {
        *o++ = text[++i];
      }
      continue;
    }
    switch (kind) {
      case Class::Copied:
        break;
      case Class::Semicolon:
        *o++ = ' ';
        break;
      case Class::Operator: {
        *o++ = ' ';
        const int priority = OperatorPriority(c);
        for (;;) {
          while (top != bottom && top[-1] == ' ') --top;
          if (top == bottom || priority > OperatorPriority(top[-1])) break;
          *o++ = *--top;
        }
        *top++ = c;
        break;
      }
      case Class::Open:
        *top++ = '(';
        break;
      case Class::Close:
        while (top != bottom) {
          const char t = *--top;
          if (t == '(') break;
          *o++ = Output(t);
        }
        break;
      case Class::Space:
        break;
      case Class::Word: {
        // A function entry: the name up to and including its "(", pushed as
        // one piece with a space below it.
        const void* open = std::memchr(text.data() + i, '(', n - i);
        if (open == nullptr) throw ERangeError("Range check error");
        const auto end = static_cast<std::size_t>(static_cast<const char*>(open) - text.data());
        *top++ = ' ';
        for (std::size_t k = end + 1; k-- > i;) *top++ = text[k];
        i = end;
        break;
      }
    }
  }
  while (top != bottom) *o++ = Output(*--top);
  *o++ = ' ';
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string InfixToPostfix(std::string_view text) {
  std::string out;
  InfixToPostfix(text, out);
  return out;
}

}  // namespace plotter
