// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "models/forms/question_box.h"

namespace forms::testing {

// Answers from a script of 'Y' and 'N' (No once it runs out) and records
// every question asked, so no test waits on a real modal box.
class ScriptedQuestionBox : public QuestionBox {
 public:
  struct Asked {
    QString message;
    QString title;
    int style;
  };

  void Script(const char* answers) {
    for (const char* a = answers; *a; ++a) answers_.push_back(*a);
  }

  int Ask(const QString& message, const QString& title, int style) override {
    asked.push_back({message, title, style});
    if (answers_.empty()) return kNo;
    const char a = answers_.front();
    answers_.pop_front();
    return a == 'Y' ? kYes : kNo;
  }

  bool ScriptUsedUp() const { return answers_.empty(); }

  std::vector<Asked> asked;

 private:
  std::deque<char> answers_;
};

}  // namespace forms::testing
