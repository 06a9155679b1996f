/*
 * Starts the fertilizer expert system with one question box and one window, then runs the event
 * loop.
 */
#include <QApplication>

#include "common/wine_fonts.h"
#include "models/expert/expert_window.h"
#include "models/forms/question_box.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  RegisterWineFonts();
  forms::MessageQuestionBox box;
  expert::ExpertWindow window(expert::Program::Fertilizers, box);
  window.show();
  return app.exec();
}
