// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QCoreApplication;

// Installs Qt's own Russian translation (qtbase_ru.qm from the system's Qt
// translations folder) on app, so the standard dialogs and buttons speak the
// same language as the programs, and after it the bundle's own
// (course_bundle_ru.qm, installed with the programs), which mends what Qt's
// leaves in English or in a wrong form. A file that is absent is skipped.
// Returns whether both were installed.
bool InstallQtRussianTranslation(QCoreApplication& app);

// The folder the bundle's own translation is read from: where the install
// puts it relative to the running program.
QString BundleTranslationsFolder();
