// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/cp1251_text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace plotter {

std::string ToCp1251(const QString& text) {
  QStringEncoder encoder("windows-1251");
  const QByteArray bytes = encoder.encode(text);
  std::string result(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // The converter marks what it cannot map with the substitute byte 0x1A.
  std::replace(result.begin(), result.end(), '\x1a', '?');
  return result;
}

QString FromCp1251(const std::string& bytes) {
  QStringDecoder decoder("windows-1251");
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace plotter
