// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>

#include "plotter/state/plot_state.h"

namespace plotter {

// Writes the ten slots as ten CR LF lines, atomically: a failed write leaves
// any earlier file as it was. False when the file could not be written.
bool WriteProjectFile(const std::array<std::string, kSlotCount>& formulas, const std::string& path);

// No project is longer: a longer file, or one that never ends (a pseudo-file
// of the system), is not read.
inline constexpr long long kProjectFileLimit = 1LL << 30;

// Reads a project into the slots. CR bytes are dropped, LF breaks lines, 0x1A
// ends the file; only the slots the reads reach change, nothing beyond y10.
// Returns how many slots the reads reached, from y1 on; nullopt, with nothing
// changed, when the file cannot be read whole (missing, a folder, a device or
// pipe, unreadable, or longer than kProjectFileLimit bytes). Its memory peaks
// at twice the file's size.
std::optional<int> ReadProjectFile(const std::string& path, std::array<std::string, kSlotCount>& formulas);

// The same; funcText receives the line of chosenSlot (0-based) when a read reaches it.
bool ReadProjectFile(const std::string& path, std::array<std::string, kSlotCount>& formulas,
                     int chosenSlot, std::optional<std::string>& funcText);

}  // namespace plotter
