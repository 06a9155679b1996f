// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Installs Qt's own Russian translation (qtbase_ru.qm from the system's Qt
// translations folder) on app, so the standard dialogs and buttons speak the
// same language as the programs. Does nothing when the file is absent.
// Returns whether a translation was installed.
bool InstallQtRussianTranslation(QCoreApplication& app);
