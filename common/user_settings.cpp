// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/user_settings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

void KeepQtSettingsInMemory(QCoreApplication& app) {
  // No folder can be made below a device file, not even by root.
  const QString nowhere = QStringLiteral("/dev/null");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
  // QSettings objects of one place share their values while any of them
  // lives; this one lives as long as app, so what a dialog writes on closing
  // stays readable, unsaved, to the dialogs after it.
  new QSettings(QSettings::UserScope, QStringLiteral("QtProject"), QString(), &app);
}
