// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>

namespace plotter {

// The plotter's application object. An exception that escapes an event
// handler ends only that handler: its message is shown in a box and the
// program goes on, as the toolkit the plotter was designed for does.
class PlotterApplication : public QApplication {
  Q_OBJECT

 public:
  PlotterApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// What all of the plotter's windows share: the window font for menus, lists,
// dialogs and message boxes too, Qt's Russian texts on the standard dialogs
// and buttons, Enter on a focused button, and no settings file of Qt's own.
// The constructor above calls it.
void SetUpApplication(QApplication& app);

// The standard display of an exception that escaped: a modal error box.
void ShowExceptionMessage(const QString& message);

// A start-up that failed: the message on standard error and in the box,
// and the exit status of a failure, which main returns.
int StartUpFailed(const QString& message);

}  // namespace plotter
