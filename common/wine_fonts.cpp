// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/wine_fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QtEndian>
#include <algorithm>

namespace {

constexpr qsizetype kBitmapSizeRecord = 48;  // one strike in the EBLC table
constexpr qsizetype kStrikeAscent = 16;      // horizontal line metrics: ascender
constexpr qsizetype kStrikePpem = 44;        // ppemX, then ppemY

quint32 Read32(const QByteArray& data, qsizetype at) {
  return qFromBigEndian<quint32>(data.constData() + at);
}

struct Table {
  qsizetype offset = -1;
  qsizetype length = 0;
};

// The EBLC table (the index of the bitmap strikes); offset -1 when absent.
Table FindBitmapIndex(const QByteArray& font) {
  if (font.size() < 12) return {};
  const qsizetype tables = qFromBigEndian<quint16>(font.constData() + 4);
  for (qsizetype i = 0; i < tables; ++i) {
    const qsizetype entry = 12 + 16 * i;
    if (entry + 16 > font.size()) return {};
    if (font.mid(entry, 4) != "EBLC") continue;
    const quint32 offset = Read32(font, entry + 8);
    const quint32 length = Read32(font, entry + 12);
    if (length < 8 || offset > static_cast<quint32>(font.size()) ||
        length > static_cast<quint32>(font.size()) - offset)
      return {};
    return {static_cast<qsizetype>(offset), static_cast<qsizetype>(length)};
  }
  return {};
}

}  // namespace

QList<QByteArray> SplitBitmapStrikes(const QByteArray& font) {
  const Table eblc = FindBitmapIndex(font);
  if (eblc.offset < 0) return {};
  const qsizetype count = eblc.offset + 4;
  const qsizetype records = eblc.offset + 8;
  const quint32 strikes = Read32(font, count);
  if (strikes > static_cast<quint32>((eblc.length - 8) / kBitmapSizeRecord)) return {};
  QList<QByteArray> faces;
  for (quint32 k = 0; k < strikes; ++k) {
    QByteArray face = font;
    qToBigEndian<quint32>(1, face.data() + count);
    char* strike = face.data() + records;
    std::copy_n(font.constData() + records + k * kBitmapSizeRecord, kBitmapSizeRecord, strike);
    // Windows sizes these faces by the character height, the cell less its
    // internal leading, which is the ascent here; the file names the cell.
    const auto em = static_cast<signed char>(strike[kStrikeAscent]);
    if (em <= 0) return {};
    strike[kStrikePpem] = static_cast<char>(em);
    strike[kStrikePpem + 1] = static_cast<char>(em);
    faces.append(face);
  }
  return faces;
}

void RegisterWineFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  const QDir dir(QStringLiteral("/usr/share/wine/fonts"));
  for (const char* name : {"tahoma.ttf", "tahomabd.ttf"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  }
  // Qt takes only the first strike of a bitmap face, so each strike of
  // "MS Sans Serif" is registered as a face of its own; a face without
  // strikes (an outline one) scales and is registered as it is.
  QFile sansSerif(dir.filePath(QStringLiteral("ms_sans_serif.ttf")));
  if (!sansSerif.open(QIODevice::ReadOnly)) return;
  const QByteArray font = sansSerif.readAll();
  const QList<QByteArray> strikes = SplitBitmapStrikes(font);
  for (const QByteArray& face : strikes) QFontDatabase::addApplicationFontFromData(face);
  if (strikes.isEmpty()) QFontDatabase::addApplicationFontFromData(font);
}
