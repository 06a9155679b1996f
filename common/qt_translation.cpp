// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Owned by the application, so it lives as long as the texts it serves.
bool Install(QCoreApplication& app, const QString& name, const QString& folder) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), name, QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace

QString BundleTranslationsFolder() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" BUNDLE_TRANSLATIONS_FROM_PROGRAMS));
}

bool InstallQtRussianTranslation(QCoreApplication& app) {
  const bool qt = Install(app, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // Installed last, asked first: its mends win over Qt's texts.
  const bool own = Install(app, QStringLiteral("course_bundle"), BundleTranslationsFolder());
  return qt && own;
}
