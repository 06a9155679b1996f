#include <QApplication>

#include "common/wine_fonts.h"
#include "models/forms/random_source.h"
#include "models/steering/steering_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterWineFonts();
  forms::ClockRandomSource random;
  steering::SteeringWindow window(steering::Variant::OpenLoop, random);
  window.show();
  return app.exec();
}
