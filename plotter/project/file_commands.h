#pragma once

#include <string>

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
  std::string startFolder;  // the program's own folder, with its trailing separator
};

inline constexpr const char* kProjectFilter = "Проекты CVN|*.cvn";

void NewProject(FileCommandContext& ctx);     // N2Click
void OpenProject(FileCommandContext& ctx);    // N3Click
void SaveProject(FileCommandContext& ctx);    // N4Click
void SaveProjectAs(FileCommandContext& ctx);  // N5Click

// "Curvenest - " and the file's name without its folder.
std::string CaptionForPath(const std::string& path);

}  // namespace plotter
