// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;
class QWidget;

namespace forms {

// What every model program needs before its window: the Windows faces of
// fonts-wine, Qt's own Russian texts for the standard buttons and menus,
// Enter on a focused button, and no settings file of Qt's own.
void PrepareProgram(QApplication& app);

// The window's font becomes the application's, so message boxes and the text
// boxes' menus show in the window's face rather than the desktop's.
void UseWindowFont(const QWidget& window);

}  // namespace forms
