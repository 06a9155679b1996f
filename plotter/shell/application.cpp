// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/application.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "common/enter_key.h"
#include "common/qt_translation.h"
#include "common/user_settings.h"
#include "common/wine_fonts.h"
#include "plotter/toolkit/raster_canvas.h"

namespace plotter {

PlotterApplication::PlotterApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The task-bar name. Not the display name: Qt would append that to every
  // caption, and the captions are fixed texts.
  setApplicationName(QStringLiteral("Curvenest"));
  SetUpApplication(*this);
}

void SetUpApplication(QApplication& app) {
  RegisterWineFonts();
  QApplication::setFont(RasterCanvas::WindowFont());
  InstallQtRussianTranslation(app);
  InstallEnterPressesFocusedButton(app);
  KeepQtSettingsInMemory(app);
}

bool PlotterApplication::notify(QObject* receiver, QEvent* event) {
  QString message;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    message = QString::fromLocal8Bit(error.what());
  } catch (...) {
    // An exception of no known kind is shown with an empty message.
  }
  // The handler may have been a paint: the box opens right after it.
  QTimer::singleShot(0, this, [message] { ShowExceptionMessage(message); });
  return false;
}

int StartUpFailed(const QString& message) {
  const QByteArray shown = message.isEmpty() ? QByteArrayLiteral("the program could not start") : message.toLocal8Bit();
  std::fprintf(stderr, "curvenest: %s\n", shown.constData());
  std::fflush(stderr);
  ShowExceptionMessage(message);
  return EXIT_FAILURE;
}

void ShowExceptionMessage(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok);
  box.exec();
}

}  // namespace plotter
