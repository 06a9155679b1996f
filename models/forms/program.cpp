// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/program.h"

#include <QApplication>
#include <QWidget>

#include "common/enter_key.h"
#include "common/qt_translation.h"
#include "common/user_settings.h"
#include "common/wine_fonts.h"

namespace forms {

// Delegates each start-up step to a shared helper. The QApplication must already exist, since
// three of the steps take it, whereas UseWindowFont needs a built window.
void PrepareProgram(QApplication& app) {
  RegisterWineFonts();
  InstallQtRussianTranslation(app);
  InstallEnterPressesFocusedButton(app);
  KeepQtSettingsInMemory(app);
}

void UseWindowFont(const QWidget& window) { QApplication::setFont(window.font()); }

}  // namespace forms
