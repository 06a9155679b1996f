// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>

#include "models/balltoss/balltoss_window.h"
#include "models/forms/program.h"

// Starts the application, prepares it before any window exists, sets the window's font before
// showing it, then runs the event loop.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/appicon/balltoss.svg")));  // the menu entry's icon
  forms::PrepareProgram(app);
  balltoss::BallTossWindow window;
  forms::UseWindowFont(window);
  window.show();
  return app.exec();
}
