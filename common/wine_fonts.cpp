#include "common/wine_fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

void RegisterWineFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  const QDir dir(QStringLiteral("/usr/share/wine/fonts"));
  for (const char* name : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  }
}
