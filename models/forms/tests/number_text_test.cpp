// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Tests reading a number from the start of a text, and writing a single-precision number in full
// or cut down to a given room. Most checks are tables of input and expected text, run in a loop
// that prints the failing row. Comparisons are exact, for the doubles as well, so a result off by
// one last bit fails. The fitting tests watch the function through its callback: one refuses every
// text to see the whole sequence of attempts, the other accepts by length to see where it stops.
struct LeadingCase {
  const char* text;
  double expected;
};

// The rows cover where reading stops: a second separator ends the number ("1.5.3" gives 1.5), an
// exponent without digits is dropped ("2e+" gives 2), and a sign or separator without digits is no
// number at all.
TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  const LeadingCase cases[] = {
      {"", 0.0},
      {"abc", 0.0},
      {"18", 18.0},
      {"  35", 35.0},
      {"0.5", 0.5},
      {"0,5", 0.5},   // comma from a Russian keyboard
      {"-2,25м", -2.25},
      {"+7", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1.5.3", 1.5},
      {"1,5,3", 1.5},
      {"1e3", 1000.0},
      {"1E-2x", 0.01},
      {"2e", 2.0},
      {"2e+", 2.0},
      {"3 4", 3.0},
      {"-", 0.0},
      {"-.", 0.0},
      {"м18", 0.0},
      {"1e-400", 0.0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forms::LeadingNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
}

// The exponents with over twenty digits do not fit an integer type, so reading them must saturate
// rather than wrap; the 5000 nines overflow with no exponent at all.
TEST(LeadingNumber, OverflowGivesInfinityOfItsSign) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(forms::LeadingNumber(u"1e400"), inf);
  EXPECT_EQ(forms::LeadingNumber(u"-1e99999999999999999999999"), -inf);
  EXPECT_EQ(forms::LeadingNumber(QString(5000, u'9')), inf);
  EXPECT_EQ(forms::LeadingNumber(u"0.0001e-99999999999999999999"), 0.0);
}

// Long digit strings must neither be cut short nor overflow on the way. The 1 after 4000 zeros is
// far below a double's precision, so the result is 1.0; in the second text the digit stands for
// 1e-301, and times 1e305 that is 1e4.
TEST(LeadingNumber, ManyDigitsReadExactly) {
  const QString digits = QStringLiteral("1.") + QString(4000, u'0') + QStringLiteral("1");
  EXPECT_EQ(forms::LeadingNumber(digits), 1.0);
  EXPECT_EQ(forms::LeadingNumber(QStringLiteral("0.") + QString(300, u'0') + QStringLiteral("1e305")),
            1e4);
}

struct TextCase {
  float value;
  const char* c;
  const char* russian;
};

// The rows include both sides of the switch to exponent form: 9999999 stays plain, while -21451076
// has eight digits and is rounded to seven as -2.145108E+07. Negative zero loses its sign.
TEST(SingleToText, ShortestWithSevenDigitsInTheLocaleSeparator) {
  const QLocale c(QLocale::C);
  const QLocale ru(QLocale::Russian, QLocale::Russia);
  const TextCase cases[] = {
      {0.6959749f, "0.6959749", "0,6959749"},
      {-58.24364f, "-58.24364", "-58,24364"},
      {7.921182f, "7.921182", "7,921182"},
      {-21451076.0f, "-2.145108E+07", "-2,145108E+07"},
      {0.0f, "0", "0"},
      {-0.0f, "0", "0"},
      {20.0f, "20", "20"},
      {-1.0f, "-1", "-1"},
      {0.1f, "0.1", "0,1"},
      {1e-5f, "1E-05", "1E-05"},
      {9999999.0f, "9999999", "9999999"},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(forms::SingleToText(t.value, c), QString::fromUtf8(t.c)) << t.c;
    EXPECT_EQ(forms::SingleToText(t.value, ru), QString::fromUtf8(t.russian)) << t.russian;
  }
  EXPECT_EQ(forms::SingleToText(std::numeric_limits<float>::infinity(), c), QString());
  EXPECT_EQ(forms::SingleToText(std::nanf(""), c), QString());
}

// A text that fits is never changed; one that does not first loses the "+"
// and the leading zeros of its exponent, then significant digits one by one,
// down to one digit, which is given whether it fits or not.
TEST(SingleToFittingText, TriesTheFullTextThenTheShortExponentThenFewerDigits) {
  const QLocale c(QLocale::C);
  struct Case {
    float value;
    // Seven texts are offered: the full one, the short exponent, then six down to two digits. The
    // one-digit text is returned without being offered, so it stands in shown and not here. A step
    // that changes nothing is still offered, as the repeated "1E-5" shows.
    std::vector<const char*> tried;  // every text offered, in order; none fits
    const char* shown;
  } const cases[] = {
      {-21451076.0f,
       {"-2.145108E+07", "-2.145108E7", "-2.14511E7", "-2.1451E7", "-2.145E7", "-2.15E7", "-2.1E7"},
       "-2E7"},
      {1e-5f, {"1E-05", "1E-5", "1E-5", "1E-5", "1E-5", "1E-5", "1E-5"}, "1E-5"},
      {-0.0001234568f,
       {"-0.0001234568", "-0.0001234568", "-0.000123457", "-0.00012346", "-0.0001235", "-0.000123",
        "-0.00012"},
       "-0.0001"},
      // Rounding may carry into the next power of ten, and then leaves the
      // exponent form as the default conversion would.
      {9.99999e-5f, {"9.99999E-05", "9.99999E-5", "9.99999E-5", "0.0001", "0.0001", "0.0001", "0.0001"}, "0.0001"},
      {-0.0f, {"0", "0", "0", "0", "0", "0", "0"}, "0"},
  };
  for (const auto& k : cases) {
    std::vector<std::string> tried;
    // Refusing every text drives the function through all its steps while the callback notes them.
    const QString text = forms::SingleToFittingText(k.value, c, [&](const QString& t) {
      tried.push_back(t.toStdString());
      return false;
    });
    EXPECT_EQ(tried, std::vector<std::string>(k.tried.begin(), k.tried.end())) << k.shown;
    EXPECT_EQ(text, QString::fromLatin1(k.shown));
  }
}

TEST(SingleToFittingText, StopsAtTheFirstTextThatFits) {
  const QLocale c(QLocale::C);
  const QLocale ru(QLocale::Russian, QLocale::Russia);
  // The inner lambda copies n, as it is called after atMost has returned.
  auto atMost = [](qsizetype n) { return [n](const QString& t) { return t.size() <= n; }; };
  struct Case {
    float value;
    qsizetype room;  // characters
    // A reference, so c and ru must be declared before the table and outlive it.
    const QLocale& locale;
    const char* shown;
  } const cases[] = {
      {0.6959749f, 9, c, "0.6959749"},  // fits as it is: never touched
      {-21451076.0f, 13, c, "-2.145108E+07"},
      {-21451076.0f, 12, c, "-2.145108E7"},
      {-21451076.0f, 11, ru, "-2,145108E7"},
      {-21451076.0f, 10, ru, "-2,14511E7"},
      {3.4028235e38f, 11, c, "3.402823E38"},
      {-1.4e-45f, 8, c, "-1.4E-45"},
      {-1.4e-45f, 1, c, "-1E-45"},  // nothing fits: the narrowest there is
      {1.17549435e-38f, 10, ru, "1,1755E-38"},
      {-0.0001234568f, 8, ru, "-0,00012"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(forms::SingleToFittingText(k.value, k.locale, atMost(k.room)), QString::fromUtf8(k.shown))
        << k.shown;
  // An empty text has size 0 and so fits even a room of 0.
  EXPECT_EQ(forms::SingleToFittingText(std::numeric_limits<float>::infinity(), c, atMost(0)), QString());
  EXPECT_EQ(forms::SingleToFittingText(std::nanf(""), c, atMost(0)), QString());
}

}  // namespace
