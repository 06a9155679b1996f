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

// Reads a project into the slots. CR bytes are dropped, LF breaks lines, 0x1A
// ends the file; only the slots the reads reach change, nothing beyond y10.
// funcText receives the line of chosenSlot (0-based) when a read reaches it.
// False, with nothing changed, when the file cannot be opened for reading.
bool ReadProjectFile(const std::string& path, std::array<std::string, kSlotCount>& formulas,
                     int chosenSlot, std::optional<std::string>& funcText);

}  // namespace plotter
