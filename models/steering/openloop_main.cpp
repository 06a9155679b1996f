// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>

#include "models/forms/program.h"
#include "models/forms/random_source.h"
#include "models/steering/steering_window.h"

// Starts the steering program in its open-loop form. The application object must exist before any
// widget, and the random source is declared before the window because the window's model keeps a
// reference to it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/appicon/openloop.svg")));  // the menu entry's icon
  forms::PrepareProgram(app);
  forms::ClockRandomSource random;
  steering::SteeringWindow window(steering::Variant::OpenLoop, random);
  forms::UseWindowFont(window);
  window.show();
  return app.exec();
}
