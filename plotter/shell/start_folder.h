// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace plotter {

// Whether the program whose folder is given (local 8-bit, with its trailing
// separator) runs where it was built, in the bin/ folder of a build tree.
bool RunsFromBuildTree(const std::string& programFolder);

// The folder every file dialog of the window asks for first: the program's
// own folder in its build tree, the user's home for any installed copy.
std::string ProjectStartFolder(const std::string& programFolder, const std::string& home);

}  // namespace plotter
