#include <QApplication>

#include "common/wine_fonts.h"
#include "models/balltoss/balltoss_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterWineFonts();
  balltoss::BallTossWindow window;
  window.show();
  return app.exec();
}
