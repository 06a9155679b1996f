// Start-up of the plotter: the main window first, the About window hidden,
// then the message loop until the main window closes.
#include <exception>

#include "common/wine_fonts.h"
#include "plotter/shell/about_window.h"
#include "plotter/shell/application.h"
#include "plotter/shell/main_window.h"
#include "plotter/shell/qt_seams.h"

int main(int argc, char** argv) {
  plotter::PlotterApplication app(argc, argv);
  QString failure;
  try {
    RegisterWineFonts();
    plotter::QtMessageBoxes boxes;
    plotter::QtFileDialogs dialogs;
    plotter::QtUrlOpener opener;
    TForm2 form2(boxes, dialogs);
    boxes.SetOwner(&form2);
    dialogs.SetOwner(&form2);
    TForm1 form1(opener);
    form2.SetAboutWindow(&form1);
    form2.show();
    return app.exec();
  } catch (const std::exception& error) {
    failure = QString::fromLocal8Bit(error.what());
  } catch (...) {
    // shown with an empty message
  }
  plotter::ShowExceptionMessage(failure);
  return 0;
}
