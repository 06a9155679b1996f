// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/expert/dialogue.h"
#include "models/forms/form_window.h"
#include "models/forms/question_box.h"

namespace expert {

enum class Program {
  Plastics,     // plasticid
  Fertilizers,  // fertid
};

// The window of an expert system: the list of answers and the one button
// that runs the tree.
class ExpertWindow : public forms::FormWindow {
  Q_OBJECT

 public:
  ExpertWindow(Program program, forms::QuestionBox& box, QWidget* parent = nullptr);

 private:
  void cmd1Click();

  ExpertModel model_;
  QListWidget* lst1_;
};

}  // namespace expert
