// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/project/project_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace plotter {

bool WriteProjectFile(const std::array<std::string, kSlotCount>& formulas, const std::string& path) {
  QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray bytes;
  for (const std::string& text : formulas) {
    bytes.append(text.data(), static_cast<qsizetype>(text.size()));
    bytes.append("\r\n", 2);
  }
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  // Only a complete file replaces the earlier one.
  return file.commit();
}

bool ReadProjectFile(const std::string& path, std::array<std::string, kSlotCount>& formulas,
                     int chosenSlot, std::optional<std::string>& funcText) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  // Devices and pipes are not project files: reading one may never end.
  if (!QFileInfo(name).isFile()) return false;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = file.readAll();
  file.close();

  // Text mode: 0x1A ends the file, carriage returns vanish.
  if (const qsizetype end = bytes.indexOf('\x1A'); end >= 0) bytes.truncate(end);
  bytes.removeIf([](char c) { return c == '\r'; });

  qsizetype position = 0;
  // Reads after the tenth would change no slot.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const qsizetype lineFeed = bytes.indexOf('\n', position);
    const qsizetype lineEnd = lineFeed >= 0 ? lineFeed : bytes.size();
    formulas[slot] = bytes.sliced(position, lineEnd - position).toStdString();
    if (slot == chosenSlot) funcText = formulas[slot];
    // Without a line break this read met the end of the file; so did the
    // read just after a last line that had one.
    if (lineFeed < 0) break;
    position = lineFeed + 1;
  }
  return true;
}

}  // namespace plotter
