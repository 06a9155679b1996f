// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the plotter: the main window first, the About window hidden,
// then the message loop until the main window closes.
#include <QIcon>
#include <QTimer>
#include <exception>

#include "common/wine_fonts.h"
#include "plotter/export/command_line.h"
#include "plotter/project/file_commands.h"
#include "plotter/shell/about_window.h"
#include "plotter/shell/application.h"
#include "plotter/shell/drawing_job.h"
#include "plotter/shell/main_window.h"
#include "plotter/shell/qt_seams.h"

int main(int argc, char** argv) {
  // --help, --version, --export and a wrong option need no window and no display.
  if (!plotter::WantsWindow(argc, argv)) return plotter::RunWithoutWindow(argc, argv);
  plotter::PlotterApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/appicon/curvenest.svg")));  // the menu entry's icon
  QString failure;
  try {
    RegisterWineFonts();
    plotter::QtMessageBoxes boxes;
    plotter::QtFileDialogs qtDialogs;
    plotter::PresetOpenPath dialogs(qtDialogs);
    plotter::QtUrlOpener opener;
    plotter::QtPictureDialogs pictureDialogs;
    TForm2 form2(boxes, dialogs);
    boxes.SetOwner(&form2);
    qtDialogs.SetOwner(&form2);
    pictureDialogs.SetOwner(&form2);
    form2.SetPictureDialogs(&pictureDialogs);
    TForm1 form1(opener);
    form2.SetAboutWindow(&form1);
    form2.show();
    // A project double-clicked in the file manager opens as if chosen in Open.
    if (const std::optional<std::string> project = plotter::WindowProject(argc, argv)) {
      QTimer::singleShot(0, &form2, [&dialogs, &form2, path = *project] {
        dialogs.Preset(path);
        form2.N3Click();
      });
    }
    // A drawing still running on a worker does not hold up the close.
    return plotter::ExitCodeWithoutWaiting(app.exec());
  } catch (const std::exception& error) {
    failure = QString::fromLocal8Bit(error.what());
  } catch (...) {
    // shown with an empty message
  }
  return plotter::StartUpFailed(failure);
}
