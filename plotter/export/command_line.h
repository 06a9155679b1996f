// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace plotter {

// The plotter's command line. Without options it starts the window, which
// opens the first file argument as Open does. --help, --version, --export
// and a command line that is wrong need neither a window nor a display.

// Whether the command line asks for the window: no option of the program's
// own and nothing wrong. Qt's own options (-style, -platform, ...) are left
// to the application object, which takes them out of argv.
bool WantsWindow(int argc, const char* const* argv);

// The project the window opens at start, from argv as the application
// object left it: the first file argument, made absolute.
std::optional<std::string> WindowProject(int argc, const char* const* argv);

// Runs a command line that needs no window on an application object of its
// own on the offscreen platform; the exit status: 0 done, 1 a bad formula,
// a project that cannot be read or a picture that cannot be written, 2 a
// wrong command line (with the usage on standard error).
int RunWithoutWindow(int argc, char** argv);

}  // namespace plotter
