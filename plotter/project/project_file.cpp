// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/project/project_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <vector>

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

namespace {

constexpr qint64 kChunk = 1 << 20;  // a multiple of 8, as the kernel's pagemap wants its reads

// How many bytes a file holds, read to its end but not beyond the limit:
// for a file that does not know its size (a pseudo-file reports none).
// Nullopt when reading fails.
std::optional<qint64> CountedSize(QFile& file) {
  std::vector<char> buffer(static_cast<std::size_t>(kChunk));
  qint64 total = 0;
  while (total <= kProjectFileLimit) {
    const qint64 n = file.read(buffer.data(), kChunk);
    if (n < 0) return std::nullopt;
    if (n == 0) return total;
    total += n;
  }
  return total;
}

// The file's bytes, or nullopt when it cannot be read or holds more than
// the limit. `expected` sizes the buffer once; a file that grows meanwhile
// is read on, within the limit.
std::optional<std::string> ReadBytes(QFile& file, qint64 expected) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(std::min(expected, kProjectFileLimit) + 1));
  for (;;) {
    const std::size_t done = bytes.size();
    // Straight into the string, within what it holds: no second copy of the file.
    const qint64 want = std::clamp<qint64>(static_cast<qint64>(bytes.capacity() - done), 1, kChunk);
    bytes.resize(done + static_cast<std::size_t>(want));
    const qint64 n = file.read(bytes.data() + done, want);
    bytes.resize(done + static_cast<std::size_t>(std::max<qint64>(n, 0)));
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    if (static_cast<qint64>(bytes.size()) > kProjectFileLimit) return std::nullopt;
  }
}

}  // namespace

std::optional<int> ReadProjectFile(const std::string& path, std::array<std::string, kSlotCount>& formulas) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  // Devices and pipes are not project files: reading one may never end.
  if (!QFileInfo(name).isFile()) return std::nullopt;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
  qint64 expected = file.size();
  if (expected > kProjectFileLimit) return std::nullopt;
  if (expected == 0) {
    // A pseudo-file stats as empty whatever it holds: it is measured first,
    // without keeping what it says, then read again.
    const std::optional<qint64> counted = CountedSize(file);
    if (!counted || *counted > kProjectFileLimit) return std::nullopt;
    if (*counted > 0) {
      file.close();
      if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    }
    expected = *counted;
  }
  std::optional<std::string> read = expected > 0 ? ReadBytes(file, expected) : std::string();
  file.close();
  if (!read) return std::nullopt;
  std::string& bytes = *read;

  // Text mode: 0x1A ends the file, carriage returns vanish.
  if (const std::size_t end = bytes.find('\x1A'); end != std::string::npos) bytes.resize(end);
  std::erase(bytes, '\r');

  // The lines the reads reach: up to ten, the last one the rest of the file
  // when fewer line breaks come (a read after a last line break meets the
  // end at once and gives the empty text).
  struct Line {
    std::size_t start, length;
  };
  std::vector<Line> lines;
  for (std::size_t position = 0; static_cast<int>(lines.size()) < kSlotCount;) {
    const std::size_t lineFeed = bytes.find('\n', position);
    const std::size_t end = lineFeed == std::string::npos ? bytes.size() : lineFeed;
    lines.push_back({position, end - position});
    if (lineFeed == std::string::npos) break;
    position = lineFeed + 1;
  }
  // The longest line keeps the file's own buffer; the others are copied out.
  const auto longest = std::max_element(lines.begin(), lines.end(),
                                        [](const Line& a, const Line& b) { return a.length < b.length; });
  std::array<std::string, kSlotCount> texts;
  const auto kept = static_cast<std::size_t>(longest - lines.begin());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i != kept) texts[i] = bytes.substr(lines[i].start, lines[i].length);
  bytes.erase(0, longest->start);
  bytes.resize(longest->length);
  texts[kept] = std::move(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) formulas[i] = std::move(texts[i]);
  return static_cast<int>(lines.size());
}

bool ReadProjectFile(const std::string& path, std::array<std::string, kSlotCount>& formulas,
                     int chosenSlot, std::optional<std::string>& funcText) {
  const std::optional<int> read = ReadProjectFile(path, formulas);
  if (!read) return false;
  if (chosenSlot >= 0 && chosenSlot < *read) funcText = formulas[static_cast<std::size_t>(chosenSlot)];
  return true;
}

}  // namespace plotter
