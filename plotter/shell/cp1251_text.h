// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace plotter {

// The formula slots hold Windows-1251 bytes; the edit box holds QString.
// A character the code page cannot hold is stored as "?", never as 0x1A,
// which would end the text when a project file is read back. Every byte
// is one character and back; a character outside the BMP is one "?".
std::string ToCp1251(QStringView text);
QString FromCp1251(const std::string& bytes);

// One edit of a text: `removed` characters at `from` gave way to `inserted`
// ones. A text set whole counts as replaced whole.
struct TextChange {
  int from = 0;
  int removed = 0;
  int inserted = 0;
};

// Stores an edit box's text in a slot as ToCp1251 would write it, without a
// second copy of a long text: only the part that changed is converted, and a
// slot that already holds the text (just shown in the box) stays as it is.
// hasSurrogates: whether the text holds characters beyond the BMP.
void StoreCp1251(QStringView text, TextChange change, bool hasSurrogates, std::string& slot);

}  // namespace plotter
