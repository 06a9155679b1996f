// SPDX-License-Identifier: GPL-3.0-or-later
#include "plotter/shell/cp1251_text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <vector>

namespace plotter {

namespace {

// Long texts are converted a piece at a time into a buffer of their own
// size, so no converter's worst-case buffer of twice the size is made.
constexpr qsizetype kPiece = 1 << 16;
constexpr qsizetype kTypingRoom = 1024;

// Appends the bytes of `text` to `bytes`.
void AppendCp1251(std::string& bytes, QStringView text) {
  QStringEncoder encoder("windows-1251");
  std::vector<char> buffer(static_cast<std::size_t>(encoder.requiredSpace(kPiece)));
  const std::size_t start = bytes.size();
  for (qsizetype done = 0; done < text.size(); done += kPiece) {
    // A surrogate pair split between two pieces is joined by the encoder's state.
    const char* end = encoder.appendToBuffer(buffer.data(), text.mid(done, kPiece));
    bytes.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  }
  // The converter marks what it cannot map with the substitute byte 0x1A.
  std::replace(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), '\x1a', '?');
}

// Decodes `bytes` a piece at a time: `take` gets each piece's characters and
// where they start, and ends the decoding by answering false.
template <typename Take>
bool DecodeCp1251(const std::string& bytes, Take take) {
  QStringDecoder decoder("windows-1251");
  std::vector<char16_t> buffer(static_cast<std::size_t>(decoder.requiredSpace(kPiece)));
  const auto size = static_cast<qsizetype>(bytes.size());
  for (qsizetype done = 0; done < size; done += kPiece) {
    const QByteArrayView piece(bytes.data() + done, std::min(kPiece, size - done));
    const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(buffer.data()), piece);
    if (!take(done, QStringView(buffer.data(), end - reinterpret_cast<QChar*>(buffer.data())))) return false;
  }
  return true;
}

// Whether `bytes` are what ToCp1251 makes of `text`.
bool SameCp1251(QStringView text, const std::string& bytes) {
  if (text.size() != static_cast<qsizetype>(bytes.size()) || bytes.find('\x1a') != std::string::npos) return false;
  return DecodeCp1251(bytes,
                      [text](qsizetype done, QStringView piece) { return piece == text.mid(done, piece.size()); });
}

}  // namespace

std::string ToCp1251(QStringView text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  AppendCp1251(bytes, text);
  return bytes;
}

QString FromCp1251(const std::string& bytes) {
  QString text;
  // Room for some typing: a long text is not moved at the first keystroke.
  text.reserve(static_cast<qsizetype>(bytes.size()) + kTypingRoom);
  DecodeCp1251(bytes, [&text](qsizetype, QStringView piece) {
    text.append(piece);
    return true;
  });
  return text;
}

void StoreCp1251(QStringView text, TextChange change, bool hasSurrogates, std::string& slot) {
  const bool whole = change.from == 0 && change.inserted == text.size();
  if (whole && SameCp1251(text, slot)) return;
  // Without surrogate pairs a character is a byte: the bytes before and
  // after the change stay, when the slot holds what the box held before it.
  const auto from = static_cast<std::size_t>(change.from);
  const auto removed = static_cast<std::size_t>(change.removed);
  if (!whole && !hasSurrogates && from + removed <= slot.size() &&
      slot.size() - removed + static_cast<std::size_t>(change.inserted) == static_cast<std::size_t>(text.size())) {
    slot.replace(from, removed, ToCp1251(QStringView(text).mid(change.from, change.inserted)));
    return;
  }
  // Converted anew, into the slot's own buffer where it is large enough.
  if (slot.capacity() < static_cast<std::size_t>(text.size())) std::string().swap(slot);
  slot.clear();
  slot.reserve(static_cast<std::size_t>(text.size()));
  AppendCp1251(slot, text);
}

}  // namespace plotter
