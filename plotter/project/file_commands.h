// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "plotter/state/plot_state.h"
#include "plotter/toolkit/seams.h"

namespace plotter {

// What the File commands need of the main window.
class FileCommandsHost {
 public:
  virtual ~FileCommandsHost() = default;
  virtual void SetCaption(const std::string& utf8) = 0;
  virtual void SetFuncText(const std::string& cp1251) = 0;
  virtual int ChosenSlot() const = 0;  // 0-based slot chosen in Items
  virtual void ClearGraph() = 0;
};

struct FileCommandContext {
  PlotState& state;
  FileDialogs& dialogs;
  MessageBoxes& boxes;
  FileCommandsHost& host;
  std::string startFolder;  // where the dialogs open first, with its trailing separator
};

inline constexpr const char* kProjectFilter = "Проекты CVN|*.cvn";

void NewProject(FileCommandContext& ctx);     // N2Click
void OpenProject(FileCommandContext& ctx);    // N3Click
void SaveProject(FileCommandContext& ctx);    // N4Click
void SaveProjectAs(FileCommandContext& ctx);  // N5Click

// The message of a project that cannot be read: "Не удалось открыть файл " and the path.
std::string CannotOpenMessage(const std::string& path);

// "Curvenest - " and the file's name without its folder.
std::string CaptionForPath(const std::string& path);

// A project opened from the file manager goes through Open exactly: this
// answers Open's next question with the path named on the command line, once,
// and hands every other question to the dialogs it wraps.
class PresetOpenPath : public FileDialogs {
 public:
  explicit PresetOpenPath(FileDialogs& dialogs) : dialogs_(dialogs) {}
  void Preset(std::string path) { preset_ = std::move(path); }
  std::optional<std::string> AskOpenPath(const std::string& startFolder, const std::string& filter) override;
  std::optional<std::string> AskSavePath(const std::string& startFolder, const std::string& filter) override;

 private:
  FileDialogs& dialogs_;
  std::optional<std::string> preset_;
};

// The project named by the program's arguments (argv[0] excluded): the first
// one, made absolute as a dialog gives it; none when it is missing or empty.
// Further arguments are ignored.
std::optional<std::string> CommandLineProject(int argc, const char* const* argv);

}  // namespace plotter
