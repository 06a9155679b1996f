// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace forms {

// The modal Yes/No question, as the expert systems ask it.
class QuestionBox {
 public:
  static constexpr int kYesNoQuestion = 36;  // Yes and No buttons (4) + question icon (32)
  static constexpr int kYes = 6;
  static constexpr int kNo = 7;

  virtual ~QuestionBox() = default;
  // Shows the question and waits; returns kYes or another number for No.
  virtual int Ask(const QString& message, const QString& title, int style) = 0;
};

// A QMessageBox over the active window with "Да" (the default, also Return)
// and "Нет" (also Escape and the close button).
class MessageQuestionBox : public QuestionBox {
 public:
  int Ask(const QString& message, const QString& title, int style) override;
};

}  // namespace forms
