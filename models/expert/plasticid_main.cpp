// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>

#include "models/expert/expert_window.h"
#include "models/forms/program.h"
#include "models/forms/question_box.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/appicon/plasticid.svg")));  // the menu entry's icon
  forms::PrepareProgram(app);
  // The window's model keeps a reference to this box, so it is declared first: locals are
  // destroyed in reverse order, and the box outlives the window.
  forms::MessageQuestionBox box;
  expert::ExpertWindow window(expert::Program::Plastics, box);
  forms::UseWindowFont(window);
  window.show();
  return app.exec();
}
