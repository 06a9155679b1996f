// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace plotter {

// The formula slots hold Windows-1251 bytes; the edit box holds QString.
// A character the code page cannot hold is stored as "?", never as 0x1A,
// which would end the text when a project file is read back.
std::string ToCp1251(const QString& text);
QString FromCp1251(const std::string& bytes);

}  // namespace plotter
