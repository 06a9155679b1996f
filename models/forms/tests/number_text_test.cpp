// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct LeadingCase {
  const char* text;
  double expected;
};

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

TEST(LeadingNumber, OverflowGivesInfinityOfItsSign) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(forms::LeadingNumber(u"1e400"), inf);
  EXPECT_EQ(forms::LeadingNumber(u"-1e99999999999999999999999"), -inf);
  EXPECT_EQ(forms::LeadingNumber(QString(5000, u'9')), inf);
  EXPECT_EQ(forms::LeadingNumber(u"0.0001e-99999999999999999999"), 0.0);
}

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

}  // namespace
